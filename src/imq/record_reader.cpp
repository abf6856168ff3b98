#include "record_reader.h"

namespace halvorin::imq {

Record RecordReader::Next() {
    if (cutOff_ || file_.size() - pos_ < 2) return {};
    const std::size_t length = file_[pos_] | (std::size_t{file_[pos_ + 1]} << 8);
    pos_ += 2;
    const std::size_t available = file_.size() - pos_;
    if (length > available) {
        cutOff_ = true;
        Record cut{RecordStatus::CutOff, file_.subspan(pos_)};
        pos_ = file_.size();
        return cut;
    }
    Record record{RecordStatus::Complete, file_.subspan(pos_, length)};
    pos_ += length;
    // The pad byte of an odd record may be missing at the very end; that is no damage.
    if (length % 2 == 1 && pos_ < file_.size()) ++pos_;
    return record;
}

} // namespace halvorin::imq

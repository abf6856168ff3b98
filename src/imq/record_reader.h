#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace halvorin::imq {

enum class RecordStatus {
    Complete,  // the whole record is there (possibly empty)
    CutOff,    // the length word promised more bytes than the file holds
    EndOfFile, // no length word left
};

struct Record {
    RecordStatus status = RecordStatus::EndOfFile;
    std::span<const std::uint8_t> data; // on CutOff, the bytes that are there
};

// Walks the variable-length records of a PDS file: a little-endian 16-bit length, the data,
// and one pad byte after data of odd length. A lone final byte where a length would be is
// taken as the end of the file, and after a cut-off record the file counts as ended.
class RecordReader {
  public:
    explicit RecordReader(std::span<const std::uint8_t> file) : file_(file) {}

    Record Next();
    bool cutOff() const noexcept { return cutOff_; }
    // Where the next record would start: the bytes before it belong to records read.
    std::size_t position() const noexcept { return pos_; }

  private:
    std::span<const std::uint8_t> file_;
    std::size_t pos_ = 0;
    bool cutOff_ = false;
};

} // namespace halvorin::imq

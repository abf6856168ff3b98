#include "file_access.h"
#include "rawdata.h"
#include "side_file_record.h"

namespace halvorin::imq {

bool PutRecord(FileAccess& files, const std::filesystem::path& path,
               const DecompressionRecord& record) {
    RawData raw;
    // One byte more than any side file of ours tells a larger file by its count.
    files.readHead(raw, path, kMaxSideFile + 1);
    if (raw.count() > kMaxSideFile) return false;
    const auto updated = WithRecord({raw.data(), raw.count()}, record);
    if (!updated) return false;
    files.writeOver(path, *updated);
    return true;
}

} // namespace halvorin::imq

#include "file_access.h"

#include "errors.h"
#include "folder_names.h"
#include "names.h"
#include "rawdata.h"
#include "safe_write.h"
#include "side_file_write.h"

#include <algorithm>
#include <system_error>

namespace halvorin {
namespace fs = std::filesystem;

std::optional<fs::path> DiskFiles::find(const fs::path& path) {
    return listings_ ? listings_->find(path) : FindNoCase(path);
}

std::size_t DiskFiles::read(RawData& raw, const fs::path& path, std::size_t maxBytes) {
    maxBytes = std::min(maxBytes, raw.sizeCap());
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // Not a regular file or not there: ReadRawFile gives the system's own reason.
    if (!ec && size > maxBytes) throw TooLargeError(path, size, maxBytes);
    const std::size_t count = ReadRawFile(raw, path);
    if (count > maxBytes) throw TooLargeError(path, count, maxBytes);
    return count;
}

std::size_t DiskFiles::readHead(RawData& raw, const fs::path& path, std::size_t maxBytes) {
    return ReadRawHead(raw, path, maxBytes);
}

bool DiskFiles::writeSide(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const bool written = WriteSideFile(path, bytes, find(path));
    if (written && listings_) listings_->add(path);
    return written;
}

bool DiskFiles::writeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (find(path) || !PlaceNewFile(path, bytes, Flush::No)) return false;
    if (listings_) listings_->add(path);
    return true;
}

FileAccess& PlainDisk() {
    // Holds nothing: every call goes straight to the file system.
    static DiskFiles disk;
    return disk;
}

} // namespace halvorin

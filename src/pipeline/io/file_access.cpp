#include "file_access.h"

#include "errors.h"
#include "folder_names.h"
#include "names.h"
#include "rawdata.h"
#include "safe_write.h"
#include "side_file_write.h"

#include <algorithm>
#include <cerrno>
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

void FileAccess::writeOver(const fs::path& path, std::span<const std::uint8_t>) {
    throw IoError(path, EROFS, IoDirection::Write);
}

bool DiskFiles::writeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return placeNew(path, bytes).written;
}

FileAccess::Placed DiskFiles::placeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Placed placed;
    if (find(path)) return placed;
    FileIdentity identity;
    if (!PlaceNewFile(path, bytes, Flush::No, &identity)) return placed;
    if (listings_) listings_->add(path);
    return {true, identity};
}

// Only the file there under this very spelling: a replace must not make a second entry
// beside one spelt in another case, nor a file where there was none.
void DiskFiles::writeOver(const fs::path& path, std::span<const std::uint8_t> bytes) {
    if (find(path) != path) throw IoError(path, ENOENT, IoDirection::Write);
    WriteFileReplacing(path, bytes, Flush::No);
}

FileAccess& PlainDisk() {
    // Holds nothing: every call goes straight to the file system.
    static DiskFiles disk;
    return disk;
}

} // namespace halvorin

#include "side_file_record.h"

#include "errors.h"
#include "safe_write.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace halvorin::imq {

namespace {

// Nothing when the file is larger than any side file of ours.
std::optional<std::vector<std::uint8_t>> ReadSideFile(const std::filesystem::path& path) {
    std::uintmax_t size = 0;
    const FileHandle file = OpenReadOnly(path, size);
    if (size > kMaxSideFile) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw IoError(path, errno);
        if (got == 0) break; // it shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    bytes.resize(done);
    return bytes;
}

} // namespace

bool PutRecord(const std::filesystem::path& path, const DecompressionRecord& record) {
    const auto bytes = ReadSideFile(path);
    if (!bytes) return false;
    const auto updated = WithRecord(*bytes, record);
    if (!updated) return false;
    // Something will be deleted on the strength of it: on disk, folder entry included.
    WriteFileReplacing(path, *updated, Flush::Yes);
    SyncFolder(path.has_parent_path() ? path.parent_path() : ".");
    return true;
}

} // namespace halvorin::imq

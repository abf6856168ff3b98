#include "side_file_write.h"

#include "errors.h"
#include "names.h"
#include "safe_write.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;
namespace {

// Whether the next bytes.size() bytes of fd are bytes and the file ends there. The size
// was checked first, so however large the file, no more than our own bytes are read.
bool ReadsAs(int fd, const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 16384> buffer;
    std::size_t done = 0;
    for (;;) {
        const std::size_t want = std::min(buffer.size(), bytes.size() - done + 1);
        const ssize_t got = ::read(fd, buffer.data(), want);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(path, errno);
        }
        const auto n = static_cast<std::size_t>(got);
        if (n == 0) return done == bytes.size();
        if (n > bytes.size() - done || std::memcmp(buffer.data(), bytes.data() + done, n) != 0)
            return false;
        done += n;
    }
}

// Whether path is a regular file (through a link) holding exactly bytes. Anything else
// there, or nothing any more, is not ours.
bool HoldsExactly(const fs::path& path, std::span<const std::uint8_t> bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::uintmax_t>(st.st_size) != bytes.size())
        return false;
    std::uintmax_t size = 0;
    const FileHandle file = OpenReadOnly(path, size);
    return ReadsAs(file.get(), path, bytes);
}

} // namespace

bool WriteSideFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return WriteSideFile(path, bytes, FindNoCase(path));
}

bool WriteSideFile(const fs::path& path, std::span<const std::uint8_t> bytes,
                   const std::optional<fs::path>& found) {
    // A copy of the label for reading: not worth a disk flush per file.
    if (!found && PlaceNewFile(path, bytes, Flush::No)) return true;
    const fs::path there = found.value_or(path); // or it appeared meanwhile
    if (HoldsExactly(there, bytes)) return false;
    throw IoError(there, kSideFileKept, IoDirection::Write);
}

} // namespace halvorin

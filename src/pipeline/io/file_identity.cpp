/*
 * Builds a FileIdentity from a stat result the caller already holds, or from a fresh lstat of a
 * path.
 */
#include "file_identity.h"

#include <sys/stat.h>

namespace halvorin {

FileIdentity IdentityOf(const struct stat& st) noexcept {
    FileIdentity id;
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    id.size = static_cast<std::uint64_t>(st.st_size);
    id.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
                 static_cast<std::int64_t>(st.st_mtim.tv_nsec);
    return id;
}

std::optional<FileIdentity> CurrentIdentity(const std::filesystem::path& path) noexcept {
    struct stat st {};
    // A symbolic link, folder or device gives nothing: lstat describes the link itself, which is
    // not a regular file.
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return IdentityOf(st);
}

} // namespace halvorin

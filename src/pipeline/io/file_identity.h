#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

struct stat;

namespace halvorin {

// Which file a name stood for when it was read: the deletion gate compares it with what
// the name stands for right before unlinking, so that a file replaced or rewritten since
// is never deleted in its place.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0; // modification time, nanoseconds since the epoch

    bool operator==(const FileIdentity&) const = default;
};

FileIdentity IdentityOf(const struct stat& st) noexcept;

// The identity of what path names now (not following a final link); nothing when it is
// gone or cannot be examined.
std::optional<FileIdentity> CurrentIdentity(const std::filesystem::path& path) noexcept;

} // namespace halvorin

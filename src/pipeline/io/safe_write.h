#pragma once

#include "file_identity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>

namespace halvorin {

// The one file layer of the program and of pcdcomp: every file is opened, created,
// replaced and synced through these. All throw IoError naming the path and the system's
// reason.

enum class Flush {
    No,  // the rename alone keeps a crashed process from leaving a truncated file
    Yes, // on disk before returning: something will be deleted on the strength of it
};

// A descriptor closed with its owner.
class FileHandle {
  public:
    explicit FileHandle(int fd = -1) noexcept : fd_(fd) {}
    ~FileHandle();
    FileHandle(FileHandle&& other) noexcept : fd_(other.release()) {}
    FileHandle& operator=(FileHandle&& other) noexcept;
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    int get() const noexcept { return fd_; }
    int release() noexcept;

  private:
    int fd_;
};

// Opens an existing regular file read-only (read-only media and files convert); never
// blocks on a FIFO. size receives the file's size.
FileHandle OpenReadOnly(const std::filesystem::path& path, std::uintmax_t& size);
// The same, with the identity of the file opened (its size among it).
FileHandle OpenReadOnly(const std::filesystem::path& path, FileIdentity& identity);

// Writes bytes to a temporary name in the same folder and renames it over path: the
// final name never holds a truncated file.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        Flush flush = Flush::Yes);

// Writes bytes to a temporary name in the same folder and moves it to path only if no
// entry of that name exists: a file that appeared since the caller looked is never
// replaced, and the final name never holds a truncated file. Returns false, leaving
// nothing behind, when path exists. placed, when given, receives the identity of the file
// as written (the moves keep it).
bool PlaceNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                  Flush flush = Flush::Yes, FileIdentity* placed = nullptr);

// Creates path exclusively (never following a link planted there) and writes bytes.
// Returns false, writing nothing, when path already exists.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                  Flush flush = Flush::Yes);

// Makes an existing file's bytes durable (a picture an earlier run wrote unsynced).
void SyncFile(const std::filesystem::path& path);

// Makes the folder's entries (a file just placed in it) durable.
void SyncFolder(const std::filesystem::path& folder);

} // namespace halvorin

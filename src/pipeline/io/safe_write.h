#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace halvorin {

// Every file the program writes goes through these two. Both throw IoError naming the
// path and the system's reason.

enum class Flush {
    No,  // the rename alone keeps a crashed process from leaving a truncated file
    Yes, // on disk before returning: something will be deleted on the strength of it
};

// Writes bytes to a temporary name in the same folder and renames it over path: the
// final name never holds a truncated file.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                        Flush flush = Flush::Yes);

// Creates path exclusively (never following a link planted there) and writes bytes.
// Returns false, writing nothing, when path already exists.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                  Flush flush = Flush::Yes);

} // namespace halvorin

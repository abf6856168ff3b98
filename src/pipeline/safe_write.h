#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace halvorin {

// Every file the program writes goes through these two. Both throw IoError naming the
// path and the system's reason.

// Writes bytes to a temporary name in the same folder, flushes it to disk and renames it
// over path: a crash never leaves a truncated file under the final name.
void WriteFileReplacing(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// Creates path exclusively (never following a link planted there) and writes bytes.
// Returns false, writing nothing, when path already exists.
bool WriteNewFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace halvorin

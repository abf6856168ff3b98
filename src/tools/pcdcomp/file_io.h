#pragma once

#include "file_identity.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvorin::pcdcomp {

// A failed file operation; what() is "PATH: the system's reason".
class FileError : public std::runtime_error {
  public:
    FileError(const std::filesystem::path& path, const std::string& reason)
        : std::runtime_error(path.string() + ": " + reason) {}
};

// Compressed images are well under a megabyte; anything past this is not one.
inline constexpr std::size_t kMaxInputSize = std::size_t{256} << 20;

struct Input {
    std::vector<std::uint8_t> bytes;
    FileIdentity identity; // when opened: the size and time the record names
};

Input ReadInput(const std::filesystem::path& path);

// Writes under a temporary name in the same folder, flushes, renames over path and syncs
// the folder, so that path never holds a half-written image. The temporary file is removed
// on failure.
void WriteOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace halvorin::pcdcomp

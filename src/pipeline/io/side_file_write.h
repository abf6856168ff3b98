#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace halvorin {

// Side files are what we write beside a raw file for reading (a copy of its label). We never
// replace or remove a file we did not write, and a name may already be taken by one of the
// archive's (a detached label) or the user's: such a file stays exactly as it is.

// Writes bytes to path unless an entry of that name exists in any spelling; the file
// appears whole (through a temporary name) and never over anything. Returns true when
// written, false when the file there already holds exactly these bytes (ours, from an
// earlier run). Throws IoError naming the existing entry when it holds anything else
// ("exists with other contents; kept"), and IoError when path cannot be written or the
// existing file cannot be read.
bool WriteSideFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same where the caller has looked the name up already (a run's folder listings):
// found is the entry spelled like path, or nothing.
bool WriteSideFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   const std::optional<std::filesystem::path>& found);

// The reason WriteSideFile gives for an entry it kept.
inline constexpr const char* kSideFileKept = "exists with other contents; kept";

} // namespace halvorin

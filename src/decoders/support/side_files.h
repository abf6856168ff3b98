#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace halvorin {

class RawData;

// The side file of an output base: base + ext ("C1234567" + ".lbl"). Unlike
// ReplaceExtension, nothing of the base is cut: bases such as "ABCDEFGsun" carry no
// extension of their own.
std::filesystem::path SidePath(const std::filesystem::path& base, std::string_view ext);

// Writes bytes to path unless a file of that name exists in any spelling (created
// exclusively: a planted link is never followed). Returns false when one existed.
// Throws IoError when it cannot be written.
bool WriteSideFileUnlessExists(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

// Writes bytes to path, replacing an existing file (whatever its spelling, so that no
// second copy in another case appears) through a temporary name: the side file is never
// seen half-written. Throws IoError when it cannot be written.
void ReplaceSideFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// The first n bytes of the data (zeros past its end) as a span for the two above.
std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept;

} // namespace halvorin

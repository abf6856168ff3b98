#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace halvorin {

class RawData;
struct DecodeContext;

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

// What decoders call: the two above, or into the context's memory files when it has
// them (a decode from memory writes nothing to disk).
bool WriteSideFileUnlessExists(DecodeContext& context, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);
void ReplaceSideFile(DecodeContext& context, const std::filesystem::path& path,
                     std::span<const std::uint8_t> bytes);

// WriteLabelFile (labels.h) for decoders: the first n bytes of raw (zeros past its end) to
// the input's ".lbl" unless one exists, or into the context's memory files.
void WriteLabelFile(DecodeContext& context, const RawData& raw, const std::filesystem::path& input,
                    std::size_t n);

// The first n bytes of the data (zeros past its end) as a span for the two above.
std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept;

} // namespace halvorin

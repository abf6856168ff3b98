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

// What decoders call: WriteSideFile's rule (side_file_write.h) through the context's files
// (a decode from memory writes nothing to disk).
// A side file kept or not written costs the label, not the picture: the error goes to
// context.sideFileError (the first one stays), which the run reports, and the raw file is
// kept. True when written, false when ours was there already or on such an error.
bool WriteSideFile(DecodeContext& context, const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes);

// The first n bytes of raw (zeros past its end) to the input's ".lbl" through the above.
void WriteLabelFile(DecodeContext& context, const RawData& raw, const std::filesystem::path& input,
                    std::size_t n);

// The first n bytes of the data (zeros past its end) as a span for the two above.
std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept;

} // namespace halvorin

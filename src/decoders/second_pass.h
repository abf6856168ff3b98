#pragma once

#include "command.h"

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace halvorin {

// The largest picture a second pass draws; labels stating more are refused before
// anything is allocated.
inline constexpr int kSecondPassMaxSide = 65535;
inline constexpr long long kSecondPassMaxPixels = 1LL << 26;
// No ".xxx" is larger than the largest picture: one byte a pixel.
inline constexpr std::size_t kSecondPassMaxInput = std::size_t{1} << 26;

// Draws a headerless 8-bit image left by pcdcomp (the ".xxx" file), sized by the
// ".lbl" side file beside it or by the defaults. Bytes the file lacks stay black, and a
// file whose size is not samples x lines is incomplete. Throws DecodeError for an empty
// file, a size out of bounds or a file that holds not even one whole line.
DecodeResult DecodeSecondPass(const std::filesystem::path& input, DecodeContext& context,
                              int defaultSamples, int defaultLines);

// How a decompressed image shows itself: the first pass's label side file naming the
// mission (word), or that label or the compressed original at least, or, with neither,
// the size of a whole frame of the mission (defaultSamples x defaultLines).
Specificity RecogniseSecondPass(const FileHead& head, std::string_view mission, int defaultSamples,
                                int defaultLines);

DecodeResult DecodeVoyagerPass2(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeVikingOrbiterPass2(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin

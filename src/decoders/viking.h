#pragma once

#include "decoder_toolkit.h"

#include <filesystem>
#include <string_view>

namespace halvorin {

// Where a Viking Lander file's outputs are named from: its name without the extension's
// dot (suffix empty: ABCDEFG.sun -> ABCDEFGsun), or with the extension replaced by suffix
// (ABCDEFG.grn, "col" -> ABCDEFGcol).
std::filesystem::path VikingLanderOutputBase(const std::filesystem::path& input,
                                             std::string_view suffix);

// The image at the end of count bytes; one longer than the data starts at offset 0.
RowLayout LanderLayout(std::size_t count, int samples, int lines);
// The proof that a channel file read into raw is its label, padding and a samples x lines
// image at its end.
FileProof LanderProof(const std::filesystem::path& path, const RawData& raw, int samples,
                      int lines);
// The proof that another channel of a colour frame holds its label and then the image at
// the very place the green channel's has it: byte k of each is one pixel.
FileProof LanderChannelProof(const std::filesystem::path& path, const RawData& raw,
                             const RowLayout& image);

// Whether the file is one of a colour frame's three channels: its ".grn", ".red" and
// ".blu" are all there (any spelling).
bool InColourTriple(FileAccess& files, const std::filesystem::path& input);
// The same, or the frame's composite picture is there (the green channel may have gone
// with it).
bool InColourFrame(FileAccess& files, const std::filesystem::path& input);
// A red or blue channel of a colour frame: the composite's, not a product of its own.
bool IsColourCompanion(const std::filesystem::path& input, FileAccess& files);
// How a file shows itself as a Viking Lander channel: its text label ending "END\r\n".
Specificity RecogniseLanderLabel(const FileHead& head);

DecodeResult DecodeVikingLanderRaw(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeVikingLanderColour(const std::filesystem::path& input, DecodeContext& context);
DecodeResult DecodeVikingDtm(const std::filesystem::path& input, DecodeContext& context);

} // namespace halvorin

#pragma once

// How a decoder shows the deletion gate that its picture holds every byte of the files it
// read (command.h: FileProof, ByteAccount). A decoder that cannot account for a file says
// why; one that says nothing has proved nothing, and its files are kept.

#include "command.h"
#include "row_layout.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace halvorin {

class RawData;

// The account of an image laid out by layout (whole rows of rowStride bytes) behind a label
// that ends at labelEnd, with trailingBytes after the image.
ByteAccount AccountFor(std::uint64_t labelEnd, const RowLayout& layout,
                       std::uint64_t trailingBytes = 0);

// The proof for the file at path, read whole into raw.
FileProof Accounted(const std::filesystem::path& path, const RawData& raw,
                    const ByteAccount& account);
// The proof for an image that layout puts behind a label ending at labelEnd, with
// trailingBytes after it: Accounted(AccountFor(...)).
FileProof ProveImage(const std::filesystem::path& path, const RawData& raw, std::uint64_t labelEnd,
                     const RowLayout& layout, std::uint64_t trailingBytes = 0);

// The same for an image whose place is the end of the file rather than anything the label
// declares: the bytes between the label's end and the image must be the label's padding
// (NUL, blanks, line ends), and less than one row of it. Anything else there is part of
// an image the label describes wrongly (LINES halved over a black top), so the file
// cannot be accounted for.
FileProof ProveImageAtEnd(const std::filesystem::path& path, const RawData& raw,
                          std::uint64_t labelEnd, const RowLayout& layout);

// Bytes from `at` to the end of the data when all of them are padding (NUL, blanks, line
// ends): what some archives leave behind an image or a label. 0 otherwise.
std::uint64_t PaddingBytes(const RawData& raw, std::uint64_t at);

// A file read into raw whose bytes the decoder cannot all account for, and why.
FileProof Unaccounted(const std::filesystem::path& path, const RawData& raw, std::string why);

// The end-of-file label a VICAR file carries behind its image when its label says EOL=1:
// its length when the bytes at `at` open a VICAR label whose LBLSIZE reaches exactly the
// end of the data; 0 otherwise.
std::uint64_t VicarEolBytes(const RawData& raw, std::uint64_t at);

} // namespace halvorin

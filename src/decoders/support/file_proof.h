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
// A file read into raw whose bytes the decoder cannot all account for, and why.
FileProof Unaccounted(const std::filesystem::path& path, const RawData& raw, std::string why);

// The end-of-file label a VICAR file carries behind its image when its label says EOL=1:
// its length when the bytes at `at` open a VICAR label whose LBLSIZE reaches exactly the
// end of the data; 0 otherwise.
std::uint64_t VicarEolBytes(const RawData& raw, std::uint64_t at);

} // namespace halvorin

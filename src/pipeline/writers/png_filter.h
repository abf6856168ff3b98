#pragma once

#include "png_encoding.h"

#include <cstddef>
#include <cstdint>

namespace halvorin {

// Writes the filter byte and the filtered row to out (1 + length bytes). prev is the
// unfiltered row above, all zeros for the first row, as a decoder assumes; bpp is the
// number of bytes of one pixel.
void FilterPngRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prev,
                  std::size_t length, std::size_t bpp, std::uint8_t* out);

} // namespace halvorin

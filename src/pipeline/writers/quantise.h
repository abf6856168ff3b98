#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace halvorin {

class Bitmap;

using PaletteColor = std::array<std::uint8_t, 3>; // R, G, B

// A picture of palette indices, one byte per pixel, rows tightly packed.
struct PalettedPicture {
    std::vector<std::uint8_t> indices;
    std::vector<PaletteColor> palette; // at most 256 entries
};

// Reduces a 24-bit bitmap to at most 256 colours. A picture that already has no more
// than 256 colours keeps every one of them exactly; others are quantised with
// libimagequant and remapped without dithering (dither noise would only make the
// LZW-coded GIF larger and the colours of flat areas unsteady).
PalettedPicture QuantiseColours(const Bitmap& bitmap);

} // namespace halvorin

#pragma once

#include <cstddef>
#include <cstdint>

namespace halvorin {

class RawData;

// The optional brightness stretch: a decoder measures the bytes it is about to draw,
// then maps each through the measured range.
struct BrightnessRange {
    std::uint8_t Minbyte = 0;
    std::uint8_t Maxbyte = 0;

    // Smallest and largest byte at raw positions first..last, both included.
    // With last < first the range stays 255..0, which inverts the picture.
    void MeasureRange(const RawData& raw, std::ptrdiff_t first, std::ptrdiff_t last);

    // (v - Minbyte) * 255 / (Maxbyte - Minbyte), truncated, low 8 bits; v unchanged
    // for an empty range. Bytes outside the measured range wrap around.
    std::uint8_t StretchValue(std::uint8_t v) const noexcept;
};

} // namespace halvorin

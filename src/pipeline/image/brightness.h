#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace halvorin {

class RawData;

// How a stretch measures the range it spreads over 0..255: from the smallest to the
// largest sample, or from the 0.5 % to the 99.5 % point of their histogram, so that a
// few hot pixels or fill values cannot squeeze the picture into a few greys.
enum class StretchMode { MinMax, Percentile };

// Sample values a file's label declares as not measured (missing data, a saturated
// detector): a percentile stretch leaves them out of its histogram, and float samples
// equal to one take no part in any range and draw black. Compared by value, so a
// declared -0.0 is 0.0 as well.
struct FillValues {
    std::optional<double> missing;
    std::optional<double> saturated;
    bool contains(double v) const noexcept {
        return (missing && v == *missing) || (saturated && v == *saturated);
    }
};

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

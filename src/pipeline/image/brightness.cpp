#include "brightness.h"

#include "rawdata.h"

#include <algorithm>

namespace halvorin {

void BrightnessRange::MeasureRange(const RawData& raw, std::ptrdiff_t first, std::ptrdiff_t last) {
    Maxbyte = 0;
    Minbyte = 255;
    if (last < first) return;
    first = std::max<std::ptrdiff_t>(first, 0);
    const auto count = static_cast<std::ptrdiff_t>(raw.count());
    // Positions past the file read as 0.
    if (last >= count) Minbyte = 0;
    // In locals: through the members, every store might alias the bytes, and the loop
    // stays a byte at a time instead of being vectorised (some 30 times slower).
    const std::uint8_t* bytes = raw.data();
    std::uint8_t lo = Minbyte;
    std::uint8_t hi = Maxbyte;
    const std::ptrdiff_t end = std::min(last, count - 1);
    for (std::ptrdiff_t k = first; k <= end; ++k) {
        lo = std::min(lo, bytes[k]);
        hi = std::max(hi, bytes[k]);
    }
    Minbyte = lo;
    Maxbyte = hi;
}

std::uint8_t BrightnessRange::StretchValue(std::uint8_t v) const noexcept {
    if (Minbyte == Maxbyte) return v;
    const int stretched = (int{v} - int{Minbyte}) * 255 / (int{Maxbyte} - int{Minbyte});
    return static_cast<std::uint8_t>(stretched & 0xff);
}

} // namespace halvorin

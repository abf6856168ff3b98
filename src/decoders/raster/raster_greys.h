#pragma once

#include "raster.h"
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace halvorin {

// What a band's values become in its picture. One rule for both ways a band is drawn:
// row by row from its plane of floats (raster_plane.h), and, for a band of 8- or 16-bit
// integers, once for each value it holds, into the table it is then drawn through
// (band_codes.h). Both must give the same picture.

// Bytes stored as they are (no scale, no base): drawn as stored unless the brightness
// stretch is on.
inline bool PlainBytes(const RasterArray& a) {
    return a.element == Element::U8 && a.scale == 1 && a.base == 0;
}

// 16-bit integers stored as they are: a 16-bit picture keeps them.
inline bool PlainWords(const RasterArray& a) {
    return (a.element == Element::U16 || a.element == Element::S16) && a.scale == 1 && a.base == 0;
}

// The greys of n values: spread over range onto 0..255 as LinearScale(range) would,
// without its branches per value, so that the loop vectorises; without a range (bytes
// drawn as stored), each as it is. No value (NaN) is black.
inline void GreyRow(const float* in, int n, const SampleRange* range, std::uint8_t* out) {
    if (!range) {
        for (int x = 0; x < n; ++x)
            out[x] = std::isnan(in[x]) ? 0 : static_cast<std::uint8_t>(in[x]);
        return;
    }
    const double low = range->min;
    const double span = range->empty ? 0.0 : range->max - range->min;
    if (!(span > 0)) {
        std::fill(out, out + n, std::uint8_t{0});
        return;
    }
    for (int x = 0; x < n; ++x) {
        const double v = in[x];
        // Multiplied before dividing, so that max itself comes out as exactly 255.
        const double g = (v - low) * 255.0 / span;
        const bool drawn = std::fabs(v) < kNoDataMagnitude && g > 0; // false for NaN
        out[x] = static_cast<std::uint8_t>(drawn ? std::min(g, 255.0) : 0.0);
    }
}

// A grey picture's 16-bit samples: stored 16-bit integers as they are (signed ones
// shifted by 32768), every other value spread over the band's min..max, whatever the
// stretch: a 16-bit picture keeps what there is. No value (NaN) is 0.
class WordRule {
  public:
    WordRule(const RasterArray& a, const SampleRange& minMax)
        : stored_(PlainWords(a)), shift_(a.element == Element::S16 ? 32768 : 0),
          scale_(stored_ ? SampleRange{} : minMax) {}

    // Whether the rule needs the band's min..max.
    static bool Measures(const RasterArray& a) { return !PlainWords(a); }

    std::uint16_t operator()(float v) const noexcept {
        if (std::isnan(v)) return 0;
        return stored_ ? static_cast<std::uint16_t>(v + shift_) : scale_(v);
    }

  private:
    bool stored_;
    double shift_;
    WordScale scale_;
};

// A colour picture's level of v: through scale, or as stored without one.
inline std::uint8_t ColourLevel(float v, const LinearScale* scale) {
    return scale ? (*scale)(v) : (std::isnan(v) ? 0 : static_cast<std::uint8_t>(v));
}

} // namespace halvorin

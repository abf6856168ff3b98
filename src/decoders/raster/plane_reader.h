#pragma once

#include "raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace halvorin {

// What runs of an array's stored values mean, as floats (raster_plane.h): stored x scale +
// base, NaN for special values and NaN. The element type and byte order are chosen once
// per array, so the loop over a run holds no switch per value.
class PlaneReader {
  public:
    explicit PlaneReader(const RasterArray& array);

    // The `n` values from p on, `step` bytes apart (negative: backwards), into out.
    void operator()(const std::uint8_t* p, std::ptrdiff_t step, int n, float* out) const {
        convert_(*this, p, step, n, out);
    }

    bool special(double v) const noexcept {
        // Most values lie outside the span of the special ones: one test each.
        if (below_ && v <= *below_) return true;
        if (!(v >= lowest_ && v <= highest_)) return false;
        for (const double s : specials_)
            if (v == s) return true;
        return false;
    }

    double scale = 1;
    double base = 0;

  private:
    using Convert = void (*)(const PlaneReader&, const std::uint8_t*, std::ptrdiff_t, int, float*);
    std::vector<double> specials_;
    std::optional<double> below_;
    double lowest_ = 0;   // the smallest and largest of specials_
    double highest_ = -1; // (none: no value lies within)
    Convert convert_ = nullptr;
};

} // namespace halvorin

#include "plane_reader.h"

#include "element_load.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvorin {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// A NaN stays NaN through the scaling, so only labels with special values need a test
// per value. The stride of a run of one band is a template argument where it is the
// element's own width, which lets the compiler vectorise the conversion.
template <Element E, bool Swap, bool Specials, std::ptrdiff_t Stride>
void Convert(const PlaneReader& r, const std::uint8_t* p, std::ptrdiff_t step, int n, float* out) {
    const std::ptrdiff_t along = Stride != 0 ? Stride : step;
    const double scale = r.scale;
    const double base = r.base;
    for (int i = 0; i < n; ++i) {
        const double v = LoadValue<E, Swap>(p + i * along);
        if constexpr (Specials)
            if (r.special(v)) {
                out[i] = kNoValue;
                continue;
            }
        out[i] = static_cast<float>(v * scale + base);
    }
}

template <Element E, bool Swap, bool Specials>
void ConvertAny(const PlaneReader& r, const std::uint8_t* p, std::ptrdiff_t step, int n,
                float* out) {
    constexpr auto width = static_cast<std::ptrdiff_t>(ElementBytes(E));
    if (step == width)
        Convert<E, Swap, Specials, width>(r, p, step, n, out);
    else
        Convert<E, Swap, Specials, 0>(r, p, step, n, out);
}

} // namespace

PlaneReader::PlaneReader(const RasterArray& a)
    : scale(a.scale), base(a.base), specials_(a.specials), below_(a.specialsBelow) {
    const bool specials = !specials_.empty() || below_.has_value();
    // A NaN among them matches no value, and takes no part in the span.
    bool first = true;
    for (const double s : specials_) {
        if (std::isnan(s)) continue;
        lowest_ = first ? s : std::min(lowest_, s);
        highest_ = first ? s : std::max(highest_, s);
        first = false;
    }
    convert_ = WithElement(a.element, a.order, [&](auto element, auto swap) -> Convert {
        constexpr Element e = decltype(element)::value;
        constexpr bool s = decltype(swap)::value;
        return specials ? &ConvertAny<e, s, true> : &ConvertAny<e, s, false>;
    });
}

} // namespace halvorin

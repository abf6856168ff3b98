/*
 * Turns planes of floats into the context's bitmap. ChooseBands settles which bands a picture
 * needs, and the order of its answer is the order of the colour channels. DrawPlanes then either
 * passes plain bytes through or measures one range over all its planes, and hands a null range or
 * scale to the drawing helper to mean "as stored". The helpers size the bitmap before they write
 * rows, and take each value's level from the rules in raster_greys.h.
 */
#include "raster_draw.h"

#include "bitmap.h"
#include "errors.h"
#include "raster_greys.h"
#include "samples.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvorin {
namespace {

std::vector<float> Measurements(const std::vector<const RasterPlane*>& planes) {
    std::vector<float> values;
    for (const RasterPlane* p : planes)
        for (const float v : p->values)
            if (IsMeasurement(v)) values.push_back(v);
    return values;
}

// The mission products' percentile rule: ranks floor(0.5 % n) and ceil(99.5 % n) - 1;
// where both fall on one value, the whole range.
SampleRange Percentiles(std::vector<float> values) {
    // For 1000 values the ranks are 5 and 994, so five are left out at either end. For 10 values
    // they are 0 and 9, which is plain min..max.
    SampleRange range;
    if (values.empty()) return range;
    const std::size_t n = values.size();
    const auto lowRank = static_cast<std::size_t>(std::floor(0.005 * static_cast<double>(n)));
    auto highRank = static_cast<std::size_t>(std::ceil(0.995 * static_cast<double>(n)));
    // Held to at least 1 before the subtraction, since an unsigned rank of 0 would wrap round.
    highRank = std::clamp<std::size_t>(highRank, 1, n) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(lowRank),
                     values.end());
    const float low = values[lowRank];
    // This reorders the values again, so low has to be copied out before it.
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(highRank),
                     values.end());
    const float high = values[highRank];
    if (low < high) {
        range.add(low);
        range.add(high);
        return range;
    }
    // Reached when nearly all values are equal: of one 3, 998 sevens and one 9, both ranks give 7,
    // and the range becomes 3..9 instead of having no width.
    for (const float v : values) range.add(v);
    return range;
}

void DrawGrey(const RasterArray& a, const RasterPlane& plane, const SampleRange* range,
              DecodeContext& context) {
    Bitmap& bitmap = context.bitmap;
    bitmap.reset(plane.samples, plane.lines, PixelFormat::Grey8);
    const bool words = context.keepWords && a.element != Element::U8 && a.element != Element::S8;
    if (words) bitmap.enableWords();
    // The range is this plane's full min..max even under a percentile stretch, and is measured
    // only where the rule uses it, which saves a pass over plain 16-bit integers.
    const WordRule word(a, words && WordRule::Measures(a)
                               ? PlaneRange({&plane}, StretchMode::MinMax)
                               : SampleRange{});
    for (int y = 0; y < plane.lines; ++y) {
        const float* in = plane.values.data() + static_cast<std::size_t>(y) * plane.samples;
        GreyRow(in, plane.samples, range, bitmap.row(y));
        if (!words) continue;
        for (int x = 0; x < plane.samples; ++x) bitmap.setWord(x, y, word(in[x]));
    }
}

void DrawColour(const std::vector<const RasterPlane*>& planes, const LinearScale* scale,
                Bitmap& bitmap) {
    const RasterPlane& first = *planes.front();
    bitmap.reset(first.samples, first.lines, PixelFormat::Rgb24);
    for (int y = 0; y < first.lines; ++y) {
        std::uint8_t* out = bitmap.row(y);
        const std::size_t row = static_cast<std::size_t>(y) * first.samples;
        for (int x = 0; x < first.samples; ++x)
            for (int c = 0; c < 3; ++c) {
                // One row offset and one scale serve all three planes, so they must have the first
                // one's size, and a value gives the same level in each channel.
                out[3 * x + c] = ColourLevel(planes[c]->values[row + x], scale);
            }
    }
}

} // namespace

std::vector<int> ChooseBands(const std::filesystem::path& input, const RasterArray& array,
                             const std::vector<int>& asked) {
    if (!asked.empty()) {
        // Bands are counted from 0 here and from 1 in the message: index 3 of a three-band array
        // is reported as band 4.
        for (const int b : asked)
            if (b < 0 || b >= array.bands)
                throw DecodeError(input, "it has " + std::to_string(array.bands) +
                                             " band(s); band " + std::to_string(b + 1) +
                                             " was asked for");
        return asked;
    }
    if (array.colour) return {(*array.colour)[0], (*array.colour)[1], (*array.colour)[2]};
    return {0};
}

SampleRange PlaneRange(const std::vector<const RasterPlane*>& planes, StretchMode mode) {
    if (mode == StretchMode::Percentile) return Percentiles(Measurements(planes));
    // Two running bounds rather than SampleRange::add per value: the loop has no branch
    // and vectorises. Measurements only (IsMeasurement), as add takes them.
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (const RasterPlane* p : planes)
        for (const float v : p->values) {
            // False for NaN too, so such values leave both bounds alone.
            const bool measured = static_cast<double>(std::fabs(v)) < kNoDataMagnitude;
            low = measured && v < low ? v : low;
            high = measured && v > high ? v : high;
        }
    SampleRange range;
    // With nothing measured the bounds are still +infinity and -infinity, and the range stays
    // empty. A single value gives low == high and is kept.
    if (low <= high) {
        range.add(low);
        range.add(high);
    }
    return range;
}

void DrawPlanes(const RasterArray& array, const std::vector<const RasterPlane*>& planes,
                DecodeContext& context) {
    const bool asStored = PlainBytes(array) && !context.stretch;
    // Bytes drawn as stored need no range.
    const SampleRange range = asStored ? SampleRange{} : PlaneRange(planes, context.stretchMode);
    const LinearScale scale(range);
    if (planes.size() == 3)
        DrawColour(planes, asStored ? nullptr : &scale, context.bitmap);
    else
        DrawGrey(array, *planes.front(), asStored ? nullptr : &range, context);
}

} // namespace halvorin

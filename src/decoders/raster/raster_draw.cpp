#include "raster_draw.h"

#include "bitmap.h"
#include "errors.h"
#include "samples.h"

#include <algorithm>
#include <cmath>

namespace halvorin {
namespace {

bool StoredBytes(const RasterArray& a) {
    return a.element == Element::U8 && a.scale == 1 && a.base == 0;
}

bool StoredWords(const RasterArray& a) {
    return (a.element == Element::U16 || a.element == Element::S16) && a.scale == 1 && a.base == 0;
}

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
    SampleRange range;
    if (values.empty()) return range;
    const std::size_t n = values.size();
    const auto lowRank = static_cast<std::size_t>(std::floor(0.005 * static_cast<double>(n)));
    auto highRank = static_cast<std::size_t>(std::ceil(0.995 * static_cast<double>(n)));
    highRank = std::clamp<std::size_t>(highRank, 1, n) - 1;
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(lowRank),
                     values.end());
    const float low = values[lowRank];
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(highRank),
                     values.end());
    const float high = values[highRank];
    if (low < high) {
        range.add(low);
        range.add(high);
        return range;
    }
    for (const float v : values) range.add(v);
    return range;
}

// Words of values other than stored 16-bit integers spread over min..max, whatever
// the stretch: a 16-bit picture keeps what there is.
void DrawGrey(const RasterArray& a, const RasterPlane& plane, const LinearScale* scale,
              DecodeContext& context) {
    Bitmap& bitmap = context.bitmap;
    bitmap.reset(plane.samples, plane.lines, PixelFormat::Grey8);
    const bool words = context.keepWords && a.element != Element::U8 && a.element != Element::S8;
    if (words) bitmap.enableWords();
    const WordScale wordScale(words ? PlaneRange({&plane}, StretchMode::MinMax) : SampleRange{});
    const double shift = a.element == Element::S16 ? 32768 : 0;
    for (int y = 0; y < plane.lines; ++y) {
        const float* in = plane.values.data() + static_cast<std::size_t>(y) * plane.samples;
        std::uint8_t* out = bitmap.row(y);
        for (int x = 0; x < plane.samples; ++x) {
            const float v = in[x];
            out[x] = scale ? (*scale)(v) : (std::isnan(v) ? 0 : static_cast<std::uint8_t>(v));
            if (!words) continue;
            const std::uint16_t w = std::isnan(v)    ? 0
                                    : StoredWords(a) ? static_cast<std::uint16_t>(v + shift)
                                                     : wordScale(v);
            bitmap.setWord(x, y, w);
        }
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
                const float v = planes[c]->values[row + x];
                out[3 * x + c] =
                    scale ? (*scale)(v) : (std::isnan(v) ? 0 : static_cast<std::uint8_t>(v));
            }
    }
}

} // namespace

std::vector<int> ChooseBands(const std::filesystem::path& input, const RasterArray& array,
                             const std::vector<int>& asked) {
    if (!asked.empty()) {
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
    SampleRange range;
    for (const RasterPlane* p : planes)
        for (const float v : p->values) range.add(v);
    return range;
}

void DrawPlanes(const RasterArray& array, const std::vector<const RasterPlane*>& planes,
                DecodeContext& context) {
    const bool asStored = StoredBytes(array) && !context.stretch;
    const SampleRange range = PlaneRange(planes, context.stretchMode);
    const LinearScale scale(range);
    const LinearScale* map = asStored ? nullptr : &scale;
    if (planes.size() == 3)
        DrawColour(planes, map, context.bitmap);
    else
        DrawGrey(array, *planes.front(), map, context);
}

} // namespace halvorin

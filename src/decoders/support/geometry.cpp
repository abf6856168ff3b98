/*
 * Stands between a label's claimed geometry and the code that allocates and reads by it.
 * CheckLayout tests the sides, then the offsets, then the row stride, and measures the data last,
 * so each test works on numbers the earlier ones have bounded. PrepareGrey checks nothing itself
 * and relies on these having passed.
 */
#include "geometry.h"

#include "bitmap.h"
#include "errors.h"
#include "rawdata.h"
#include "row_layout.h"

#include <string>

namespace halvorin {

void CheckSides(const std::filesystem::path& input, long long samples, long long lines,
                const GeometryCaps& caps) {
    const std::string size = std::to_string(samples) + " x " + std::to_string(lines);
    if (samples < 1 || lines < 1)
        throw DecodeError(input, "the label gives no usable image size (" + size + ")");
    if (samples > caps.maxSide || lines > caps.maxSide)
        throw DecodeError(input, "image size " + size + " exceeds the largest side of " +
                                     std::to_string(caps.maxSide) + " pixels");
    // The sides are capped before they are multiplied, so the product fits in 64 bits. By default
    // 8192 x 8192 is exactly the limit and passes, while 8192 x 8193 is refused.
    if (samples * lines > caps.maxPixels)
        throw DecodeError(input, "image size " + size + " exceeds the limit of " +
                                     std::to_string(caps.maxPixels) + " pixels");
}

void CheckLayout(const std::filesystem::path& input, const RowLayout& layout, const RawData& raw,
                 const GeometryCaps& caps) {
    CheckSides(input, layout.samples, layout.lines, caps);
    constexpr std::int64_t kMaxOffset = std::int64_t{1} << 40;
    // Bounded before rowBytes() is called below. With at most 65535 lines and a stride up to 2^40,
    // the image spans less than 2^56 bytes, well inside 64 bits.
    if (layout.prefix < 0 || layout.prefix > kMaxOffset || layout.first < -kMaxOffset ||
        layout.first > kMaxOffset)
        throw DecodeError(input, "the label places the image outside any file");
    // A stride of 0 is exempt from this test.
    if (layout.stride != 0 && (layout.stride < layout.rowBytes() || layout.stride > kMaxOffset))
        throw DecodeError(input, "image lines of " + std::to_string(layout.stride) +
                                     " bytes cannot hold " + std::to_string(layout.samples) +
                                     " samples of " + std::to_string(layout.sampleBytes()) +
                                     " bytes");
    if (MeasureCoverage(raw, layout).completeRows == 0)
        throw DecodeError(input, "the file holds no complete image line (" +
                                     std::to_string(raw.count()) + " bytes for " +
                                     std::to_string(layout.samples) + " x " +
                                     std::to_string(layout.lines) + " samples)");
}

void PrepareGrey(Bitmap& bitmap, int samples, int lines) {
    bitmap.resizeForOverwrite(samples, lines, PixelFormat::Grey8);
}

} // namespace halvorin

/*
 * Turns laid-out samples into a grey picture. The order matters: the layout is checked before the
 * bitmap is sized from it, and the grey map is measured before rows are drawn through it. The
 * context steers the later steps: stretchMode picks the range the greys are spread over, and
 * stored together with valuesOnly replaces drawing by keeping the sample values.
 */
#include "draw_image.h"

#include "bitmap.h"
#include "brightness.h"
#include "percentile.h"
#include "rawdata.h"
#include "stored_image.h"

#include <algorithm>

namespace halvorin {

GreyMap MeasureGreyMap(const RawData& raw, const RowLayout& layout, DecodeContext& context,
                       bool stretch, double levels) {
    GreyMap map;
    if (context.stored && context.valuesOnly) return map; // no picture: nothing to measure
    const bool percentile = context.stretchMode == StretchMode::Percentile;
    if (layout.type != SampleType::U8) {
        const bool isFloat = layout.type == SampleType::F32BE || layout.type == SampleType::F32LE;
        // A float fill value is no measurement: out of every range and black in every
        // picture, like NaN. Integer fill only leaves the percentile histogram.
        const FillValues blank = isFloat ? context.fill : FillValues{};
        map.words = context.keepWords && layout.sampleBytes() >= 2;
        // Floats need their full range for the 16-bit picture even where the greys
        // come from the percentiles.
        const bool needFull = !percentile || (map.words && isFloat);
        // Percentile mode skips this pass for 16-bit integers, whose kept words need no range.
        // Kept floats in that mode are measured twice: here for wordScale, then by percentiles for
        // the greys.
        const SampleRange full = needFull ? MeasureSamples(raw, layout, blank) : SampleRange{};
        const SampleRange range = percentile ? MeasurePercentiles(raw, layout, context.fill) : full;
        map.scale = LinearScale(range, levels, blank);
        if (map.words && isFloat) map.wordScale = WordScale(full, blank);
    } else if (stretch) {
        map.table = percentile ? PercentileTable(MeasurePercentiles(raw, layout, context.fill))
                               : MeasureStretch(raw, layout, context.range);
    }
    return map;
}

ByteTable ByteStretchTable(const DecodeContext& context, const std::uint8_t* drawn,
                           std::size_t count, std::size_t step) {
    if (context.stretchMode == StretchMode::Percentile)
        return PercentileTable(BytePercentiles(drawn, count, step, context.fill));
    return StretchTable(context.range);
}

DecodeResult DrawImage(const std::filesystem::path& input, const RowLayout& layout,
                       DecodeContext& context, bool stretch, const GeometryCaps& caps) {
    CheckLayout(input, layout, context.raw, caps);
    PrepareGrey(context.bitmap, layout.samples, layout.lines);
    const GreyMap map = MeasureGreyMap(context.raw, layout, context, stretch);
    return DrawRows(context.raw, layout, map, context);
}

DecodeResult DrawRows(const RawData& raw, const RowLayout& layout, const GreyMap& map,
                      DecodeContext& context) {
    // The same condition as in MeasureGreyMap, which returns an unmeasured map here. The two must
    // stay in step, or rows would be drawn through a map without a range.
    if (context.stored && context.valuesOnly) {
        StoreRows(raw, layout, *context.stored);
        return HeldRows(raw, layout);
    }
    DecodeResult result = CopyRows(raw, layout, map, context.bitmap);
    if (context.stored) StoreRows(raw, layout, *context.stored);
    return result;
}

DecodeResult EndAtLastRow(Bitmap& bitmap, DecodeResult result) {
    // The clamp lets the picture shrink but not grow: 40 rows begun of a 100-line bitmap give
    // height 40, while a count above 100 leaves it at 100.
    bitmap.setHeight(std::clamp(result.rows, 0, bitmap.height()));
    return result;
}

} // namespace halvorin

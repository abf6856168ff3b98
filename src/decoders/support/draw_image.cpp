#include "draw_image.h"

#include "bitmap.h"
#include "brightness.h"
#include "rawdata.h"

namespace halvorin {

GreyMap MeasureGreyMap(const RawData& raw, const RowLayout& layout, BrightnessRange& range,
                       bool stretch) {
    GreyMap map;
    if (layout.type != SampleType::U8)
        map.scale = LinearScale(MeasureSamples(raw, layout));
    else if (stretch)
        map.table = MeasureStretch(raw, layout, range);
    return map;
}

DecodeResult DrawImage(const std::filesystem::path& input, const RowLayout& layout,
                       DecodeContext& context, bool stretch, const GeometryCaps& caps) {
    CheckLayout(input, layout, context.raw, caps);
    PrepareGrey(context.bitmap, layout.samples, layout.lines);
    const GreyMap map = MeasureGreyMap(context.raw, layout, context.range, stretch);
    return CopyRows(context.raw, layout, map, context.bitmap);
}

} // namespace halvorin

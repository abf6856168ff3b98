#pragma once

#include "command.h"
#include "geometry.h"
#include "row_layout.h"

#include <filesystem>

namespace halvorin {

// The common case in one call: CheckLayout (throwing DecodeError naming input), the
// bitmap made samples x lines grey, the grey map measured over the image's own samples
// (16-bit and float samples always, scaled min..max onto 0..255; 8-bit ones only with
// `stretch`, through context.range), then CopyRows.
DecodeResult DrawImage(const std::filesystem::path& input, const RowLayout& layout,
                       DecodeContext& context, bool stretch, const GeometryCaps& caps = {});

// The grey map DrawImage uses, for decoders that draw in steps of their own.
GreyMap MeasureGreyMap(const RawData& raw, const RowLayout& layout, BrightnessRange& range,
                       bool stretch);

} // namespace halvorin

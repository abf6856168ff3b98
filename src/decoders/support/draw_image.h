#pragma once

#include "command.h"
#include "geometry.h"
#include "row_layout.h"

#include <cstddef>
#include <filesystem>

namespace halvorin {

// The common case in one call: CheckLayout (throwing DecodeError naming input), the
// bitmap made samples x lines grey, the grey map measured over the image's own samples
// (MeasureGreyMap), then CopyRows.
DecodeResult DrawImage(const std::filesystem::path& input, const RowLayout& layout,
                       DecodeContext& context, bool stretch, const GeometryCaps& caps = {});

// CopyRows into context.bitmap, keeping the image's stored values where the caller asked
// for them (context.stored): what every decoder that copies rows itself calls.
DecodeResult DrawRows(const RawData& raw, const RowLayout& layout, const GreyMap& map,
                      DecodeContext& context);

// For products whose picture of a file that ends early ends with its last row begun
// (no black band below): the bitmap cut to result.rows. The others keep their whole frame.
DecodeResult EndAtLastRow(Bitmap& bitmap, DecodeResult result);

// The one place that decides how samples become greys, for DrawImage and for decoders
// that draw in steps of their own. 16-bit and float samples are always spread over
// `levels` greys (255: max is white; 256: the top value gets a level of its own) from
// their measured range; 8-bit ones only with `stretch`, through context.range. The range
// is min..max, or the percentile points in StretchMode::Percentile (leaving out
// context.fill). Float samples that are no measurement (IsMeasurement) or equal
// context.fill take no part in either range and draw black. With context.keepWords,
// 16-bit and float samples are also kept for a 16-bit picture, never stretched: words as
// they are, floats over the min..max range of their measurements.
GreyMap MeasureGreyMap(const RawData& raw, const RowLayout& layout, DecodeContext& context,
                       bool stretch, double levels = 255);

// The brightness stretch of 8-bit samples that no layout describes: `count` bytes taken
// every `step` bytes from `drawn`. The min/max mode uses the range the decoder has
// already measured into context.range (its own rule of which bytes count); the
// percentile mode measures the drawn bytes.
ByteTable ByteStretchTable(const DecodeContext& context, const std::uint8_t* drawn,
                           std::size_t count, std::size_t step);

} // namespace halvorin

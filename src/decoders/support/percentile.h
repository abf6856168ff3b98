#pragma once

#include "brightness.h"
#include "samples.h"

#include <cstddef>
#include <cstdint>

namespace halvorin {

class PdsLabel;
class RawData;
struct RowLayout;

// The percentile stretch: the 0.5 % and the 99.5 % point of the histogram of the drawn
// samples, what is no measurement (IsMeasurement: NaN, infinities, float markers of
// magnitude 1e30 and more) and the label's fill values left out. A single hot pixel or
// a frame edge of fill then no longer decides the whole picture's contrast.
//
// Ranks are counted on the sorted samples: the low point is the sample of rank
// floor(0.5 % of n), the high point that of rank ceil(99.5 % of n) - 1. Where both points
// fall on one value (a frame that is mostly one level), the range is that of every
// counted sample instead, so that the rest still shows; empty when no sample counts.
// Integer samples are counted exactly; floats in 65536 bins between their extremes, the
// points being bin edges (within 1/65535 of the range).
SampleRange MeasurePercentiles(const RawData& raw, const RowLayout& layout,
                               const FillValues& fill = {});

// The same over `count` bytes taken every `step` bytes from `bytes`, for decoders that
// draw bytes no row layout describes.
SampleRange BytePercentiles(const std::uint8_t* bytes, std::size_t count, std::size_t step,
                            const FillValues& fill = {});

// The grey of each byte under a percentile range: linear, truncated, clamped to 0..255
// (bytes outside the points are the hot pixels and the fill: they saturate). A flat or
// empty range leaves the bytes as they are, as the min/max stretch does.
ByteTable PercentileTable(const SampleRange& range) noexcept;

// The fill values an attached or detached PDS label declares for its image: missing
// (MISSING_CONSTANT, NULL, CORE_NULL, INVALID_CONSTANT) and saturated (SATURATED,
// the HIGH_REPR_/HIGH_INSTR_SATURATION keywords, with or without CORE_), written as
// whole numbers, reals or radix forms (16#FF7FFFFB#). The samples' type decides how a
// radix form reads: for 32-bit reals it is the bit pattern of a float, for integers the
// number it writes. A value that is no number (N/A) declares nothing.
FillValues DeclaredFillValues(const PdsLabel& label, SampleType type = SampleType::U8);

} // namespace halvorin

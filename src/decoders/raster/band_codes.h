#pragma once

#include "raster.h"
#include "raster_store.h"
#include "samples.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvorin {

// A band of 8- or 16-bit integers holds at most 65536 different values. Each is known by
// its code, the stored integer less the smallest its type holds (an S16 -32768 is code 0),
// so that codes follow the values' order. Such a band is drawn through tables by code,
// each entry made from the value its plane (raster_plane.h) would hold there: a lookup per
// value in place of a conversion, a pass for the range and a scaling of each.

// Whether the array's values have codes: U8, S8, U16, S16.
bool HasCodes(const RasterArray& array) noexcept;
// How many codes its type has: 256 or 65536.
int CodeCount(const RasterArray& array) noexcept;

// The codes met in bands of an array: from `low` to `high` (none: high < low), and how
// often each occurs (counts[code - low], summed over the bands) where they were counted.
struct CodeTally {
    int low = 0;
    int high = -1;
    std::vector<std::uint32_t> counts;

    bool empty() const noexcept { return high < low; }
    int span() const noexcept { return empty() ? 0 : high - low + 1; }
};

// The lowest and highest code among the values the `count` bytes of the array's file at
// `data` hold of `bands` (0-based), not counted.
CodeTally SpanCodes(const RasterArray& array, const std::uint8_t* data, std::size_t count,
                    const std::vector<int>& bands);
// Counts the codes of the tally's span. The array must be checked (CheckRaster), which
// keeps every count within 32 bits.
void CountCodes(const RasterArray& array, const std::uint8_t* data, std::size_t count,
                const std::vector<int>& bands, CodeTally& tally);

// What the codes low .. low + n - 1 stand for, as ReadBand gives them, into out: stored
// x scale + base as a float, NaN for the special values.
void CodeValues(const RasterArray& array, int low, int n, float* out);

// Whether CodeRange needs the codes counted: for percentiles, and where the value of
// either end of the span is no measurement (a special value, or beyond kNoDataMagnitude),
// so that the range lies between codes that may not be there.
bool RangeCounts(const RasterArray& array, const CodeTally& tally, StretchMode mode);

// The range of the tallied codes' values, as PlaneRange gives it for the planes of the
// same bands: min..max of the measurements, or their percentile points.
SampleRange CodeRange(const RasterArray& array, const CodeTally& tally, StretchMode mode);

// Where a table by code holds a code's entry: at the code's stored bits as the host reads
// them from the file, unswapped, so that a value is looked up as it lies. A table has
// CodeCount entries; only those of the codes a band holds are ever read.
std::size_t CodeSlot(const RasterArray& array, int code) noexcept;

// Draws band `band` through `table` (CodeSlot): the entry of picture line y and sample x
// goes, as its bytes lie in memory, to out + (y x samples + x) x stride; 0 where the data
// does not hold the value. Every code the band holds must have its entry. Answers which
// rows it began and whether every value was there, as ReadBand's plane would.
template <class T>
BandHeld LookUpBand(const RasterArray& array, const std::uint8_t* data, std::size_t count, int band,
                    const T* table, std::uint8_t* out, std::size_t stride);

} // namespace halvorin

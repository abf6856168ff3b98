#pragma once

#include "command.h"
#include "samples.h"

#include <cstddef>
#include <cstdint>

namespace halvorin {

class Bitmap;
class RawData;

// Where an image's samples lie in the file: `lines` rows, row y starting at
// first + y * stride, each made of `prefix` bytes not drawn and then `samples` samples
// of `type`. `first` may be negative (a file cut off at its start by the rule that put
// the image at its end): positions before 0, like those at or past the data's end, are
// not data.
struct RowLayout {
    std::int64_t first = 0;
    std::int64_t stride = 0; // 0: rows follow each other without a gap (prefix + samples)
    std::int64_t prefix = 0;
    int samples = 0;
    int lines = 0;
    SampleType type = SampleType::U8;

    std::int64_t sampleBytes() const noexcept { return SampleBytes(type); }
    std::int64_t rowBytes() const noexcept { return prefix + samples * sampleBytes(); }
    std::int64_t rowStride() const noexcept { return stride != 0 ? stride : rowBytes(); }
    // Bytes from the first row's start to the last row's end, as the layout claims them.
    std::int64_t imageBytes() const noexcept {
        return lines <= 0 ? 0 : (lines - 1) * rowStride() + rowBytes();
    }
};

// The image of `layout` put at the end of `count` bytes of data: the layout with `first`
// set so that its last row ends with the data's last byte (negative when the data is
// shorter than the image).
RowLayout AtEnd(RowLayout layout, std::size_t count) noexcept;

// The samples of row y that the data wholly holds: x from begin to end - 1 (none when
// begin >= end).
struct SampleSpan {
    int begin = 0;
    int end = 0;
    bool empty() const noexcept { return begin >= end; }
};
SampleSpan HeldSamples(const RowLayout& layout, int y, std::size_t count) noexcept;

// How much of the image the data holds.
struct Coverage {
    int rowsBegun = 0;    // rows up to and including the last one with a sample in the data
    int completeRows = 0; // rows whose every sample is in the data
    bool complete = false;
};
Coverage MeasureCoverage(const RawData& raw, const RowLayout& layout) noexcept;

// What a sample becomes: an 8-bit image (U8) goes through `table`, every other type
// through `scale`. With `words`, 16-bit and float samples are also kept in the bitmap
// for a 16-bit picture (see WordScale; `wordScale` serves the floats).
struct GreyMap {
    ByteTable table = IdentityTable();
    LinearScale scale;
    bool words = false;
    WordScale wordScale;
};

// Draws the image of `layout` into the top left of a grey bitmap at least
// samples x lines large. Draws only samples the data wholly holds, never reads outside
// the data, and makes every other pixel of those lines black. Answers the rows begun
// (up to the last row with a drawn sample) and whether every sample was there. With
// map.words the bitmap carries the samples too (Bitmap::enableWords), undrawn ones 0.
// Throws std::invalid_argument for a bitmap that is not grey or too small, or a layout
// CheckLayout would refuse (a decoder fault: check first).
DecodeResult CopyRows(const RawData& raw, const RowLayout& layout, const GreyMap& map,
                      Bitmap& bitmap);

// What CopyRows answers (rows begun, every sample there), without drawing: for a caller
// that wants the stored values only. Throws as CopyRows does for a layout out of bounds.
DecodeResult HeldRows(const RawData& raw, const RowLayout& layout);

} // namespace halvorin

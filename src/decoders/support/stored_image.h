#pragma once

#include "samples.h"

#include <cstdint>
#include <vector>

namespace halvorin {

class RawData;
struct RowLayout;

// The values an image stores, as a library caller wants them rather than as a picture
// shows them: in the host's byte order, one band after the other, each band line after
// line. Samples the file does not hold are 0, as their pixels are black.
struct StoredImage {
    enum class Kind { U8, S8, U16, S16, U32, S32, F32, F64 };
    Kind kind = Kind::U8;
    int bands = 0;
    int lines = 0;
    int samples = 0;
    std::vector<std::uint8_t> bytes; // bands x lines x samples values of kind

    bool empty() const noexcept { return bands == 0; }
    int valueBytes() const noexcept;
};

StoredImage::Kind StoredKind(SampleType type) noexcept;

// The image of layout, its samples converted to the host's byte order: one band.
void StoreRows(const RawData& raw, const RowLayout& layout, StoredImage& stored);

} // namespace halvorin

#pragma once

#include "raster.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace halvorin {

// One band of an array, as numbers: lines x samples values, row after row, each the
// stored value x scale + base; NaN where the value is special (RasterArray::specials,
// specialsBelow) or not in the data (a file that ends early).
struct RasterPlane {
    int samples = 0;
    int lines = 0;
    std::vector<float> values; // float: half the memory, and a picture needs no more
    int rowsBegun = 0;         // rows up to the last one with a value in the data
    bool complete = false;     // every value of the band was in the data
};

// The one gate every reader's description passes before anything is allocated or read:
// positive sizes within the picture caps (geometry.h), no negative or absurd prefix,
// suffix or tile, positions within 64 bits. Throws DecodeError naming input.
void CheckRaster(const std::filesystem::path& input, const RasterArray& array);

// Band `band` (0-based) of `array` from the `count` bytes of its file at `data`. Never
// reads outside them. Throws std::invalid_argument for a band out of range or a layout
// whose sizes are not positive (a reader fault: readers check their labels).
RasterPlane ReadBand(const RasterArray& array, const std::uint8_t* data, std::size_t count,
                     int band);

// Where the value (band, line, sample) starts in the file; may lie past its end.
std::uint64_t ValuePosition(const RasterArray& array, int band, int line, int sample) noexcept;

} // namespace halvorin

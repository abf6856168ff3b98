#pragma once

#include "raster.h"
#include "stored_image.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace halvorin {

// Every band of the array as a library caller wants it (stored_image.h): the stored
// values unscaled, in the host's byte order, bands x lines x samples; VAX floats as IEEE
// ones of their width; 0 where the data does not hold a value.
// Answers, band by band, what a plane of it (raster_plane.h) would: the rows up to the last
// one with a value in the data, and whether every value was there.
struct BandHeld {
    int rowsBegun = 0;
    bool complete = true;
};
std::vector<BandHeld> StoreArray(const RasterArray& array, const std::uint8_t* data,
                                 std::size_t count, StoredImage& stored);

} // namespace halvorin

#pragma once

#include "raster.h"
#include "stored_image.h"

#include <cstddef>
#include <cstdint>

namespace halvorin {

// Every band of the array as a library caller wants it (stored_image.h): the stored
// values unscaled, in the host's byte order, bands x lines x samples; VAX floats as IEEE
// ones of their width; 0 where the data does not hold a value.
void StoreArray(const RasterArray& array, const std::uint8_t* data, std::size_t count,
                StoredImage& stored);

} // namespace halvorin

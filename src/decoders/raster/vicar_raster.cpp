/*
 * Declines every source: no label is returned and no bytes are recognised.
 */
#include "raster_readers.h"

namespace halvorin {

std::optional<RasterLabel> ReadVicarRaster(const RasterSource&) {
    return std::nullopt;
}

bool LooksLikeVicar(const std::uint8_t*, std::size_t) {
    return false;
}

} // namespace halvorin

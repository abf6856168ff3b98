/*
 * Declines every source: no label is read and no header is recognised.
 */
#include "raster_readers.h"

namespace halvorin {

std::optional<RasterLabel> ReadIsisRaster(const RasterSource&) {
    return std::nullopt;
}

bool LooksLikeIsis(const std::uint8_t*, std::size_t) {
    return false;
}

} // namespace halvorin

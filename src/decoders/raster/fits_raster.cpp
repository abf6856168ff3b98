#include "raster_readers.h"

namespace halvorin {

std::optional<RasterLabel> ReadFitsRaster(const RasterSource&) {
    return std::nullopt;
}

bool LooksLikeFits(const std::uint8_t*, std::size_t) {
    return false;
}

} // namespace halvorin

#include "raster_readers.h"

namespace halvorin {

std::optional<RasterLabel> ReadPds3Raster(const RasterSource&) {
    return std::nullopt;
}

bool LooksLikePds3(const std::uint8_t*, std::size_t) {
    return false;
}

} // namespace halvorin

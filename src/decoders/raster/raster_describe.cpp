#include "errors.h"
#include "raster_readers.h"

#include <array>

namespace halvorin {

const std::array<RasterReader, 5>& RasterReaders() {
    static constexpr std::array<RasterReader, 5> readers{{
        {"pds4", ReadPds4Raster, LooksLikePds4},
        {"isis", ReadIsisRaster, LooksLikeIsis},
        {"pds3", ReadPds3Raster, LooksLikePds3},
        {"vicar", ReadVicarRaster, LooksLikeVicar},
        {"fits", ReadFitsRaster, LooksLikeFits},
    }};
    return readers;
}

RasterLabel DescribeRaster(const RasterSource& source) {
    for (const RasterReader& reader : RasterReaders())
        if (auto label = reader.read(source)) return std::move(*label);
    throw NotAnImage(source.input, "no PDS3, PDS4, VICAR, ISIS or FITS label describes an image");
}

} // namespace halvorin

#include "errors.h"
#include "raster_readers.h"

#include <array>

namespace halvorin {

RasterLabel DescribeRaster(const RasterSource& source) {
    using Reader = std::optional<RasterLabel> (*)(const RasterSource&);
    constexpr std::array<Reader, 5> readers{ReadPds4Raster, ReadIsisRaster, ReadPds3Raster,
                                            ReadVicarRaster, ReadFitsRaster};
    for (const Reader read : readers)
        if (auto label = read(source)) return std::move(*label);
    throw NotAnImage(source.input, "no PDS3, PDS4, VICAR, ISIS or FITS label describes an image");
}

} // namespace halvorin

#include "errors.h"
#include "raster_readers.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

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

namespace {

// The label copies written beside attached-label files (ours, by every product, and the
// archives' own .lbl): named .lbl, their label places the image in the file itself, past
// its end.
bool IsLabelCopy(const RasterSource& source, const RasterLabel& label) {
    std::string ext = source.input.extension().string();
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext != ".lbl") return false;
    return std::all_of(label.arrays.begin(), label.arrays.end(), [&](const RasterArray& a) {
        return a.file == source.input && a.offset >= source.size;
    });
}

} // namespace

RasterLabel DescribeRaster(const RasterSource& source) {
    for (const RasterReader& reader : RasterReaders())
        if (auto label = reader.read(source)) {
            if (IsLabelCopy(source, *label))
                throw NotAnImage(source.input, "a copy of a label whose image is not in it");
            return std::move(*label);
        }
    throw NotAnImage(source.input, "no PDS3, PDS4, VICAR, ISIS or FITS label describes an image");
}

} // namespace halvorin

// FITS files of any mission: every image HDU (the primary and IMAGE extensions) is one
// array, named by its EXTNAME or its HDU number (the primary is hdu0). Headers are read
// through cfitsio from the bytes in memory; the values stay for the drawing path, so a
// file whose last block lacks its padding (THEMIS-MTR) is described whole.
#include "errors.h"
#include "fits_file.h"
#include "geometry.h"
#include "raster_names.h"
#include "raster_readers.h"
#include "rawdata.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace halvorin {

namespace {

// More HDUs than any product holds: the walk stops there.
constexpr int kMaxHdus = 4096;
constexpr long long kMaxBands = 65535;

struct ImageKind {
    std::optional<Element> element;
    std::string refusal;
};

ImageKind KindOf(int bitpix) {
    switch (bitpix) {
    case 8:
        return {Element::U8, {}};
    case 16:
        return {Element::S16, {}};
    case 32:
        return {Element::S32, {}};
    case -32:
        return {Element::F32, {}};
    case -64:
        return {Element::F64, {}};
    case 64:
        return {Element::S64, {}};
    default:
        return {std::nullopt, "BITPIX " + std::to_string(bitpix) + " is no FITS value type"};
    }
}

// The HDU's picture: NAXIS1 samples, NAXIS2 lines, NAXIS3 bands; further axes only of
// length 1. Nothing, with the reason, for an HDU that holds no image.
std::optional<RasterArray> DescribeHdu(const std::filesystem::path& input, FitsFile& fits,
                                       int number, std::vector<std::string>& refusals) {
    const FitsImage image = fits.image();
    const std::string where = "HDU " + std::to_string(number);
    if (image.axes.empty()) return std::nullopt; // an empty primary, headers only
    if (image.compressed) {
        refusals.push_back(where + ": tile-compressed images are not drawn");
        return std::nullopt;
    }
    if (image.axes.size() < 2 ||
        std::any_of(image.axes.begin() + std::min<std::ptrdiff_t>(3, image.axes.size()),
                    image.axes.end(), [](long long n) { return n != 1; })) {
        refusals.push_back(where + ": a " + std::to_string(image.axes.size()) +
                           "-axis array is no image");
        return std::nullopt;
    }
    const ImageKind kind = KindOf(image.bitpix);
    if (!kind.element) {
        refusals.push_back(where + ": " + kind.refusal);
        return std::nullopt;
    }
    RasterArray array;
    array.name = image.extname.empty() ? "hdu" + std::to_string(number) : image.extname;
    array.file = input;
    array.offset = image.dataStart;
    CheckSides(input, image.axes[0], image.axes[1]);
    const long long bands = image.axes.size() > 2 ? image.axes[2] : 1;
    if (bands < 1 || bands > kMaxBands)
        throw DecodeError(input, where + " gives " + std::to_string(bands) + " bands (1 to " +
                                     std::to_string(kMaxBands) + " are drawn)");
    array.samples = static_cast<int>(image.axes[0]);
    array.lines = static_cast<int>(image.axes[1]);
    array.bands = static_cast<int>(bands);
    array.element = *kind.element;
    array.order = Order::Big;
    array.storage = Storage::BandSequential;
    array.bottomUp = true;
    array.scale = image.bscale;
    array.base = image.bzero;
    // Undefined integers are marked by BLANK; undefined floats are NaN already.
    if (image.blank && array.element != Element::F32 && array.element != Element::F64)
        array.specials.push_back(static_cast<double>(*image.blank));
    return array;
}

} // namespace

std::optional<RasterLabel> ReadFitsRaster(const RasterSource& source) {
    if (!LooksLikeFits(source.bytes.data(), source.size)) return std::nullopt;
    FitsFile fits(source.input, source.bytes.data(), source.size);
    RasterLabel label;
    label.format = "FITS";
    label.labelBytes = fits.image().dataStart;
    std::vector<std::string> refusals;
    for (int number = 0; number < kMaxHdus; ++number) {
        if (number > 0 && !fits.next()) break;
        if (fits.isImage())
            if (auto array = DescribeHdu(source.input, fits, number, refusals))
                label.arrays.push_back(std::move(*array));
    }
    if (label.arrays.empty() && refusals.empty() && fits.stopReason().empty())
        throw NotAnImage(source.input, "the FITS file holds no image, only headers or tables");
    if (label.arrays.empty()) {
        std::string reason = "no HDU of the FITS file is drawn";
        for (const std::string& refusal : refusals) reason += "; " + refusal;
        if (!fits.stopReason().empty()) reason += "; " + fits.stopReason();
        throw DecodeError(source.input, reason);
    }
    MakeArrayNamesUnique(label.arrays);
    return label;
}

bool LooksLikeFits(const std::uint8_t* head, std::size_t count) {
    // Every FITS file opens with the card SIMPLE = T, the T in column 30.
    const std::string_view text(reinterpret_cast<const char*>(head),
                                std::min<std::size_t>(count, 80));
    return text.size() >= 30 && text.starts_with("SIMPLE  =") &&
           text.find_first_not_of(' ', 9) == 29 && text[29] == 'T';
}

} // namespace halvorin

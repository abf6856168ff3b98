/*
 * Uses one format code to choose both the encoder and the file extension, then stores the encoded
 * bytes under a name that must still be free. Both switches send unlisted codes to BMP; a new
 * format has to be added to both, or content and extension would disagree.
 */
#include "picture.h"

#include "bitmap.h"
#include "errors.h"
#include "names.h"
#include "safe_write.h"

#include <cerrno>

namespace halvorin {

std::string_view FormatExtension(std::uint8_t formatCode) {
    switch (formatCode) {
    case kFormatGif:
        return ".gif";
    case kFormatPng:
        return ".png";
    case kFormatJpg:
        return ".jpg";
    default:
        return ".bmp";
    }
}

namespace {
std::vector<std::uint8_t> Encode(const Bitmap& bitmap, std::uint8_t formatCode,
                                 std::uint8_t reduction) {
    switch (formatCode) {
    case kFormatGif:
        return EncodeGif(bitmap, reduction);
    case kFormatPng:
        return EncodePng(bitmap);
    case kFormatJpg:
        return EncodeJpeg(bitmap);
    default:
        return EncodeBmp(bitmap);
    }
}
} // namespace

std::filesystem::path SavePicture(const Bitmap& bitmap, const std::filesystem::path& name,
                                  std::uint8_t formatCode, std::uint8_t reduction, Flush flush) {
    const auto target = ReplaceExtension(name, FormatExtension(formatCode));
    // Encoding finishes before PlaceNewFile is called, so an encoder that throws leaves no picture
    // file behind.
    if (!PlaceNewFile(target, Encode(bitmap, formatCode, reduction), flush))
        throw IoError(target, EEXIST, IoDirection::Write);
    return target;
}

} // namespace halvorin

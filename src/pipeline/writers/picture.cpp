#include "picture.h"

#include "bitmap.h"
#include "errors.h"
#include "names.h"
#include "picture_encoder.h"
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

std::filesystem::path SavePicture(PictureEncoder& encoder, const Bitmap& bitmap,
                                  const std::filesystem::path& name, std::uint8_t formatCode,
                                  std::uint8_t reduction, Flush flush) {
    const auto target = ReplaceExtension(name, FormatExtension(formatCode));
    if (!PlaceNewFile(target, encoder.encode(bitmap, formatCode, reduction), flush))
        throw IoError(target, EEXIST, IoDirection::Write);
    return target;
}

std::filesystem::path SavePicture(const Bitmap& bitmap, const std::filesystem::path& name,
                                  std::uint8_t formatCode, std::uint8_t reduction, Flush flush) {
    PictureEncoder encoder;
    return SavePicture(encoder, bitmap, name, formatCode, reduction, flush);
}

} // namespace halvorin

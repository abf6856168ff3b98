/*
 * Picks the encoder for a format code, making it on first use and handing on the span it returns;
 * a code other than GIF, PNG or JPG is written as BMP.
 */
#include "picture_encoder.h"

#include "bmp_encoding.h"
#include "gif_encoding.h"
#include "jpeg_encoding.h"
#include "picture.h"
#include "png_encoding.h"

namespace halvorin {
namespace {

template <typename Encoder> Encoder& Made(std::unique_ptr<Encoder>& encoder) {
    if (!encoder) encoder = std::make_unique<Encoder>();
    return *encoder;
}

} // namespace

// Defined here, where the encoder types are complete: the header only declares them, and
// unique_ptr needs the full type to delete.
PictureEncoder::PictureEncoder() = default;
PictureEncoder::~PictureEncoder() = default;

std::span<const std::uint8_t> PictureEncoder::encode(const Bitmap& bitmap, std::uint8_t formatCode,
                                                     std::uint8_t reduction) {
    switch (formatCode) {
    case kFormatGif:
        return Made(gif_).encode(bitmap, reduction);
    case kFormatPng:
        return Made(png_).encode(bitmap, kPngFilter, kPngLevel);
    case kFormatJpg:
        return Made(jpeg_).encode(bitmap);
    default:
        return Made(bmp_).encode(bitmap);
    }
}

} // namespace halvorin

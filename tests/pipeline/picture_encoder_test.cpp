// A worker's encoder keeps its buffers from picture to picture. What it writes must not
// depend on what it wrote before: each picture is compared with the bytes of a fresh
// one-off encoder, whose output the writer tests read back pixel by pixel.
#include "bitmap.h"
#include "picture.h"
#include "picture_encoder.h"

#include <gtest/gtest.h>
#include <random>
#include <stdexcept>
#include <vector>

namespace halvorin {
namespace {

Bitmap Noise(int width, int height, PixelFormat format, unsigned seed) {
    Bitmap bitmap(width, height, format);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (std::size_t i = 0; i < bitmap.stride(); ++i)
            bitmap.row(y)[i] = static_cast<std::uint8_t>(random());
    return bitmap;
}

// A grey picture that also carries 16-bit samples (a PNG of them is twice as wide).
Bitmap WithWords(Bitmap bitmap, unsigned seed) {
    bitmap.enableWords();
    std::mt19937 random(seed);
    for (int y = 0; y < bitmap.height(); ++y)
        for (std::size_t i = 0; i < bitmap.wordStride(); ++i)
            bitmap.wordRow(y)[i] = static_cast<std::uint8_t>(random());
    return bitmap;
}

std::vector<std::uint8_t> OneOff(const Bitmap& bitmap, std::uint8_t format) {
    switch (format) {
    case kFormatPng:
        return EncodePng(bitmap);
    case kFormatJpg:
        return EncodeJpeg(bitmap);
    case kFormatGif:
        return EncodeGif(bitmap, rmGrayScale);
    default:
        return EncodeBmp(bitmap);
    }
}

// Large before small leaves an earlier picture's bytes in the buffers (BMP row padding,
// the PNG chunk tail); grey and colour alternate; a side of one pixel is the edge.
const std::vector<Bitmap>& Sequence() {
    static const std::vector<Bitmap> pictures = {
        Noise(800, 64, PixelFormat::Grey8, 1),
        Noise(5, 3, PixelFormat::Grey8, 2),
        Noise(33, 17, PixelFormat::Rgb24, 3),
        Noise(1, 1, PixelFormat::Grey8, 4),
        Noise(7, 9, PixelFormat::Rgb24, 5),
        Noise(800, 64, PixelFormat::Grey8, 6),
        WithWords(Noise(800, 64, PixelFormat::Grey8, 7), 8),
        WithWords(Noise(3, 2, PixelFormat::Grey8, 9), 10),
        Noise(801, 64, PixelFormat::Grey8, 11),
    };
    return pictures;
}

constexpr std::uint8_t kFormats[] = {kFormatPng, kFormatJpg, kFormatGif, kFormatBmp};

TEST(PictureEncoder, EachPictureAsAFreshEncoderWritesIt) {
    for (std::uint8_t format : kFormats) {
        PictureEncoder encoder;
        for (std::size_t i = 0; i < Sequence().size(); ++i) {
            const Bitmap& bitmap = Sequence()[i];
            const auto bytes = encoder.encode(bitmap, format, rmGrayScale);
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), OneOff(bitmap, format))
                << FormatExtension(format) << " picture " << i;
        }
    }
}

TEST(PictureEncoder, FormatsTakingTurnsKeepTheirOwnBuffers) {
    PictureEncoder encoder;
    for (const Bitmap& bitmap : Sequence())
        for (std::uint8_t format : kFormats) {
            const auto bytes = encoder.encode(bitmap, format, rmGrayScale);
            EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), OneOff(bitmap, format))
                << FormatExtension(format) << " " << bitmap.width() << " x " << bitmap.height();
        }
}

TEST(PictureEncoder, RefusedPictureLeavesTheEncoderUsable) {
    const Bitmap tooWide(70000, 1, PixelFormat::Grey8);
    const Bitmap& next = Sequence()[1];
    for (std::uint8_t format : {kFormatJpg, kFormatGif}) {
        PictureEncoder encoder;
        encoder.encode(Sequence()[0], format, rmGrayScale);
        EXPECT_THROW(encoder.encode(tooWide, format, rmGrayScale), std::runtime_error);
        const auto bytes = encoder.encode(next, format, rmGrayScale);
        EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), OneOff(next, format))
            << FormatExtension(format);
    }
}

} // namespace
} // namespace halvorin

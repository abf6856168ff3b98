/*
 * Turns a bitmap into the bytes of an uncompressed BMP: two headers, a palette for grey pictures,
 * then the pixel rows from last to first. The encoder works out all sizes and offsets before it
 * asks its reused buffer for room, so the span it returns is overwritten by the next call. The
 * free function at the end copies that span, because its local encoder and buffer die on return.
 */
#include "bitmap.h"
#include "bmp_encoding.h"
#include "picture.h"
#include "picture_limits.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace halvorin {
namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40; // BITMAPINFOHEADER
constexpr long long kBmpMaxSide = std::numeric_limits<std::int32_t>::max();

// Storing byte by byte, low byte first, gives little-endian fields on any host and lets p be
// unaligned.
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

void CopyRowBgr(const std::uint8_t* rgb, std::uint8_t* bgr, int width) {
    for (int x = 0; x < width; ++x, rgb += 3, bgr += 3) {
        bgr[0] = rgb[2];
        bgr[1] = rgb[1];
        bgr[2] = rgb[0];
    }
}

} // namespace

std::span<const std::uint8_t> BmpEncoder::encode(const Bitmap& bitmap) {
    RequireEncodable(bitmap, "BMP", kBmpMaxSide);
    const bool grey = bitmap.format() == PixelFormat::Grey8;
    const std::size_t paletteSize = grey ? 256 * 4 : 0;
    // Rows are padded to a multiple of four bytes: a stride of 15 gives 18 / 4 * 4 = 16, and 16
    // stays 16.
    const std::size_t rowSize = (bitmap.stride() + 3) / 4 * 4;
    const std::size_t imageSize = rowSize * static_cast<std::size_t>(bitmap.height());
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize + paletteSize;
    const std::size_t fileSize = offset + imageSize;
    // The header has 32 bits for the file size. Checking here keeps the casts below from
    // truncating, since offset and imageSize are never larger than fileSize.
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        throw std::runtime_error("a picture of this size does not fit in a BMP file (4 GiB)");

    // The buffer holds an earlier picture: every byte is written below, the reserved
    // header fields and the row padding as zeros.
    std::uint8_t* const h = out_.room(fileSize);
    std::memset(h, 0, offset);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, static_cast<std::uint32_t>(fileSize));
    Put32(h + 10, static_cast<std::uint32_t>(offset));

    std::uint8_t* info = h + kFileHeaderSize;
    Put32(info, kInfoHeaderSize);
    Put32(info + 4, static_cast<std::uint32_t>(bitmap.width()));
    Put32(info + 8, static_cast<std::uint32_t>(bitmap.height())); // positive: rows bottom-up
    Put16(info + 12, 1);                                          // planes
    Put16(info + 14, grey ? 8 : 24);
    Put32(info + 20, static_cast<std::uint32_t>(imageSize)); // compression 0 = BI_RGB
    Put32(info + 32, grey ? 256 : 0);                        // colours used

    std::uint8_t* palette = info + kInfoHeaderSize;
    for (std::size_t i = 0; i < paletteSize / 4; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette[4 * i] = palette[4 * i + 1] = palette[4 * i + 2] = v; // B, G, R, reserved 0
    }

    for (int y = 0; y < bitmap.height(); ++y) {
        // Row 0 goes last: with a height of 3, y = 0 lands two rows past offset and y = 2 lands at
        // offset itself.
        std::uint8_t* dst =
            h + offset + static_cast<std::size_t>(bitmap.height() - 1 - y) * rowSize;
        if (grey)
            std::memcpy(dst, bitmap.row(y), bitmap.stride());
        else
            CopyRowBgr(bitmap.row(y), dst, bitmap.width());
        std::memset(dst + bitmap.stride(), 0, rowSize - bitmap.stride());
    }
    return {h, fileSize};
}

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
    BmpEncoder encoder;
    const auto bytes = encoder.encode(bitmap);
    return {bytes.begin(), bytes.end()};
}

} // namespace halvorin

/*
 * Builds a whole PNG in memory: signature, IHDR, one IDAT and IEND. PngEncoder::encode checks the
 * size, filters the rows into one buffer, then compresses them into another, straight to where the
 * IDAT data belong, so only length, type and CRC remain to be filled in around them. The
 * compressor and both buffers carry over from picture to picture, which is why a returned span
 * lasts only until the next call.
 */
#include "bitmap.h"
#include "picture_limits.h"
#include "png_encoding.h"
#include "png_filter.h"

#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

// PNG stores each side in four bytes but allows no more than 2^31 - 1.
constexpr long long kPngMaxSide = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::size_t kHeaderChunkSize = 8 + 13 + 4;
constexpr std::size_t kChunkFrame = 8 + 4; // length and type, CRC

void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A chunk is length, type, data and the CRC of type and data; the data already stand
// at chunk + 8. Returns the end of the chunk.
std::uint8_t* SealChunk(std::uint8_t* chunk, const char (&type)[5], std::size_t length) {
    // PNG limits a chunk's length to 2^31 - 1 as well, so larger data would need several chunks;
    // this encoder writes one and throws instead.
    if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        throw std::runtime_error("PNG encoder: picture data too large for one chunk");
    PutBigEndian32(chunk, static_cast<std::uint32_t>(length));
    std::memcpy(chunk + 4, type, 4);
    // The CRC starts at the type, leaving out the length field; for IEND, with length 0, it covers
    // just the four type letters.
    PutBigEndian32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, length + 4));
    return chunk + kChunkFrame + length;
}

std::uint8_t* WriteHeader(std::uint8_t* chunk, const Bitmap& bitmap) {
    std::uint8_t* ihdr = chunk + 8;
    PutBigEndian32(ihdr, static_cast<std::uint32_t>(bitmap.width()));
    PutBigEndian32(ihdr + 4, static_cast<std::uint32_t>(bitmap.height()));
    ihdr[8] = bitmap.hasWords() ? 16 : 8;                    // bits per sample
    ihdr[9] = bitmap.format() == PixelFormat::Grey8 ? 0 : 2; // greyscale or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filtering, no interlace
    return SealChunk(chunk, "IHDR", 13);
}

} // namespace

void PngEncoder::CompressorDeleter::operator()(libdeflate_compressor* c) const noexcept {
    libdeflate_free_compressor(c);
}

PngEncoder::PngEncoder() = default;
PngEncoder::~PngEncoder() = default;

libdeflate_compressor* PngEncoder::compressor(int level) {
    // A failed allocation leaves compressor_ null, so the next call tries again even when level_
    // already matches.
    if (!compressor_ || level != level_) {
        compressor_.reset(libdeflate_alloc_compressor(level));
        level_ = level;
        if (!compressor_)
            throw std::runtime_error("PNG encoder: no compressor for level " +
                                     std::to_string(level));
    }
    return compressor_.get();
}

const std::uint8_t* PngEncoder::filterRows(const Bitmap& bitmap, PngFilter filter,
                                           std::size_t& size) {
    // 16-bit samples are filtered byte by byte like any other pixel of two bytes: the
    // filters see bytes, only the bytes-per-pixel distance changes.
    const bool words = bitmap.hasWords();
    // Row length, pixel distance and row pointer must all come from the same sample form, the
    // words or the bytes.
    const std::size_t length = words ? bitmap.wordStride() : bitmap.stride();
    const auto bpp = static_cast<std::size_t>(words ? 2 : bitmap.bytesPerPixel());
    const auto row = [&](int y) { return words ? bitmap.wordRow(y) : bitmap.row(y); };
    // Grows but never shrinks, and nothing else writes to it, so after a wide picture it still
    // serves a narrower one as zeros.
    if (zeros_.size() < length) zeros_.resize(length, 0);
    // Each row gains one byte for its filter number: 2 rows of 12 bytes take (12 + 1) * 2 = 26.
    size = (length + 1) * static_cast<std::size_t>(bitmap.height());
    std::uint8_t* const filtered = filtered_.room(size);
    std::uint8_t* out = filtered;
    // The row above is taken from the bitmap, not from the filtered output, because the filters
    // predict from original bytes.
    for (int y = 0; y < bitmap.height(); ++y, out += length + 1)
        FilterPngRow(filter, row(y), y > 0 ? row(y - 1) : zeros_.data(), length, bpp, out);
    return filtered;
}

std::span<const std::uint8_t> PngEncoder::encode(const Bitmap& bitmap, PngFilter filter,
                                                 int level) {
    RequireEncodable(bitmap, "PNG", kPngMaxSide);
    libdeflate_compressor* const deflate = compressor(level);
    std::size_t size = 0;
    const std::uint8_t* const filtered = filterRows(bitmap, filter, size);
    const std::size_t bound = libdeflate_zlib_compress_bound(deflate, size);

    // Reserved once for the worst case, 8 + 25 + 12 + bound + 12 bytes, so the pointers into it
    // hold until the end; the bytes actually used are known only after compression.
    std::uint8_t* const start =
        out_.room(sizeof kSignature + kHeaderChunkSize + kChunkFrame + bound + kChunkFrame);
    std::memcpy(start, kSignature, sizeof kSignature);
    std::uint8_t* const idat = WriteHeader(start + sizeof kSignature, bitmap);
    // libdeflate returns 0 when the output does not fit, and otherwise the packed size, which
    // becomes the chunk's length.
    const std::size_t packed = libdeflate_zlib_compress(deflate, filtered, size, idat + 8, bound);
    if (packed == 0) throw std::runtime_error("PNG encoder: compression failed");
    std::uint8_t* const iend = SealChunk(idat, "IDAT", packed);
    std::uint8_t* const end = SealChunk(iend, "IEND", 0);
    return {start, end};
}

std::vector<std::uint8_t> EncodePngDeflate(const Bitmap& bitmap, PngFilter filter, int level) {
    PngEncoder encoder;
    const auto bytes = encoder.encode(bitmap, filter, level);
    // Copied because the span points into the local encoder's buffer, which goes on return.
    return {bytes.begin(), bytes.end()};
}

} // namespace halvorin

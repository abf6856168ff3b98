#include "bitmap.h"
#include "picture_limits.h"
#include "png_encoding.h"
#include "png_filter.h"

#include <cstring>
#include <libdeflate.h>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

constexpr long long kPngMaxSide = std::numeric_limits<std::int32_t>::max();
constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

void PutBigEndian32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

// A chunk is length, type, data and the CRC of type and data. The data are written
// by the caller into the room reserved here, then the chunk is sealed.
class ChunkWriter {
  public:
    explicit ChunkWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    std::uint8_t* open(const char (&type)[5], std::size_t capacity) {
        start_ = out_.size();
        out_.resize(start_ + 8 + capacity + 4);
        std::memcpy(out_.data() + start_ + 4, type, 4);
        return out_.data() + start_ + 8;
    }
    void seal(std::size_t length) {
        if (length > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
            throw std::runtime_error("PNG encoder: picture data too large for one chunk");
        std::uint8_t* chunk = out_.data() + start_;
        PutBigEndian32(chunk, static_cast<std::uint32_t>(length));
        PutBigEndian32(chunk + 8 + length, libdeflate_crc32(0, chunk + 4, length + 4));
        out_.resize(start_ + 8 + length + 4);
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::size_t start_ = 0;
};

void WriteHeader(ChunkWriter& chunks, const Bitmap& bitmap) {
    std::uint8_t* ihdr = chunks.open("IHDR", 13);
    PutBigEndian32(ihdr, static_cast<std::uint32_t>(bitmap.width()));
    PutBigEndian32(ihdr + 4, static_cast<std::uint32_t>(bitmap.height()));
    ihdr[8] = 8;                                             // bits per sample
    ihdr[9] = bitmap.format() == PixelFormat::Grey8 ? 0 : 2; // greyscale or RGB
    ihdr[10] = ihdr[11] = ihdr[12] = 0; // deflate, adaptive filtering, no interlace
    chunks.seal(13);
}

std::vector<std::uint8_t> FilteredRows(const Bitmap& bitmap, PngFilter filter) {
    const std::size_t length = bitmap.stride();
    const std::vector<std::uint8_t> zeros(length, 0);
    std::vector<std::uint8_t> filtered((length + 1) * static_cast<std::size_t>(bitmap.height()));
    std::uint8_t* out = filtered.data();
    for (int y = 0; y < bitmap.height(); ++y, out += length + 1)
        FilterPngRow(filter, bitmap.row(y), y > 0 ? bitmap.row(y - 1) : zeros.data(), length,
                     static_cast<std::size_t>(bitmap.bytesPerPixel()), out);
    return filtered;
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const noexcept { libdeflate_free_compressor(c); }
};

} // namespace

std::vector<std::uint8_t> EncodePngDeflate(const Bitmap& bitmap, PngFilter filter, int level) {
    RequireEncodable(bitmap, "PNG", kPngMaxSide);
    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::runtime_error("PNG encoder: no compressor for level " + std::to_string(level));

    const std::vector<std::uint8_t> filtered = FilteredRows(bitmap, filter);
    const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), filtered.size());

    std::vector<std::uint8_t> out(std::begin(kSignature), std::end(kSignature));
    out.reserve(8 + 25 + 12 + bound + 12);
    ChunkWriter chunks(out);
    WriteHeader(chunks, bitmap);
    std::uint8_t* idat = chunks.open("IDAT", bound);
    const std::size_t packed =
        libdeflate_zlib_compress(compressor.get(), filtered.data(), filtered.size(), idat, bound);
    if (packed == 0) throw std::runtime_error("PNG encoder: compression failed");
    chunks.seal(packed);
    chunks.open("IEND", 0);
    chunks.seal(0);
    return out;
}

} // namespace halvorin

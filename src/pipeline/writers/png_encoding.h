#pragma once

#include "byte_buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct libdeflate_compressor;

namespace halvorin {

class Bitmap;

// The row filters of PNG, by their numbers in the file.
enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// Writes PNGs with every row filtered by one filter and the image data compressed by
// libdeflate at one level (1..12) in a single IDAT chunk. A grey bitmap that carries
// 16-bit samples (Bitmap::hasWords) becomes a 16-bit grey PNG of those samples. One encoder serves
// one thread: it keeps its compressor and buffers for the next picture, and the bytes it returns
// stay valid until then.
class PngEncoder {
  public:
    PngEncoder();
    ~PngEncoder();
    PngEncoder(const PngEncoder&) = delete;
    PngEncoder& operator=(const PngEncoder&) = delete;

    std::span<const std::uint8_t> encode(const Bitmap& bitmap, PngFilter filter, int level);

  private:
    struct CompressorDeleter {
        void operator()(libdeflate_compressor* c) const noexcept;
    };
    libdeflate_compressor* compressor(int level);
    const std::uint8_t* filterRows(const Bitmap& bitmap, PngFilter filter, std::size_t& size);

    std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor_;
    int level_ = 0;
    std::vector<std::uint8_t> zeros_; // the row above the first one
    ByteBuffer filtered_;
    ByteBuffer out_;
};

// EncodePng uses these settings, chosen by bench/encode; the benchmark calls it to
// compare the others. A copy of what a fresh PngEncoder writes.
std::vector<std::uint8_t> EncodePngDeflate(const Bitmap& bitmap, PngFilter filter, int level);

inline constexpr PngFilter kPngFilter = PngFilter::Paeth;
inline constexpr int kPngLevel = 1;

} // namespace halvorin

#pragma once

#include "byte_buffer.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace halvorin {

class Bitmap;

struct JpegSettings {
    int quality = 90;
    // Huffman tables made for each picture instead of libjpeg's standard ones: 0.4-10 %
    // smaller files, but encoding takes 1.8-3.4 times as long (bench/encode, real frames;
    // docs/performance.md), so runs keep the standard tables.
    bool optimiseCoding = false;
};

// Writes JPEGs with libjpeg: one component for grey, YCbCr 4:2:0 for colour. One
// encoder serves one thread: it keeps libjpeg's compressor and its output buffer for
// the next picture, and the bytes it returns stay valid until then.
class JpegEncoder {
  public:
    JpegEncoder();
    ~JpegEncoder();
    JpegEncoder(const JpegEncoder&) = delete;
    JpegEncoder& operator=(const JpegEncoder&) = delete;

    std::span<const std::uint8_t> encode(const Bitmap& bitmap,
                                         const JpegSettings& settings = JpegSettings{});

  private:
    struct Library;
    std::unique_ptr<Library> library_;
    ByteBuffer out_;
};

// A copy of what a fresh JpegEncoder writes (the benchmark's alternatives).
std::vector<std::uint8_t> EncodeJpegWith(const Bitmap& bitmap, const JpegSettings& settings);

} // namespace halvorin

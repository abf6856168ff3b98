#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace halvorin {

class Bitmap;
class BmpEncoder;
class GifEncoder;
class JpegEncoder;
class PngEncoder;

// One worker's picture writers. Each format's encoder is made on its first picture and
// kept with its buffers for the rest of the run: a run of thousands of pictures then
// allocates (and faults in) its encoding memory once, not once per picture.
class PictureEncoder {
  public:
    PictureEncoder();
    ~PictureEncoder();
    PictureEncoder(const PictureEncoder&) = delete;
    PictureEncoder& operator=(const PictureEncoder&) = delete;

    // The file bytes in the format of formatCode (see picture.h); valid until the next
    // call. Throws std::runtime_error for a picture the format cannot hold.
    std::span<const std::uint8_t> encode(const Bitmap& bitmap, std::uint8_t formatCode,
                                         std::uint8_t reduction);

  private:
    std::unique_ptr<PngEncoder> png_;
    std::unique_ptr<JpegEncoder> jpeg_;
    std::unique_ptr<GifEncoder> gif_;
    std::unique_ptr<BmpEncoder> bmp_;
};

} // namespace halvorin

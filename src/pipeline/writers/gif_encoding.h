#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct ColorMapObject;

namespace halvorin {

class Bitmap;

// Writes GIFs with giflib's LZW coder: grey bitmaps with the grey ramp as palette,
// colour bitmaps reduced to at most 256 colours. One encoder serves one thread: it
// keeps its output and line buffers and the grey palette for the next picture, and
// the bytes it returns stay valid until then.
class GifEncoder {
  public:
    GifEncoder();
    ~GifEncoder();
    GifEncoder(const GifEncoder&) = delete;
    GifEncoder& operator=(const GifEncoder&) = delete;

    std::span<const std::uint8_t> encode(const Bitmap& bitmap, std::uint8_t reduction);

  private:
    struct MapDeleter {
        void operator()(ColorMapObject* map) const noexcept;
    };
    using ColorMap = std::unique_ptr<ColorMapObject, MapDeleter>;

    std::span<const std::uint8_t> write(int width, int height, const std::uint8_t* indices,
                                        const ColorMapObject& map);

    ColorMap greyMap_;
    std::vector<std::uint8_t> line_;
    std::vector<std::uint8_t> out_;
};

} // namespace halvorin

#include "bitmap.h"
#include "gif_encoding.h"
#include "picture.h"
#include "picture_limits.h"
#include "quantise.h"

#include <cstring>
#include <gif_lib.h>
#include <new>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

constexpr long long kGifMaxSide = 65535;

[[noreturn]] void Fail(const char* step, int error) {
    const char* text = GifErrorString(error);
    throw std::runtime_error(std::string("GIF encoder: ") + step + ": " +
                             (text ? text : "error " + std::to_string(error)));
}

int AppendToVector(GifFileType* gif, const GifByteType* data, int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
    try {
        out->insert(out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        return 0; // giflib turns the short write into an error of its own
    }
    return length;
}

// giflib's error codes need the file handle to stay open until they are read, and
// EGifCloseFile frees it whatever happens; this closes exactly once.
class GifWriter {
  public:
    explicit GifWriter(std::vector<std::uint8_t>& out) {
        int error = 0;
        gif_ = EGifOpen(&out, AppendToVector, &error);
        if (!gif_) Fail("open", error);
    }
    ~GifWriter() {
        if (gif_) EGifCloseFile(gif_, nullptr);
    }
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    void check(int status, const char* step) {
        if (status != GIF_OK) Fail(step, gif_->Error);
    }
    GifFileType* get() { return gif_; }
    void close() {
        int error = 0;
        const int status = EGifCloseFile(gif_, &error);
        gif_ = nullptr;
        if (status != GIF_OK) Fail("finish", error);
    }

  private:
    GifFileType* gif_ = nullptr;
};

// GIF colour tables hold a power of two entries; the unused tail stays black.
ColorMapObject* MakeColorMap(const std::vector<PaletteColor>& palette) {
    int size = 2;
    while (size < static_cast<int>(palette.size())) size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    if (!map) throw std::bad_alloc();
    for (std::size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = GifColorType{palette[i][0], palette[i][1], palette[i][2]};
    return map;
}

std::vector<PaletteColor> GreyPalette() {
    std::vector<PaletteColor> palette;
    palette.reserve(256);
    for (int i = 0; i < 256; ++i) {
        const auto v = static_cast<std::uint8_t>(i);
        palette.push_back({v, v, v});
    }
    return palette;
}

} // namespace

void GifEncoder::MapDeleter::operator()(ColorMapObject* map) const noexcept {
    GifFreeMapObject(map);
}

GifEncoder::GifEncoder() = default;
GifEncoder::~GifEncoder() = default;

// indices: one palette index a pixel, rows tightly packed.
std::span<const std::uint8_t> GifEncoder::write(int width, int height, const std::uint8_t* indices,
                                                const ColorMapObject& map) {
    out_.clear(); // keeps its capacity
    GifWriter gif(out_);
    gif.check(EGifPutScreenDesc(gif.get(), width, height, map.BitsPerPixel, 0, &map), "screen");
    gif.check(EGifPutImageDesc(gif.get(), 0, 0, width, height, false, nullptr), "image");
    // EGifPutLine masks the line it is given in place, so it gets a copy.
    const auto length = static_cast<std::size_t>(width);
    if (line_.size() < length) line_.resize(length);
    for (int y = 0; y < height; ++y) {
        std::memcpy(line_.data(), indices + static_cast<std::size_t>(y) * length, length);
        gif.check(EGifPutLine(gif.get(), line_.data(), width), "pixels");
    }
    gif.close();
    return out_;
}

std::span<const std::uint8_t> GifEncoder::encode(const Bitmap& bitmap, std::uint8_t reduction) {
    RequireEncodable(bitmap, "GIF", kGifMaxSide);
    // A grey bitmap always gets the grey ramp (a palette of its own levels could not
    // be better); a colour bitmap cannot be stored without reducing it, whatever the
    // reduction asked for.
    static_cast<void>(reduction);
    if (bitmap.format() == PixelFormat::Grey8) {
        if (!greyMap_) greyMap_.reset(MakeColorMap(GreyPalette()));
        return write(bitmap.width(), bitmap.height(), bitmap.pixels().data(), *greyMap_);
    }
    const PalettedPicture picture = QuantiseColours(bitmap);
    const ColorMap map(MakeColorMap(picture.palette));
    return write(bitmap.width(), bitmap.height(), picture.indices.data(), *map);
}

std::vector<std::uint8_t> EncodeGif(const Bitmap& bitmap, std::uint8_t reduction) {
    GifEncoder encoder;
    const auto bytes = encoder.encode(bitmap, reduction);
    return {bytes.begin(), bytes.end()};
}

} // namespace halvorin

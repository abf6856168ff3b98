/*
 * Keeps a picture as one packed byte buffer, with an optional second buffer of 16-bit samples that
 * shares its width and height. Row offsets are computed from the current width and format, so a
 * change of either clears the pixels, leaves them to be overwritten or copies them row by row.
 * Samples exist only while the format is grey: reset and resizeForOverwrite drop them, setHeight
 * and setWidth carry them along.
 */
#include "bitmap.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace halvorin {

ColorWord GreyColor(int value) {
    const auto v = static_cast<ColorWord>(std::clamp(value, 0, 255));
    // The multiplication copies the byte into red, green and blue: 300 is clamped to 255 and gives
    // 0xffffff, 128 gives 0x808080.
    return v * 0x010101u;
}

Bitmap::Bitmap(int width, int height, PixelFormat format) {
    reset(width, height, format);
}

void Bitmap::reset(int width, int height, PixelFormat format) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    format_ = format;
    // stride() reads width_ and format_, so both must be set before this line.
    pixels_.assign(stride() * static_cast<std::size_t>(height_), 0);
    dropWords();
}

void Bitmap::resizeForOverwrite(int width, int height, PixelFormat format) {
    width_ = std::max(width, 0);
    height_ = std::max(height, 0);
    format_ = format;
    pixels_.resize(stride() * static_cast<std::size_t>(height_));
    dropWords();
}

void Bitmap::setHeight(int height) {
    height_ = std::max(height, 0);
    // The row length stays the same, so resizing the buffer cuts or appends whole rows without
    // moving the others.
    pixels_.resize(stride() * static_cast<std::size_t>(height_), 0);
    if (words_) wordPixels_.resize(wordStride() * static_cast<std::size_t>(height_), 0);
}

void Bitmap::setWidth(int width) {
    width = std::max(width, 0);
    if (width == width_) return;
    Bitmap wider(width, height_, format_);
    const std::size_t keep = std::min(stride(), wider.stride());
    // With nothing to keep, a buffer may be empty and its pointer null, which memcpy must not be
    // given even for zero bytes.
    if (keep != 0)
        for (int y = 0; y < height_; ++y) std::memcpy(wider.row(y), row(y), keep);
    if (words_) {
        wider.enableWords();
        const std::size_t keepWords = std::min(wordStride(), wider.wordStride());
        if (keepWords != 0)
            for (int y = 0; y < height_; ++y) std::memcpy(wider.wordRow(y), wordRow(y), keepWords);
    }
    *this = std::move(wider);
}

void Bitmap::setFormat(PixelFormat format) {
    // This clears the picture even when the format is unchanged, which is why SetGreyPalette
    // compares first.
    reset(width_, height_, format);
}

void Bitmap::enableWords() {
    if (format_ != PixelFormat::Grey8) throw std::logic_error("16-bit samples need a grey bitmap");
    wordPixels_.assign(wordStride() * static_cast<std::size_t>(height_), 0);
    words_ = true;
}

void Bitmap::dropWords() noexcept {
    words_ = false;
    wordPixels_.clear();
}

void Bitmap::setWord(int x, int y, std::uint16_t value) noexcept {
    // Without samples the word buffer is empty, so words_ is tested along with the position.
    if (!words_ || x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p = wordRow(y) + static_cast<std::size_t>(x) * 2;
    p[0] = static_cast<std::uint8_t>(value >> 8);
    p[1] = static_cast<std::uint8_t>(value);
}

std::uint16_t Bitmap::word(int x, int y) const noexcept {
    if (!words_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p = wordRow(y) + static_cast<std::size_t>(x) * 2;
    return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
}

void Bitmap::setPixel(int x, int y, ColorWord color) noexcept {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    std::uint8_t* p =
        row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel());
    p[0] = static_cast<std::uint8_t>(color & 0xff);
    if (format_ == PixelFormat::Rgb24) {
        p[1] = static_cast<std::uint8_t>((color >> 8) & 0xff);
        p[2] = static_cast<std::uint8_t>((color >> 16) & 0xff);
    }
}

ColorWord Bitmap::pixel(int x, int y) const noexcept {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::uint8_t* p =
        row(y) + static_cast<std::size_t>(x) * static_cast<std::size_t>(bytesPerPixel());
    if (format_ == PixelFormat::Grey8) return ColorWord{p[0]} * 0x010101u;
    return ColorWord{p[0]} | (ColorWord{p[1]} << 8) | (ColorWord{p[2]} << 16);
}

void SetGreyPalette(Bitmap& bitmap) {
    if (bitmap.format() != PixelFormat::Grey8) bitmap.setFormat(PixelFormat::Grey8);
    bitmap.dropWords(); // a grey picture starts without samples until a decoder gives some
}

} // namespace halvorin

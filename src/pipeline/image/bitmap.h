#pragma once

#include <cstdint>
#include <vector>

namespace halvorin {

// Colour word: red in bits 0-7, green 8-15, blue 16-23.
using ColorWord = std::uint32_t;

// The grey colour word of value, clamped to 0..255.
ColorWord GreyColor(int value);

enum class PixelFormat { Grey8, Rgb24 };

// The working bitmap: 8-bit grey (the palette is the identity grey ramp, so a pixel's
// byte is its grey level) or 24-bit colour stored R, G, B. Rows are tightly packed.
class Bitmap {
  public:
    Bitmap() = default;
    Bitmap(int width, int height, PixelFormat format);

    int width() const noexcept { return width_; }
    int height() const noexcept { return height_; }
    PixelFormat format() const noexcept { return format_; }
    int bytesPerPixel() const noexcept { return format_ == PixelFormat::Grey8 ? 1 : 3; }
    std::size_t stride() const noexcept {
        return static_cast<std::size_t>(width_) * static_cast<std::size_t>(bytesPerPixel());
    }

    // New size and format, every pixel black.
    void reset(int width, int height, PixelFormat format);
    void reset(int width, int height) { reset(width, height, format_); }
    // New size and format with pixels left as they are, for a caller that writes every
    // one: a worker's buffer is reused from file to file without being cleared first.
    void resizeForOverwrite(int width, int height, PixelFormat format);
    // Keeps the rows above the new height; rows added below are black.
    void setHeight(int height);
    // Keeps each row's left part; columns added on the right are black.
    void setWidth(int width);
    void setFormat(PixelFormat format); // every pixel black afterwards

    std::uint8_t* row(int y) noexcept {
        return pixels_.data() + static_cast<std::size_t>(y) * stride();
    }
    const std::uint8_t* row(int y) const noexcept {
        return pixels_.data() + static_cast<std::size_t>(y) * stride();
    }
    const std::vector<std::uint8_t>& pixels() const noexcept { return pixels_; }

    // A grey bitmap can also carry the 16-bit samples behind its grey levels, for a
    // 16-bit PNG that keeps what the 8-bit picture rounds away. Stored as the PNG holds
    // them, most significant byte first, two bytes a pixel. Every reset drops them, so
    // no file's samples outlive its picture.
    bool hasWords() const noexcept { return words_; }
    // Starts carrying samples, all 0; only for a grey bitmap.
    void enableWords();
    void dropWords() noexcept;
    std::size_t wordStride() const noexcept { return static_cast<std::size_t>(width_) * 2; }
    std::uint8_t* wordRow(int y) noexcept {
        return wordPixels_.data() + static_cast<std::size_t>(y) * wordStride();
    }
    const std::uint8_t* wordRow(int y) const noexcept {
        return wordPixels_.data() + static_cast<std::size_t>(y) * wordStride();
    }
    void setWord(int x, int y, std::uint16_t value) noexcept;
    std::uint16_t word(int x, int y) const noexcept;

    // Sets one pixel from a colour word; outside the bitmap nothing happens. A grey
    // bitmap takes the red part (the grey decoders only draw grey colours).
    void setPixel(int x, int y, ColorWord color) noexcept;
    ColorWord pixel(int x, int y) const noexcept;

  private:
    int width_ = 0;
    int height_ = 0;
    PixelFormat format_ = PixelFormat::Rgb24;
    std::vector<std::uint8_t> pixels_;
    bool words_ = false;
    std::vector<std::uint8_t> wordPixels_;
};

// Makes the bitmap 8-bit grey with the 256-level grey palette.
void SetGreyPalette(Bitmap& bitmap);

} // namespace halvorin

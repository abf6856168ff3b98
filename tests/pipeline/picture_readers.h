#pragma once

// Reads pictures back with the libraries other programs use, so the tests judge our
// writers by what a viewer would see.

#include <array>
#include <cstdint>
#include <vector>

namespace halvorin::test {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    int channels = 0;                 // 1: grey levels or palette indices, 3: R, G, B
    std::vector<std::uint8_t> pixels; // rows tightly packed
    std::vector<std::array<std::uint8_t, 3>> palette; // GIF and 8-bit BMP
    int bitsPerPixel = 0;                             // BMP only
};

// A PNG's samples exactly as stored, whatever their depth: libpng's low-level reader with
// no transformation (its simplified reader would turn 16-bit grey into linear light).
struct StoredPng {
    int width = 0;
    int height = 0;
    int bitDepth = 0;
    int colourType = -1;                // PNG_COLOR_TYPE_*
    std::vector<std::uint16_t> samples; // rows tightly packed, one value a sample
};

// Each throws std::runtime_error when the library rejects the bytes.
DecodedPicture ReadPng(const std::vector<std::uint8_t>& bytes);
StoredPng ReadStoredPng(const std::vector<std::uint8_t>& bytes);
DecodedPicture ReadJpeg(const std::vector<std::uint8_t>& bytes); // as stored: 1 or 3 channels
DecodedPicture ReadGif(const std::vector<std::uint8_t>& bytes);  // indices and palette
DecodedPicture ReadBmp(const std::vector<std::uint8_t>& bytes);  // 8-bit: indices and palette

} // namespace halvorin::test

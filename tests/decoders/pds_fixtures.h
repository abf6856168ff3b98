#pragma once

// Fixtures for the PDS-labelled products: labels written as archives write them, images
// of known samples, and a decode call with a fresh worker's buffers.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvorin::test {

struct Decoded {
    DecodeResult result;
    Bitmap bitmap;
    std::optional<IoError> sideFileError; // the context's, as the run reports it
};

// keepWords: the picture will be a 16-bit PNG (DecodeContext::keepWords).
template <class Decode>
Decoded DecodeFile(Decode decode, const std::filesystem::path& input, bool stretch = false,
                   bool keepWords = false) {
    RawData raw;
    Bitmap bitmap(7, 7, PixelFormat::Grey8);
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw, bitmap, range, stretch, input, &companions};
    context.keepWords = keepWords;
    const DecodeResult result = decode(input, context);
    return {result, std::move(bitmap), context.sideFileError};
}

// Label text with CR LF line ends, padded with blanks to `size` bytes when given.
inline std::string LabelText(const std::vector<std::string>& lines, std::size_t size = 0) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    if (size != 0 && text.size() > size) throw std::logic_error("label longer than its records");
    text.resize(std::max(size, text.size()), ' ');
    return text;
}

inline std::vector<std::uint8_t> Join(const std::string& label,
                                      const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> bytes(label.begin(), label.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

inline std::vector<std::uint8_t> WordsMsb(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
    return bytes;
}

inline std::vector<std::uint8_t> WordsLsb(const std::vector<std::uint16_t>& words) {
    std::vector<std::uint8_t> bytes;
    for (std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    return bytes;
}

// Bytes that never repeat within a row of a few hundred: a shifted row shows.
inline std::vector<std::uint8_t> Pattern(std::size_t n, unsigned seed = 7) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t k = 0; k < n; ++k)
        bytes[k] = static_cast<std::uint8_t>((k * 13 + k / 251 + seed) & 0xFF);
    return bytes;
}

// The grey level of the linear min/max mapping: min black, max white, truncated.
inline int LinearGrey(double v, double minimum, double maximum) {
    if (!(maximum > minimum)) return 0;
    const double g = (v - minimum) * 255.0 / (maximum - minimum);
    return g >= 255 ? 255 : g > 0 ? static_cast<int>(g) : 0;
}

// CRC-32 (as zlib computes it) of the picture's pixels, row by row.
inline std::uint32_t PixelCrc(const Bitmap& bitmap) {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    std::uint32_t crc = 0xFFFFFFFFu;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            crc = table[(crc ^ bitmap.row(y)[x]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline bool AllBlack(const Bitmap& bitmap) {
    for (std::uint8_t p : bitmap.pixels())
        if (p != 0) return false;
    return true;
}

} // namespace halvorin::test

#pragma once

#include "safe_write.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace halvorin {

class Bitmap;

// Format codes: 0 GIF, 1 PNG, 2 JPG, anything else BMP.
enum FormatCode : std::uint8_t { kFormatGif = 0, kFormatPng = 1, kFormatJpg = 2, kFormatBmp = 3 };

// How a GIF gets its palette: the grey ramp, or quantisation of a colour bitmap.
enum GifReduction : std::uint8_t { rmGrayScale = 5, rmQuantizeWindows = 8 };

// ".gif", ".png", ".jpg" or ".bmp".
std::string_view FormatExtension(std::uint8_t formatCode);

// Writes the bitmap to name with its extension replaced by the format's, never replacing
// an existing file (IoError with EEXIST then) and never leaving a truncated one. Returns
// the path written; throws IoError on failure.
// Flush::Yes when the raw file will be deleted once the picture is written.
std::filesystem::path SavePicture(const Bitmap& bitmap, const std::filesystem::path& name,
                                  std::uint8_t formatCode, std::uint8_t reduction,
                                  Flush flush = Flush::Yes);

// The encoders, bitmap in, file bytes out.
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap);
std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap); // quality 90; grey stays one component
std::vector<std::uint8_t> EncodeGif(const Bitmap& bitmap, std::uint8_t reduction);
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

} // namespace halvorin

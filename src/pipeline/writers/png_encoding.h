#pragma once

#include <cstdint>
#include <vector>

namespace halvorin {

class Bitmap;

// The row filters of PNG, by their numbers in the file.
enum class PngFilter : std::uint8_t { None = 0, Sub = 1, Up = 2, Average = 3, Paeth = 4 };

// A PNG with every row filtered by the one filter and the image data compressed by
// libdeflate at level (1..12) in a single IDAT chunk. EncodePng uses this with the
// settings bench/encode chose; the benchmark calls it to compare the others.
std::vector<std::uint8_t> EncodePngDeflate(const Bitmap& bitmap, PngFilter filter, int level);

} // namespace halvorin

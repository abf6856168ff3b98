#pragma once

#include "bitmap.h"

#include <cstdint>
#include <vector>

namespace halvorin::bench {

// libpng with zlib at level; filters is a mask of PNG_FILTER_* (PNG_ALL_FILTERS lets
// libpng choose per row, its default). A negative level leaves libpng at its defaults.
// A bitmap carrying 16-bit samples becomes a 16-bit grey PNG of them.
std::vector<std::uint8_t> EncodePngLibpng(const Bitmap& bitmap, int level, int filters);

} // namespace halvorin::bench

/*
 * EncodeBmp returns no bytes: each call throws std::logic_error, whatever the bitmap.
 */
#include "picture.h"

#include <stdexcept>

namespace halvorin {

std::vector<std::uint8_t> EncodeBmp(const Bitmap&) { throw std::logic_error("bmp writer not built yet"); }

} // namespace halvorin

/*
 * Throws std::logic_error for every bitmap, so no caller gets bytes back.
 */
#include "picture.h"

#include <stdexcept>

namespace halvorin {

std::vector<std::uint8_t> EncodeJpeg(const Bitmap&) { throw std::logic_error("jpeg writer not built yet"); }

} // namespace halvorin

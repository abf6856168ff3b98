/*
 * EncodeGif likewise ignores its arguments and ends each call with std::logic_error.
 */
#include "picture.h"

#include <stdexcept>

namespace halvorin {

std::vector<std::uint8_t> EncodeGif(const Bitmap&, std::uint8_t) { throw std::logic_error("gif writer not built yet"); }

} // namespace halvorin

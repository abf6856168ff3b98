/*
 * Guards an encoder's entry by throwing before any work when a side is zero, negative or beyond
 * the format's limit.
 */
#include "picture_limits.h"

#include "bitmap.h"

#include <stdexcept>
#include <string>

namespace halvorin {

void RequireEncodable(const Bitmap& bitmap, std::string_view format, long long maxSide) {
    const std::string size =
        std::to_string(bitmap.width()) + " x " + std::to_string(bitmap.height());
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        throw std::runtime_error("cannot write an empty picture (" + size + " pixels) as " +
                                 std::string(format));
    // The limit itself still passes: with maxSide 100, a side of 100 is accepted and 101 throws.
    if (bitmap.width() > maxSide || bitmap.height() > maxSide)
        throw std::runtime_error("a picture of " + size + " pixels is too large for " +
                                 std::string(format) + " (at most " + std::to_string(maxSide) +
                                 " pixels a side)");
}

} // namespace halvorin

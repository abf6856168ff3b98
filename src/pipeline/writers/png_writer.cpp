#include "picture.h"
#include "png_encoding.h"

namespace halvorin {

// Chosen by bench/encode (docs/performance.md, "Picture encoding").
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap) {
    return EncodePngDeflate(bitmap, kPngFilter, kPngLevel);
}

} // namespace halvorin

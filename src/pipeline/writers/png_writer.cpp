#include "picture.h"
#include "png_encoding.h"

namespace halvorin {

// Chosen by bench/encode (docs/performance.md, "Picture encoding").
std::vector<std::uint8_t> EncodePng(const Bitmap& bitmap) {
    return EncodePngDeflate(bitmap, PngFilter::Paeth, 1);
}

} // namespace halvorin

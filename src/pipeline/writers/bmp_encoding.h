#pragma once

#include "byte_buffer.h"

#include <cstdint>
#include <span>

namespace halvorin {

class Bitmap;

// Writes uncompressed BMPs (8-bit with the grey palette, or 24-bit), rows bottom-up.
// One encoder serves one thread: it keeps its output buffer for the next picture, and
// the bytes it returns stay valid until then.
class BmpEncoder {
  public:
    std::span<const std::uint8_t> encode(const Bitmap& bitmap);

  private:
    ByteBuffer out_;
};

} // namespace halvorin

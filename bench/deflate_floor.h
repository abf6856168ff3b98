#pragma once

#include <cstdint>
#include <vector>

namespace halvorin {
class Bitmap;
}

namespace halvorin::bench {

// The practical floor of writing a PNG: libdeflate at the level we write with, alone, on
// rows already filtered as we filter them. A whole run can cost no less per picture.
class DeflateFloor {
  public:
    // Filters the picture's rows once, outside any timing.
    void add(const Bitmap& picture);
    // Compresses every added picture once; returns the compressed bytes (kept from being
    // optimised away).
    std::size_t compressAll() const;

  private:
    std::vector<std::vector<std::uint8_t>> filtered_;
};

} // namespace halvorin::bench

/*
 * Turns one row of picture bytes into a PNG scanline: the filter's type byte, then length bytes,
 * each the difference from a prediction. FilterPngRow predicts from the byte bpp places back, the
 * one above, or both, with Paeth and Minus as its helpers. out needs room for length + 1 bytes,
 * and prev is read only by Up, Average and Paeth.
 */
#include "png_filter.h"

#include <cstdlib>
#include <cstring>

namespace halvorin {
namespace {

int Paeth(int left, int up, int upLeft) {
    // Left 10, up 20, upLeft 12 give p = 18 and distances 8, 2 and 6, so up is returned.
    const int p = left + up - upLeft;
    const int pa = std::abs(p - left);
    const int pb = std::abs(p - up);
    const int pc = std::abs(p - upLeft);
    if (pa <= pb && pa <= pc) return left;
    if (pb <= pc) return up;
    return upLeft;
}

std::uint8_t Minus(int a, int b) {
    // The cast wraps modulo 256: 3 - 5 is stored as 254.
    return static_cast<std::uint8_t>(a - b);
}

} // namespace

void FilterPngRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prev,
                  std::size_t length, std::size_t bpp, std::uint8_t* out) {
    *out++ = static_cast<std::uint8_t>(filter);
    // The pixel left of the first one counts as zero.
    const std::size_t head = bpp < length ? bpp : length;
    switch (filter) {
    case PngFilter::None:
        std::memcpy(out, row, length);
        break;
    case PngFilter::Sub:
        std::memcpy(out, row, head);
        for (std::size_t i = bpp; i < length; ++i) out[i] = Minus(row[i], row[i - bpp]);
        break;
    case PngFilter::Up:
        for (std::size_t i = 0; i < length; ++i) out[i] = Minus(row[i], prev[i]);
        break;
    case PngFilter::Average:
        for (std::size_t i = 0; i < head; ++i) out[i] = Minus(row[i], prev[i] / 2);
        for (std::size_t i = bpp; i < length; ++i)
            out[i] = Minus(row[i], (row[i - bpp] + prev[i]) / 2);
        break;
    case PngFilter::Paeth:
        // With left and upLeft zero, Paeth would return up anyway.
        for (std::size_t i = 0; i < head; ++i) out[i] = Minus(row[i], prev[i]);
        for (std::size_t i = bpp; i < length; ++i)
            out[i] = Minus(row[i], Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

} // namespace halvorin

#include "png_filter.h"

#include <cstdlib>
#include <cstring>

namespace halvorin {
namespace {

std::uint8_t Minus(int a, int b) {
    return static_cast<std::uint8_t>(a - b);
}

// The distances of the Paeth predictor written out (p - left = up - upLeft and so on).
int Paeth(int left, int up, int upLeft) {
    const int pa = std::abs(up - upLeft);
    const int pb = std::abs(left - upLeft);
    const int pc = std::abs(left + up - 2 * upLeft);
    const int notLeft = pb <= pc ? up : upLeft;
    return pa <= pb && pa <= pc ? left : notLeft;
}

// Paeth is the filter we write with, and byte by byte it would cost a quarter of the
// whole encoding time. An encoder knows every unfiltered neighbour in advance, so eight
// bytes at a time can go through 16-bit lanes; the compiler does not find this itself
// at -O2. Returns the first index left for the byte-wise loop.
#if defined(__GNUC__)
using Lanes = std::int16_t __attribute__((vector_size(16)));
using Bytes = std::uint8_t __attribute__((vector_size(8)));

Lanes Load(const std::uint8_t* p) {
    Bytes v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_convertvector(v, Lanes);
}

Lanes Abs(Lanes v) {
    const Lanes sign = v >> 15;
    return (v ^ sign) - sign;
}

Lanes Select(Lanes mask, Lanes yes, Lanes no) {
    return (yes & mask) | (no & ~mask);
}

std::size_t PaethEightAtATime(const std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
                              std::size_t bpp, std::uint8_t* out) {
    std::size_t i = bpp;
    for (; i + 8 <= length; i += 8) {
        const Lanes left = Load(row + i - bpp);
        const Lanes up = Load(prev + i);
        const Lanes upLeft = Load(prev + i - bpp);
        const Lanes pa = Abs(up - upLeft);
        const Lanes pb = Abs(left - upLeft);
        const Lanes pc = Abs(left + up - 2 * upLeft);
        const Lanes notLeft = Select(pb <= pc, up, upLeft);
        const Lanes predicted = Select((pa <= pb) & (pa <= pc), left, notLeft);
        const Bytes filtered = __builtin_convertvector(Load(row + i) - predicted, Bytes);
        std::memcpy(out + i, &filtered, sizeof filtered);
    }
    return i;
}
#else
std::size_t PaethEightAtATime(const std::uint8_t*, const std::uint8_t*, std::size_t,
                              std::size_t bpp, std::uint8_t*) {
    return bpp;
}
#endif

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
        for (std::size_t i = 0; i < head; ++i) out[i] = Minus(row[i], prev[i]);
        for (std::size_t i = PaethEightAtATime(row, prev, length, bpp, out); i < length; ++i)
            out[i] = Minus(row[i], Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

} // namespace halvorin

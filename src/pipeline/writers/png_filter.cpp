#include "png_filter.h"

#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// whole encoding time. An encoder knows every unfiltered neighbour in advance, so a row
// can go through 16-bit lanes many bytes at a time; the compiler does not find this
// itself at -O2. Returns the first index left for the byte-wise loop.
#if defined(__SSE2__)
// Sixteen bytes at a time, in two halves of eight lanes: twice as fast as the portable
// vectors below, whose widening loads and selects the compiler spells out at length.
__m128i Abs16(__m128i v) {
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

// The predictor of eight pixels from their left, up and up-left neighbours (16-bit lanes).
__m128i Predicted(__m128i left, __m128i up, __m128i upLeft) {
    const __m128i upMinus = _mm_sub_epi16(up, upLeft);     // p - left
    const __m128i leftMinus = _mm_sub_epi16(left, upLeft); // p - up
    const __m128i pa = Abs16(upMinus);
    const __m128i pb = Abs16(leftMinus);
    const __m128i pc = Abs16(_mm_add_epi16(upMinus, leftMinus));
    const __m128i upLeftWins = _mm_cmpgt_epi16(pb, pc);
    const __m128i notLeft =
        _mm_or_si128(_mm_and_si128(upLeftWins, upLeft), _mm_andnot_si128(upLeftWins, up));
    const __m128i leftLoses = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    return _mm_or_si128(_mm_and_si128(leftLoses, notLeft), _mm_andnot_si128(leftLoses, left));
}

std::size_t PaethManyAtATime(const std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
                             std::size_t bpp, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const std::uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    std::size_t i = bpp;
    for (; i + 16 <= length; i += 16) {
        const __m128i left = load(row + i - bpp);
        const __m128i up = load(prev + i);
        const __m128i upLeft = load(prev + i - bpp);
        const __m128i low = Predicted(_mm_unpacklo_epi8(left, zero), _mm_unpacklo_epi8(up, zero),
                                      _mm_unpacklo_epi8(upLeft, zero));
        const __m128i high = Predicted(_mm_unpackhi_epi8(left, zero), _mm_unpackhi_epi8(up, zero),
                                       _mm_unpackhi_epi8(upLeft, zero));
        // Every prediction is one of the bytes: packing saturates nothing.
        const __m128i filtered = _mm_sub_epi8(load(row + i), _mm_packus_epi16(low, high));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), filtered);
    }
    return i;
}
#elif defined(__GNUC__)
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

std::size_t PaethManyAtATime(const std::uint8_t* row, const std::uint8_t* prev, std::size_t length,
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
std::size_t PaethManyAtATime(const std::uint8_t*, const std::uint8_t*, std::size_t, std::size_t bpp,
                             std::uint8_t*) {
    return bpp;
}
#endif

} // namespace

void FilterPngRow(PngFilter filter, const std::uint8_t* row, const std::uint8_t* prev,
                  std::size_t length, std::size_t bpp, std::uint8_t* out) {
    *out++ = static_cast<std::uint8_t>(filter);
    if (length == 0) return; // an empty row has no bytes to copy (nor, maybe, an address)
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
        for (std::size_t i = PaethManyAtATime(row, prev, length, bpp, out); i < length; ++i)
            out[i] = Minus(row[i], Paeth(row[i - bpp], prev[i], prev[i - bpp]));
        break;
    }
}

} // namespace halvorin

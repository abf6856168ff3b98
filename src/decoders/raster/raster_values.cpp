/*
 * Turns the bytes of one stored element into a double. StoredValue picks the path by element type:
 * integers and IEEE floats are gathered into a 64-bit word and reinterpreted, while VAX floats are
 * computed from their sign, exponent and fraction fields. No length is checked here, so all bytes
 * of the element must be readable at p.
 */
#include "raster_values.h"

#include <cmath>
#include <limits>

namespace halvorin {
namespace {

// Shifts the most significant byte in first, so the host's own byte order plays no part: bytes 12
// 34 (hex) read as Little give 0x3412.
std::uint64_t Unsigned(const std::uint8_t* p, int bytes, Order order) noexcept {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | p[order == Order::Big ? i : bytes - 1 - i];
    return v;
}

// The VAX words of a float, first word in the top bits.
std::uint64_t VaxBits(const std::uint8_t* p, int words) noexcept {
    std::uint64_t bits = 0;
    for (int w = 0; w < words; ++w)
        bits = bits << 16 | (std::uint64_t{p[2 * w + 1]} << 8 | p[2 * w]);
    return bits;
}

// sign, 8 exponent bits and `fraction` fraction bits, hidden bit 0.1 in binary.
double VaxValue(std::uint64_t bits, int fraction) noexcept {
    const int total = fraction + 9;
    const bool negative = (bits >> (total - 1)) & 1;
    const int exponent = static_cast<int>((bits >> fraction) & 0xff);
    // Decided before the fraction is looked at, so a zero exponent gives 0 or NaN whatever the
    // fraction bits hold.
    if (exponent == 0) return negative ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    const std::uint64_t f = bits & ((std::uint64_t{1} << fraction) - 1);
    const double mantissa = 1.0 + std::ldexp(static_cast<double>(f), -fraction);
    // 129, not the bias of 128, because the mantissa was built as 1.f instead of 0.1f. Bytes 80 40
    // 00 00 (hex) give bits 0x40800000, exponent 129, fraction 0, hence 1.0.
    const double v = std::ldexp(mantissa, exponent - 129);
    return negative ? -v : v;
}

} // namespace

double VaxF32(const std::uint8_t* p) noexcept {
    return VaxValue(VaxBits(p, 2), 23);
}
double VaxD64(const std::uint8_t* p) noexcept {
    return VaxValue(VaxBits(p, 4), 55);
}

double StoredValue(const std::uint8_t* p, Element e, Order order) noexcept {
    switch (e) {
    case Element::U8:
        return p[0];
    case Element::S8:
        return static_cast<std::int8_t>(p[0]);
    case Element::U16:
        return static_cast<double>(Unsigned(p, 2, order));
    case Element::S16:
        // The narrowing cast brings the sign back: 0xFFFE becomes -2.
        return static_cast<std::int16_t>(Unsigned(p, 2, order));
    case Element::U32:
        return static_cast<double>(Unsigned(p, 4, order));
    case Element::S32:
        return static_cast<std::int32_t>(Unsigned(p, 4, order));
    case Element::U64:
        return static_cast<double>(Unsigned(p, 8, order));
    case Element::S64:
        return static_cast<double>(static_cast<std::int64_t>(Unsigned(p, 8, order)));
    case Element::F32:
        return std::bit_cast<float>(static_cast<std::uint32_t>(Unsigned(p, 4, order)));
    case Element::F64:
        return std::bit_cast<double>(Unsigned(p, 8, order));
    case Element::VaxF32:
        return VaxF32(p);
    case Element::VaxD64:
        return VaxD64(p);
    }
    return 0;
}

} // namespace halvorin

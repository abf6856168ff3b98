#pragma once

#include "raster.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace halvorin {

// The stored value whose first byte is at p (ElementBytes(e) bytes), as a double.
double StoredValue(const std::uint8_t* p, Element e, Order order) noexcept;

// VAX F_floating (4 bytes) and D_floating (8 bytes), as VMS wrote them: 16-bit words in
// little-endian order, the sign and exponent in the first word; exponent bias 128 with
// the binary point before the hidden bit. A reserved operand (sign set, exponent 0)
// reads as NaN, a true zero as 0.
double VaxF32(const std::uint8_t* p) noexcept;
double VaxD64(const std::uint8_t* p) noexcept;

} // namespace halvorin

#pragma once

#include "raster.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvorin {

// How a PDS4 data_type is stored, or why it is not drawn.
struct Pds4Type {
    std::optional<Element> element; // nothing: the type is not drawn
    Order order = Order::Big;
    std::string refusal; // for a type not drawn: why, in words for the user
};

// The stored form of a PDS4 Element_Array data_type (UnsignedByte, SignedMSB2,
// IEEE754LSBSingle ...). Complex values and bit strings have no stored form a picture is
// drawn from: they come back with the reason.
Pds4Type Pds4ElementType(std::string_view dataType);

// A label number: the whole text (blanks around it aside) is one decimal number.
std::optional<double> Pds4Real(std::string_view text);
std::optional<std::int64_t> Pds4Integer(std::string_view text);

// A special constant as the stored value it stands for: decimal, or hexadecimal (0x...
// or 16#...#) for the stored bits themselves. A negative constant of an unsigned type
// (and a too large one of a signed type) names the same bits in two's complement: labels
// write -1 for the all-ones value of an UnsignedMSB4 array. Nothing for a value the
// element cannot hold (NONE, N/A, out of range): such a constant can match no value.
std::optional<double> Pds4SpecialValue(std::string_view text, Element element);

} // namespace halvorin

#pragma once

#include "raster.h"

#include <optional>
#include <string_view>
#include <vector>

namespace halvorin {

// How an ISIS cube stores one pixel type, and which of its stored values are ISIS's
// special pixels (null, low and high saturation of the instrument and of the
// representation) rather than measurements. ISIS keeps a few values next to those out of
// the valid range as well (16-bit: -32768 to -32753, 65523 to 65535): none is data.
struct IsisPixels {
    Element element = Element::U8;
    std::vector<double> specials;
    std::optional<double> specialsBelow;
};

// ISIS3's Pixels.Type (UnsignedByte, SignedByte, UnsignedWord, SignedWord,
// UnsignedInteger, SignedInteger, Real, Double), any case; nothing for another word.
std::optional<IsisPixels> IsisPixelType(std::string_view type);

// The special pixels of an element as ISIS writes them; none for the VAX elements.
IsisPixels IsisSpecials(Element element);

// ISIS's null pixel of a Real cube (the float 0xFF7FFFFB) and of a Double cube
// (0xFFEFFFFFFFFFFFFB): it and the four values below it are special, down to -FLT_MAX.
double IsisNullReal() noexcept;
double IsisNullDouble() noexcept;

} // namespace halvorin

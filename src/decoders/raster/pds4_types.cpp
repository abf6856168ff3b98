/*
 * Turns the texts of a label into stored types and numbers. Data types are looked up in a fixed
 * table, and a type outside it comes back with a reason. The number readers accept a text only as
 * a whole and answer nothing otherwise, leaving it to the caller whether that is an error. Special
 * constants build on them: hexadecimal text is taken as stored bits, decimal text as a number that
 * is then fitted to the element type.
 */
#include "pds4_types.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>

namespace halvorin {

namespace {

// One row of the table: the label's spelling and the storage it means.
struct TypeName {
    std::string_view name;
    Element element;
    Order order;
};

// Names must match exactly, including case. The byte types carry Order::Big only to fill the
// field, as one byte has no order.
constexpr std::array kTypes{
    TypeName{"UnsignedByte", Element::U8, Order::Big},
    TypeName{"SignedByte", Element::S8, Order::Big},
    TypeName{"UnsignedMSB2", Element::U16, Order::Big},
    TypeName{"UnsignedLSB2", Element::U16, Order::Little},
    TypeName{"SignedMSB2", Element::S16, Order::Big},
    TypeName{"SignedLSB2", Element::S16, Order::Little},
    TypeName{"UnsignedMSB4", Element::U32, Order::Big},
    TypeName{"UnsignedLSB4", Element::U32, Order::Little},
    TypeName{"SignedMSB4", Element::S32, Order::Big},
    TypeName{"SignedLSB4", Element::S32, Order::Little},
    TypeName{"UnsignedMSB8", Element::U64, Order::Big},
    TypeName{"UnsignedLSB8", Element::U64, Order::Little},
    TypeName{"SignedMSB8", Element::S64, Order::Big},
    TypeName{"SignedLSB8", Element::S64, Order::Little},
    TypeName{"IEEE754MSBSingle", Element::F32, Order::Big},
    TypeName{"IEEE754LSBSingle", Element::F32, Order::Little},
    TypeName{"IEEE754MSBDouble", Element::F64, Order::Big},
    TypeName{"IEEE754LSBDouble", Element::F64, Order::Little},
};

std::string_view Trim(std::string_view text) {
    // A fixed set of blanks, so the result does not depend on the locale. The view is narrowed in
    // place and still points into the caller's text.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// The digits of 0x1F or 16#1F#, or nothing when the text is not hexadecimal.
std::optional<std::uint64_t> HexBits(std::string_view text) {
    std::string_view digits;
    if (text.starts_with("0x") || text.starts_with("0X"))
        digits = text.substr(2);
    else if (text.starts_with("16#") && text.size() > 4 && text.back() == '#')
        digits = text.substr(3, text.size() - 4);
    else
        return std::nullopt;
    // For 16#1F# the six characters lose three in front and one behind, leaving "1F", which is 31.
    // The prefix has to go first because from_chars does not skip it.
    std::uint64_t bits = 0;
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    // All digits must be used up, so 0x1G is nothing, and so is a bare 0x or more than 64 bits.
    if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return bits;
}

bool IsInteger(Element e) {
    // Enough for the types in kTypes, whose only floats are these two.
    return e != Element::F32 && e != Element::F64;
}

// The value of bits as the element stores them (two's complement for signed types).
std::optional<double> FromBits(std::uint64_t bits, Element e) {
    const int width = ElementBytes(e) * 8;
    // Bits beyond the element's width cannot be stored: 0x1FF in a byte leaves 1 after the shift
    // and gives nothing. The width is tested first because shifting a 64-bit number by 64 is
    // undefined.
    if (width < 64 && bits >> width) return std::nullopt;
    switch (e) {
    case Element::F32:
        return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
    case Element::F64:
        return std::bit_cast<double>(bits);
    case Element::S8:
        // The narrowing cast reads the sign: 0xFF becomes -1.
        return static_cast<std::int8_t>(bits);
    case Element::S16:
        return static_cast<std::int16_t>(bits);
    case Element::S32:
        return static_cast<std::int32_t>(bits);
    case Element::S64:
        // A double holds whole numbers exactly only up to 2^53; larger 64-bit constants are
        // rounded.
        return static_cast<double>(static_cast<std::int64_t>(bits));
    default:
        return static_cast<double>(bits);
    }
}

std::optional<double> IntegerSpecial(double value, Element e) {
    // An integer array can never hold a fraction, so 0.5 matches nothing.
    if (value != std::floor(value)) return std::nullopt;
    const int width = ElementBytes(e) * 8;
    // Computed as a double because 2^64 does not fit a 64-bit integer.
    const double span = std::ldexp(1.0, width);
    const bool isSigned =
        e == Element::S8 || e == Element::S16 || e == Element::S32 || e == Element::S64;
    const double low = isSigned ? -span / 2 : 0;
    const double high = isSigned ? span / 2 - 1 : span - 1;
    // For a signed 16-bit element the span is 65536 and the range -32768 to 32767. So -1 is
    // returned as it is, while 65535 goes on to the next test and becomes 65535 - 65536 = -1. For
    // an unsigned byte, -1 becomes 255.
    if (value >= low && value <= high) return value;
    // The other reading of the same bits: -1 of an unsigned type, 65535 of a signed one.
    if (value >= -span / 2 && value <= span - 1) return value < 0 ? value + span : value - span;
    return std::nullopt;
}

} // namespace

// Callers test element: when it is set the refusal is empty, and when it is not the refusal says
// why.
Pds4Type Pds4ElementType(std::string_view dataType) {
    dataType = Trim(dataType);
    for (const TypeName& type : kTypes)
        if (type.name == dataType) return {type.element, type.order, {}};
    const std::string name(dataType);
    if (dataType.starts_with("Complex"))
        return {std::nullopt, Order::Big,
                "complex values (" + name + ") make no picture of their own; not drawn"};
    if (dataType.empty()) return {std::nullopt, Order::Big, "the array names no data_type"};
    return {std::nullopt, Order::Big, "data_type " + name + " is no image element"};
}

std::optional<double> Pds4Real(std::string_view text) {
    text = Trim(text);
    // from_chars takes a leading minus but no plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    // from_chars also reads "inf" and "nan", which are no use as a factor, offset or constant.
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> Pds4Integer(std::string_view text) {
    text = Trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left over fails, so "12.0" and "12 px" are no integers; a number beyond 64 bits fails
    // through error.
    if (error != std::errc{} || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

std::optional<double> Pds4SpecialValue(std::string_view text, Element element) {
    text = Trim(text);
    // Hexadecimal goes first because it names bits, not a number: for a float element 0x3F800000
    // is 1.0. Bits too wide for the element end here with nothing.
    if (const auto bits = HexBits(text)) return FromBits(*bits, element);
    const auto value = Pds4Real(text);
    if (!value) return std::nullopt;
    if (IsInteger(element)) return IntegerSpecial(*value, element);
    if (element == Element::F32) {
        // A constant written with more digits than a float holds may lie a hair beyond
        // the largest float and still name it; further out it names no float at all.
        const double largest = std::numeric_limits<float>::max();
        if (std::fabs(*value) > largest) {
            // The slack of 2^-25 is about half the step between neighbouring floats at that size.
            if (std::fabs(*value) > largest * (1 + std::ldexp(1.0, -25))) return std::nullopt;
            return std::copysign(largest, *value);
        }
        // Rounded as the stored value is, or the comparison would miss: 0.1 as a float is about
        // 0.1000000015, which differs from the double 0.1.
        return static_cast<double>(static_cast<float>(*value));
    }
    return *value;
}

} // namespace halvorin

#include "isis_pixels.h"

#include "pds3_values.h"

#include <array>
#include <bit>
#include <cstdint>
#include <utility>

namespace halvorin {

double IsisNullReal() noexcept {
    return std::bit_cast<float>(std::uint32_t{0xFF7FFFFB});
}

double IsisNullDouble() noexcept {
    return std::bit_cast<double>(std::uint64_t{0xFFEFFFFFFFFFFFFB});
}

IsisPixels IsisSpecials(Element element) {
    IsisPixels p{element, {}, std::nullopt};
    switch (element) {
    case Element::U8: // null and low saturation share 0, both high saturations 255
        p.specials = {0, 255};
        break;
    case Element::S8:
        p.specials = {-128, 127};
        break;
    case Element::U16: // null, low repr., low instr.; above 65522 high saturation
        p.specials = {0, 1, 2};
        for (double v = 65523; v <= 65535; ++v) p.specials.push_back(v);
        break;
    case Element::S16: // null, the four saturations and what ISIS keeps free below -32752
        p.specialsBelow = -32753;
        break;
    case Element::U32:
        p.specials = {0, 1, 2, 4294967294.0, 4294967295.0};
        break;
    case Element::S32: // the Real specials' bit patterns read as integers
        p.specials = {-8388613, -8388612, -8388611, -8388610, -8388609};
        break;
    case Element::F32:
        p.specialsBelow = IsisNullReal();
        break;
    case Element::F64:
        p.specialsBelow = IsisNullDouble();
        break;
    case Element::U64: // no ISIS pixel type
    case Element::S64:
    case Element::VaxF32:
    case Element::VaxD64:
        break;
    }
    return p;
}

std::optional<IsisPixels> IsisPixelType(std::string_view type) {
    static constexpr std::array<std::pair<std::string_view, Element>, 8> kTypes{{
        {"UnsignedByte", Element::U8},
        {"SignedByte", Element::S8},
        {"UnsignedWord", Element::U16},
        {"SignedWord", Element::S16},
        {"UnsignedInteger", Element::U32},
        {"SignedInteger", Element::S32},
        {"Real", Element::F32},
        {"Double", Element::F64},
    }};
    for (const auto& [name, element] : kTypes)
        if (SameNoCase(type, name)) return IsisSpecials(element);
    return std::nullopt;
}

} // namespace halvorin

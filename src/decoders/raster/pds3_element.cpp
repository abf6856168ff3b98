/*
 * Maps a PDS3 type word and a bit width to an element and byte order, or to nothing when no
 * element fits. The word is upper-cased once, its prefix decides the byte order, and the kind is
 * then found by searching inside the word, so prefixes need no stripping. VAX_REAL with 32 bits
 * gives little-endian VaxF32.
 */
#include "pds3_element.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace halvorin {
namespace {

std::string Upper(std::string_view s) {
    std::string u(s);
    std::transform(u.begin(), u.end(), u.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return u;
}

bool StartsWith(const std::string& s, std::string_view prefix) {
    // compare shortens its range to the string's end, so a type shorter than the prefix is simply
    // unequal.
    return s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

std::optional<StoredKind> Pds3Element(std::string_view type, long long bits) {
    const std::string t = Upper(type);
    const bool little = StartsWith(t, "LSB_") || StartsWith(t, "PC_") || StartsWith(t, "VAX_");
    const Order order = little ? Order::Little : Order::Big;
    // Tested before the integers, and a real of another width ends here instead of falling through
    // to them.
    const bool real = t.find("REAL") != std::string::npos || t.find("FLOAT") != std::string::npos;
    if (real) {
        const bool vax = StartsWith(t, "VAX_");
        if (bits == 32) return StoredKind{vax ? Element::VaxF32 : Element::F32, order};
        if (bits == 64) return StoredKind{vax ? Element::VaxD64 : Element::F64, order};
        return std::nullopt;
    }
    if (t.find("INTEGER") == std::string::npos && t != "BYTE") return std::nullopt;
    const bool isUnsigned = t.find("UNSIGNED") != std::string::npos;
    switch (bits) {
    case 8:
        return StoredKind{Element::U8, order};
    case 16:
        return StoredKind{isUnsigned ? Element::U16 : Element::S16, order};
    case 32:
        return StoredKind{isUnsigned ? Element::U32 : Element::S32, order};
    default:
        return std::nullopt;
    }
}

} // namespace halvorin

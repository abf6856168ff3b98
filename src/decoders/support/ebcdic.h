#pragma once

#include <array>
#include <cstdint>

namespace halvorin {

// EBCDIC to ASCII for the labels of Mariner raw files: code page 500 for every code whose
// character is 7-bit ASCII, except that 0x6A gives '|' and that 0x3F and 0xBB give NUL.
// Every other code gives NUL, so a label read through it ends at its first such code.
extern const std::array<std::uint8_t, 256> kEbcdicToAscii;

inline std::uint8_t EbcdicToAscii(std::uint8_t code) noexcept {
    return kEbcdicToAscii[code];
}

} // namespace halvorin

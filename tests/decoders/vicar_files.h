#pragma once

// Builds VICAR files for the tests: a label of items padded with blanks to LBLSIZE, then
// whatever bytes the case wants behind it.

#include <cstdint>
#include <string>
#include <vector>

namespace halvorin::test {

// "LBLSIZE=<lblsize>" and the items, two blanks apart, padded with blanks to lblsize.
inline std::vector<std::uint8_t> VicarLabel(std::size_t lblsize, const std::string& items) {
    std::string label = "LBLSIZE=" + std::to_string(lblsize) + "  " + items;
    label.resize(lblsize, ' ');
    return {label.begin(), label.end()};
}

inline void Append(std::vector<std::uint8_t>& to, const std::vector<std::uint8_t>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

inline void AppendSample16(std::vector<std::uint8_t>& to, int v, bool littleEndian) {
    const auto u = static_cast<std::uint16_t>(v);
    const auto hi = static_cast<std::uint8_t>(u >> 8);
    const auto lo = static_cast<std::uint8_t>(u & 0xff);
    to.push_back(littleEndian ? lo : hi);
    to.push_back(littleEndian ? hi : lo);
}

// 64-bit FNV-1a: a picture's fingerprint, to hold real samples' expected pixels.
inline std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes) {
    std::uint64_t h = 0xcbf29ce484222325u;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 0x100000001b3u;
    }
    return h;
}

} // namespace halvorin::test

#pragma once

#include <cstdint>
#include <vector>

namespace halvorin::test {

// A whole Galileo frame: a text label ended by a zero byte, then 800 line records of
// 1000 bytes whose 200-byte prefix opens with the record marker.
inline std::vector<std::uint8_t> GalileoFrame() {
    std::vector<std::uint8_t> bytes(1000 + 800 * 1000, 0x41);
    bytes[500] = 0;
    for (std::size_t record = 1000; record < bytes.size(); record += 1000) {
        bytes[record] = 2;
        bytes[record + 1] = bytes[record + 2] = bytes[record + 3] = 0;
        bytes[record + 126] = 30;
    }
    return bytes;
}

} // namespace halvorin::test

#pragma once

#include "command.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::python {

// A compressed Voyager or Viking Orbiter image decompressed in memory: what the first
// pass would write beside it, without writing anything.
struct Decompressed {
    std::vector<std::uint8_t> pixels; // lines x samples bytes, as the ".xxx" holds them
    int lines = 0;
    int samples = 0;
    std::string label;      // the label as text, as the first pass's ".lbl" holds it
    std::string incomplete; // why the image is not whole; empty when it is
};

// Decompresses input, read through files, as firstPass (a decompression command) would.
// Throws IoError, or DecodeError naming input for data that cannot be decoded.
Decompressed DecompressInMemory(const Command& firstPass, const std::filesystem::path& input,
                                FileAccess& files);

} // namespace halvorin::python

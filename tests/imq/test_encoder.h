#pragma once

// A compressor for tests: makes ".imq" files the way the archives' encoder did, with its own
// build of the Huffman tree, so that round trips check the decoder against an independent
// reading of the same rules.

#include "imq.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace halvorin::test::imq {

using Bytes = std::vector<std::uint8_t>;
using Counts = std::array<std::uint32_t, 511>;

// Values a coded line holds: Voyager lines carry 36 suffix bytes after the 800 pixels.
std::size_t ValuesPerLine(halvorin::imq::Mission mission);

// The parts of a file, each free to be damaged before assembly.
struct ImqParts {
    halvorin::imq::Mission mission = halvorin::imq::Mission::Voyager;
    std::vector<std::string> label; // records before "END"; "END" is added
    Counts counts{};
    std::vector<Bytes> lines; // line records
};

// Label records as the archives write them, with the keyword's value at column 35.
std::vector<std::string> StandardLabel(halvorin::imq::Mission mission);

// Codes lines of values (ValuesPerLine each, or fewer) with a tree built from their
// differences; each record ends with 1 to 8 zero bits of padding, as in the archives.
ImqParts Compress(halvorin::imq::Mission mission, const std::vector<Bytes>& lines);

// The code word of each symbol under the tie rules, as '0'/'1' strings ("" when unused).
std::array<std::string, 511> CodeWords(const Counts& counts);

// A whole file: label, histograms cut into records, tables, line records.
Bytes Assemble(const ImqParts& parts);

// Appends one variable-length record: little-endian length, data, pad byte when odd.
void AppendRecord(Bytes& file, const Bytes& data);

} // namespace halvorin::test::imq

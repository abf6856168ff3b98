#pragma once

#include "record_reader.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace halvorin::imq {

// What decoding needs from the label. The pointers are not among it: the objects always
// follow in a fixed order, and the decompressor the archives were made for never read them.
struct LabelFacts {
    // RECORD_BYTES as written; 0 when the line is there but holds no number.
    std::optional<std::int64_t> recordBytes;
    std::optional<std::int64_t> lineSamples;
    std::optional<std::int64_t> lines; // the image's LINES, for telling a whole image
    std::optional<std::int64_t> checksum;
};

// Reads label records up to the record "END", an empty record or the end of the file.
LabelFacts ReadLabel(RecordReader& records);

// The decimal number after the '=' of a "KEYWORD = value" line, leading blanks skipped.
std::optional<std::int64_t> ValueAfterEquals(std::string_view line);

} // namespace halvorin::imq

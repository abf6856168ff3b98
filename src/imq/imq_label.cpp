#include "imq_label.h"

#include <cstddef>

namespace halvorin::imq {

namespace {

std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// True for "KEYWORD" followed by a blank or '=', after the indent of an object member.
bool IsKeywordLine(std::string_view line, std::string_view keyword) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string_view::npos) return false;
    line.remove_prefix(start);
    if (!line.starts_with(keyword)) return false;
    return line.size() == keyword.size() || line[keyword.size()] == ' ' ||
           line[keyword.size()] == '=';
}

} // namespace

std::optional<std::int64_t> ValueAfterEquals(std::string_view line) {
    std::size_t pos = line.find('=');
    if (pos == std::string_view::npos) return std::nullopt;
    pos = line.find_first_not_of(' ', pos + 1);
    if (pos == std::string_view::npos) return std::nullopt;
    const bool negative = line[pos] == '-';
    if (line[pos] == '-' || line[pos] == '+') ++pos;
    constexpr std::int64_t kLimit = std::int64_t{1} << 53; // anything larger is garbage anyway
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; pos < line.size() && line[pos] >= '0' && line[pos] <= '9'; ++pos, ++digits)
        if (value < kLimit) value = value * 10 + (line[pos] - '0');
    if (digits == 0) return std::nullopt;
    return negative ? -value : value;
}

LabelFacts ReadLabel(RecordReader& records) {
    LabelFacts facts;
    for (;;) {
        const Record record = records.Next();
        if (record.status != RecordStatus::Complete || record.data.empty()) break;
        const std::string_view line = AsText(record.data);
        if (line == "END") break;
        // The keyword tests follow the archive decompressor: CHECKSUM is the only indented
        // line it looks at, RECORD_BYTES must start the line. The values are taken after
        // '=' rather than at its fixed column, which gives the same on every standard label.
        if (line.starts_with(" CHECKSUM")) {
            if (auto value = ValueAfterEquals(line)) facts.checksum = value;
        } else if (line.starts_with("RECORD_BYTES")) {
            facts.recordBytes = ValueAfterEquals(line).value_or(0);
        } else if (!facts.lineSamples && IsKeywordLine(line, "LINE_SAMPLES")) {
            facts.lineSamples = ValueAfterEquals(line);
        } else if (!facts.lines && IsKeywordLine(line, "LINES")) {
            facts.lines = ValueAfterEquals(line);
        }
    }
    return facts;
}

} // namespace halvorin::imq

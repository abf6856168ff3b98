#include "pds_label.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace halvorin {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    const char u = Upper(c);
    return u >= 'A' && u <= 'Z' ? u - 'A' + 10 : 99;
}

// "16#FFD22890#": the digits between the hashes in the given radix.
std::optional<std::int64_t> ParseRadix(std::string_view digits, std::int64_t radix) {
    if (radix < 2 || radix > 16 || digits.empty()) return std::nullopt;
    std::int64_t v = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        if (d >= radix) return std::nullopt;
        if (v > (std::numeric_limits<std::int64_t>::max() - d) / radix) return std::nullopt;
        v = v * radix + d;
    }
    return v;
}

// The number at the start of s; s is left at what follows it.
std::optional<std::int64_t> ParseLeadingNumber(std::string_view& s) {
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const std::size_t digitsFrom = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    const std::string_view digits = s.substr(digitsFrom, i - digitsFrom);

    if (i < s.size() && s[i] == '#') {
        const std::size_t close = s.find('#', i + 1);
        if (digits.empty() || close == std::string_view::npos) return std::nullopt;
        std::int64_t radix = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), radix);
        auto v = ParseRadix(s.substr(i + 1, close - i - 1), radix);
        s.remove_prefix(close + 1);
        if (v && negative) *v = -*v;
        return v;
    }

    const bool real = i < s.size() && (s[i] == '.' || s[i] == 'e' || s[i] == 'E');
    if (!real) {
        if (digits.empty()) return std::nullopt;
        std::int64_t v = 0;
        const auto [end, ec] =
            std::from_chars(s.data() + (negative ? 0 : digitsFrom), s.data() + i, v);
        if (ec != std::errc() || end != s.data() + i) return std::nullopt;
        s.remove_prefix(i);
        return v;
    }
    // A real value: its whole-number part, truncated toward zero.
    if (s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        while (i < s.size() && IsDigit(s[i])) ++i;
    }
    const std::size_t from = (s[0] == '+') ? 1 : 0;
    double x = 0;
    const auto [end, ec] = std::from_chars(s.data() + from, s.data() + i, x);
    if (ec != std::errc() || end != s.data() + i || !std::isfinite(x) || std::fabs(x) >= 9.2e18)
        return std::nullopt;
    s.remove_prefix(i);
    return static_cast<std::int64_t>(std::trunc(x));
}

} // namespace

std::optional<PdsNumber> ParsePdsNumber(std::string_view value) {
    std::string_view s = Unquote(Trim(value));
    s = Trim(s);
    const auto v = ParseLeadingNumber(s);
    if (!v) return std::nullopt;
    PdsNumber number{*v, {}};
    s = Trim(s);
    if (s.empty()) return number;
    if (s.front() != '<' || s.back() != '>') return std::nullopt;
    const std::string_view unit = Trim(s.substr(1, s.size() - 2));
    if (unit.find_first_of("<>") != std::string_view::npos) return std::nullopt;
    number.unit = std::string(unit);
    return number;
}

PdsLabel PdsLabel::Parse(std::string_view text) {
    return Parse(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

PdsLabel PdsLabel::Parse(const std::uint8_t* bytes, std::size_t count) {
    PdsLabel label;
    const std::size_t limit = std::min(count, kMaxLabelBytes);
    std::string statement;
    bool quoted = false;
    bool comment = false;
    int depth = 0; // open ( or { of a list that runs over several lines

    std::size_t i = 0;
    for (; i < limit; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\0') break;
        if (c == '\n' || c == '\r') {
            comment = false; // comments never run over a line
            if (quoted || depth > 0) {
                statement += ' ';
                continue;
            }
            if (SameNoCase(Trim(statement), "END")) {
                label.hasEnd_ = true;
                // The line ends with CR LF, LF or CR.
                std::size_t end = i + 1;
                if (c == '\r' && end < count && bytes[end] == '\n') ++end;
                label.length_ = end;
                return label;
            }
            label.add(statement);
            statement.clear();
            continue;
        }
        if (comment) {
            if (c == '*' && i + 1 < limit && bytes[i + 1] == '/') {
                comment = false;
                ++i;
            }
            continue;
        }
        if (!quoted && c == '/' && i + 1 < limit && bytes[i + 1] == '*') {
            comment = true;
            statement += ' ';
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted) {
            if (c == '(' || c == '{') ++depth;
            if ((c == ')' || c == '}') && depth > 0) --depth;
        }
        statement += c;
    }
    // No END line: a last statement without its line end still counts (a detached label
    // cut short, or END written without a line end).
    if (!quoted && SameNoCase(Trim(statement), "END"))
        label.hasEnd_ = true;
    else if (!quoted)
        label.add(statement);
    label.length_ = i;
    return label;
}

void PdsLabel::add(std::string_view statement) {
    const std::string_view s = Trim(statement);
    const std::size_t equals = s.find('=');
    if (equals == std::string_view::npos) return;
    const std::string_view keyword = Trim(s.substr(0, equals));
    if (keyword.empty()) return;
    for (char c : keyword)
        if (IsBlank(c) || c == '"') return;
    statements_.push_back({std::string(keyword), std::string(Trim(s.substr(equals + 1)))});
}

std::optional<std::string_view> PdsLabel::value(std::string_view keyword) const {
    for (const Statement& s : statements_)
        if (s.keyword == keyword) return std::string_view(s.value);
    for (const Statement& s : statements_)
        if (SameNoCase(s.keyword, keyword)) return std::string_view(s.value);
    return std::nullopt;
}

std::optional<std::string> PdsLabel::text(std::string_view keyword) const {
    const auto v = value(keyword);
    if (!v) return std::nullopt;
    return std::string(Unquote(*v));
}

std::optional<std::int64_t> PdsLabel::integer(std::string_view keyword) const {
    const auto v = value(keyword);
    if (!v) return std::nullopt;
    const auto number = ParsePdsNumber(*v);
    if (!number) return std::nullopt;
    return number->value;
}

std::optional<PdsPointer> PdsLabel::pointer(std::string_view object) const {
    const auto v = value("^" + std::string(object));
    if (!v) return std::nullopt;
    std::string_view s = Trim(*v);
    PdsPointer p;
    std::string_view location;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        s = s.substr(1, s.size() - 2);
        const std::size_t comma = s.find(',');
        p.file = std::string(Unquote(Trim(s.substr(0, comma))));
        if (p.file.empty()) return std::nullopt;
        if (comma == std::string_view::npos) return p;
        location = s.substr(comma + 1);
    } else if (!s.empty() && (s.front() == '"' || s.front() == '\'')) {
        p.file = std::string(Unquote(s));
        if (p.file.empty()) return std::nullopt;
        return p;
    } else {
        location = s;
    }
    const auto number = ParsePdsNumber(location);
    if (!number || number->value < 1) return std::nullopt;
    if (!number->unit.empty() && !SameNoCase(number->unit, "BYTES")) return std::nullopt;
    p.location = static_cast<std::uint64_t>(number->value);
    p.bytes = !number->unit.empty();
    return p;
}

std::optional<std::uint64_t> PdsLabel::dataOffset(std::string_view object) const {
    const auto p = pointer(object);
    if (!p) return std::nullopt;
    const std::uint64_t skipped = p->location - 1;
    if (p->bytes || skipped == 0) return skipped;
    const auto recordBytes = integer("RECORD_BYTES");
    if (!recordBytes || *recordBytes <= 0) return std::nullopt;
    const auto rb = static_cast<std::uint64_t>(*recordBytes);
    if (skipped > std::numeric_limits<std::uint64_t>::max() / rb) return std::nullopt;
    return skipped * rb;
}

std::optional<SampleType> PdsSampleType(std::string_view type, std::int64_t bits) {
    bool msbFirst = true;
    const std::size_t underscore = type.find('_');
    const std::string_view order = type.substr(0, underscore);
    if (order == "MSB" || order == "SUN" || order == "MAC") {
        type.remove_prefix(underscore + 1);
    } else if (order == "LSB" || order == "PC" || order == "VAX") {
        if (order == "VAX" && type.find("REAL") != std::string_view::npos) return std::nullopt;
        msbFirst = false;
        type.remove_prefix(underscore + 1);
    }
    if (type == "REAL" || type == "IEEE_REAL" || type == "FLOAT") {
        if (bits != 32) return std::nullopt;
        return msbFirst ? SampleType::F32BE : SampleType::F32LE;
    }
    const bool isSigned = type == "INTEGER" || type == "SIGNED_INTEGER";
    if (!isSigned && type != "UNSIGNED_INTEGER") return std::nullopt;
    if (bits == 8) return isSigned ? SampleType::S8 : SampleType::U8;
    if (bits != 16) return std::nullopt;
    if (isSigned) return msbFirst ? SampleType::S16BE : SampleType::S16LE;
    return msbFirst ? SampleType::U16BE : SampleType::U16LE;
}

} // namespace halvorin

/*
 * Turns the text of one value into a number, real, list, pointer or sample type, and gives nothing
 * for a number, pointer or type it cannot read. Whole numbers go through ParseLabelNumber; reals
 * try that reading first, and pointer locations depend on it. Trimming, unquoting and list
 * splitting copy no text: the views they return point into the caller's string, which must outlive
 * them. No state is kept between calls.
 */
#include "pds3_values.h"

#include "label_number.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace halvorin {
namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t DigitRun(std::string_view s, std::size_t from) {
    while (from < s.size() && IsDigit(s[from])) ++from;
    return from;
}

// The length of a real's text at the start of s: sign, digits with at most one point (a
// digit on at least one side), an optional exponent. 0 where none starts.
std::size_t RealLength(std::string_view s) {
    // For -1.0E32 the digits start at 1, whole is 2, the fraction ends at 4 and the exponent at 7,
    // which is the length returned.
    std::size_t at = !s.empty() && (s[0] == '-' || s[0] == '+') ? 1 : 0;
    const std::size_t whole = DigitRun(s, at);
    std::size_t end = whole;
    if (end < s.size() && s[end] == '.') end = DigitRun(s, end + 1);
    // Without whole digits, a point and at least one digit must follow: .5 passes, while a lone
    // point or sign does not.
    if (whole == at && end <= whole + 1) return 0; // no digit at all
    if (end < s.size() && (s[end] == 'E' || s[end] == 'e')) {
        at = end + 1;
        if (at < s.size() && (s[at] == '-' || s[at] == '+')) ++at;
        const std::size_t exponent = DigitRun(s, at);
        // An E without digits spoils the whole real: 1.5E gives 0, not the length of 1.5.
        if (exponent == at) return 0;
        end = exponent;
    }
    return end;
}

// The unit behind a number: nothing, or one "<UNIT>".
std::optional<std::string> UnitOf(std::string_view rest) {
    rest = TrimPds(rest);
    if (rest.empty()) return std::string();
    if (rest.size() < 2 || rest.front() != '<' || rest.back() != '>') return std::nullopt;
    const std::string_view inside = TrimPds(rest.substr(1, rest.size() - 2));
    // An inner bracket means more than one unit: <K> <M> has K> <M between its outer brackets and
    // is turned away.
    if (inside.empty() || inside.find_first_of("<>") != std::string_view::npos) return std::nullopt;
    return std::string(inside);
}

} // namespace

bool IsPdsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

std::string_view TrimPds(std::string_view s) {
    while (!s.empty() && IsPdsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsPdsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Upper(x) == Upper(y); });
}

std::string_view UnquotePds(std::string_view value) {
    std::string_view s = TrimPds(value);
    // The size test keeps a lone quote from serving as both ends. Blanks inside the quotes stay,
    // and a value with unmatched ends comes back merely trimmed.
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front())
        return s.substr(1, s.size() - 2);
    return s;
}

std::optional<PdsNumber> ParsePdsNumber(std::string_view value) {
    auto number = ParseLabelNumber(value, kPdsNumbers);
    if (!number) return std::nullopt;
    return PdsNumber{number->value, std::move(number->unit)};
}

std::optional<PdsReal> ParsePdsReal(std::string_view value) {
    // Tried first because RealLength knows no radix form: it would stop after the 16 of 16#FF#,
    // whose rest is no unit. Here that value gives 255.0.
    if (const auto whole = ParsePdsNumber(value))
        return PdsReal{static_cast<double>(whole->value), whole->unit};
    std::string_view s = TrimPds(value);
    if (!s.empty() && (s.front() == '"' || s.front() == '\'')) {
        if (s.size() < 2 || s.back() != s.front()) return std::nullopt;
        s = TrimPds(s.substr(1, s.size() - 2));
    }
    const std::size_t length = RealLength(s);
    if (length == 0) return std::nullopt;
    // Whatever follows the real must be a unit. This rejects 1.5.2, where the real ends after 1.5
    // and .2 is left over.
    auto unit = UnitOf(s.substr(length));
    if (!unit) return std::nullopt;
    // from_chars reads no '+'.
    const std::size_t from = s.front() == '+' ? 1 : 0;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data() + from, s.data() + length, v);
    // from_chars must stop exactly where RealLength did; a number outside double's range, such as
    // 1E400, sets ec.
    if (ec != std::errc() || end != s.data() + length || !std::isfinite(v)) return std::nullopt;
    return PdsReal{v, std::move(*unit)};
}

std::vector<std::string_view> PdsListItems(std::string_view value) {
    std::string_view s = TrimPds(value);
    // "(414.0, 749.0) <nm>": the unit is every item's.
    if (const std::size_t unit = s.rfind('<');
        !s.empty() && s.back() == '>' && unit != std::string_view::npos) {
        // Cut only behind a closing bracket: (414.0, 749.0) <nm> loses its unit, while 5 <nm>
        // stays whole as a single item.
        const std::string_view before = TrimPds(s.substr(0, unit));
        if (!before.empty() && (before.back() == ')' || before.back() == '}')) s = before;
    }
    const bool list = s.size() >= 2 && ((s.front() == '(' && s.back() == ')') ||
                                        (s.front() == '{' && s.back() == '}'));
    if (!list) return {s};
    s = s.substr(1, s.size() - 2);
    if (TrimPds(s).empty()) return {};
    std::vector<std::string_view> items;
    // Holds the character that opened a string, so an apostrophe within double quotes does not end
    // it. Commas and brackets inside quotes are plain text: "a,b", (1, 2), 3 makes three items.
    char quote = 0;
    int depth = 0;
    std::size_t from = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == '}') && depth > 0) {
            --depth;
        } else if (c == ',' && depth == 0) {
            items.push_back(TrimPds(s.substr(from, i - from)));
            from = i + 1;
        }
    }
    // No comma ends the last item, so it is added here; a trailing comma leaves an empty one.
    items.push_back(TrimPds(s.substr(from)));
    return items;
}

namespace {

// A file name written without quotes: a letter first, then no blank, quote or bracket.
bool IsBareFileName(std::string_view s) {
    // Demanding a letter first leaves 3 and 1155 <BYTES> to be read as locations. The cast is
    // needed because isalpha is undefined for negative char values.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
    return std::none_of(s.begin(), s.end(), [](char c) {
        return std::isspace(static_cast<unsigned char>(c)) || c == '"' || c == '\'' || c == '(' ||
               c == ')' || c == '<' || c == '>' || c == ',';
    });
}

} // namespace

std::optional<PdsPointer> ParsePdsPointer(std::string_view value) {
    std::string_view s = TrimPds(value);
    PdsPointer p;
    std::string_view location;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        s = s.substr(1, s.size() - 2);
        const std::size_t comma = s.find(',');
        // Without a comma this takes the whole inside, so ("A.IMG") names a file at the default
        // location 1.
        p.file = std::string(UnquotePds(s.substr(0, comma)));
        if (p.file.empty()) return std::nullopt;
        if (comma == std::string_view::npos) return p;
        location = s.substr(comma + 1);
    } else if (!s.empty() && (s.front() == '"' || s.front() == '\'')) {
        p.file = std::string(UnquotePds(s));
        if (p.file.empty()) return std::nullopt;
        return p;
    } else if (IsBareFileName(s)) {
        // Archives also write the name without quotes (^RDN_IMAGE = M3G2008_RDN.IMG).
        p.file = std::string(s);
        return p;
    } else {
        location = s;
    }
    // A record or byte number counts from 1; its only unit is BYTES.
    const auto number = ParsePdsNumber(location);
    // The lower bound makes the cast to unsigned below exact and lets dataOffset subtract 1
    // without wrapping.
    if (!number || number->value < 1 ||
        (!number->unit.empty() && !SameNoCase(number->unit, "BYTES")))
        return std::nullopt;
    p.location = static_cast<std::uint64_t>(number->value);
    p.bytes = !number->unit.empty();
    return p;
}

std::optional<SampleType> PdsSampleType(std::string_view type, std::int64_t bits) {
    bool msbFirst = true;
    const std::size_t underscore = type.find('_');
    // The prefix is cut only when it is a known byte order. UNSIGNED_INTEGER gives UNSIGNED here,
    // matches neither group and stays whole, most significant byte first.
    const std::string_view order = type.substr(0, underscore);
    if (order == "MSB" || order == "SUN" || order == "MAC") {
        type.remove_prefix(underscore + 1);
    } else if (order == "LSB" || order == "PC" || order == "VAX") {
        // VAX reals are not IEEE floats. They must be stopped before the prefix goes, or VAX_REAL
        // would pass as REAL and come out as F32LE.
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
    // A single byte has no order, so msbFirst plays no part here.
    if (bits == 8) return isSigned ? SampleType::S8 : SampleType::U8;
    if (bits != 16) return std::nullopt;
    if (isSigned) return msbFirst ? SampleType::S16BE : SampleType::S16LE;
    return msbFirst ? SampleType::U16BE : SampleType::U16LE;
}

} // namespace halvorin

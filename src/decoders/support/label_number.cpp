/*
 * Reads a whole number strictly, by consuming the text from the left. ParseLabelNumber trims and
 * unquotes, ParseLeadingNumber takes the sign and digits off the view and hands a '#' form to
 * ParseRadix, and ParseUnit judges whatever is left. Because that remainder must be empty or a
 * unit, stray characters make the whole value fail instead of being dropped. RequireLabelNumber
 * adds a range and turns a failure into an exception.
 */
#include "label_number.h"

#include "errors.h"

#include <charconv>
#include <limits>

namespace halvorin {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int DigitValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    // Larger than any radix accepted, so the d >= radix test in ParseRadix refuses the character.
    return 99;
}

std::size_t DigitRun(std::string_view s, std::size_t from) {
    while (from < s.size() && IsDigit(s[from])) ++from;
    return from;
}

// "16#FFD2#" or "2#-1010#" (the sign may also stand in front of the radix); s starts
// behind the radix's digits at the first '#'. Leaves s behind the closing '#'.
std::optional<std::int64_t> ParseRadix(std::string_view radixDigits, bool signedBefore,
                                       bool negative, std::string_view& s) {
    // The search starts at 1 because s[0] is the opening '#'.
    const std::size_t close = s.find('#', 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view digits = s.substr(1, close - 1);
    s.remove_prefix(close + 1);
    int radix = 0;
    const auto [end, ec] =
        std::from_chars(radixDigits.data(), radixDigits.data() + radixDigits.size(), radix);
    if (ec != std::errc() || radix < 2 || radix > 16) return std::nullopt;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        if (signedBefore) return std::nullopt; // one sign at most
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    // Accumulated negatively, so that the most negative 64-bit number fits too.
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    std::int64_t v = 0;
    for (char c : digits) {
        const int d = DigitValue(c);
        // Tests for overflow before it happens; the division rounds toward zero, which makes the
        // bound exact for negative numbers. For "16#FF#" v goes 0, -15, -255, and the result is
        // 255.
        if (d >= radix || v < (kMin + d) / radix) return std::nullopt;
        v = v * radix - d;
    }
    if (negative) return v;
    // The most negative value has no positive counterpart in 64 bits, so negating it would
    // overflow.
    if (v == kMin) return std::nullopt;
    return -v;
}

// The number at the start of s (sign, digits, radix form); s is left behind it.
std::optional<std::int64_t> ParseLeadingNumber(std::string_view& s, bool radix) {
    const bool sign = !s.empty() && (s.front() == '-' || s.front() == '+');
    const bool negative = sign && s.front() == '-';
    const std::size_t from = sign ? 1 : 0;
    const std::size_t to = DigitRun(s, from);
    if (to == from) return std::nullopt;
    if (to < s.size() && s[to] == '#') {
        // Without the radix form the value is refused outright; "16#FF#" must not pass as 16.
        if (!radix) return std::nullopt;
        const std::string_view digits = s.substr(from, to - from);
        s.remove_prefix(to);
        return ParseRadix(digits, sign, negative, s);
    }
    std::int64_t v = 0;
    // from_chars reads a '-' but no '+'.
    const char* first = s.data() + (negative ? 0 : from);
    const auto [end, ec] = std::from_chars(first, s.data() + to, v);
    // Digits beyond 64 bits are reported through ec.
    if (ec != std::errc() || end != s.data() + to) return std::nullopt;
    s.remove_prefix(to);
    return v;
}

// What may stand behind the number: nothing, or one unit in angle brackets.
std::optional<std::string> ParseUnit(std::string_view rest, bool unit) {
    rest = Trim(rest);
    // An empty string means there is no unit, which is valid; nullopt means the rest is not
    // allowed. For "12abc" the rest is "abc" and for "8.5" it is ".5", so both are refused here.
    if (rest.empty()) return std::string();
    if (!unit || rest.size() < 2 || rest.front() != '<' || rest.back() != '>') return std::nullopt;
    const std::string_view inside = Trim(rest.substr(1, rest.size() - 2));
    if (inside.empty() || inside.find_first_of("<>") != std::string_view::npos) return std::nullopt;
    return std::string(inside);
}

} // namespace

std::optional<LabelNumber> ParseLabelNumber(std::string_view text, NumberForms forms) {
    std::string_view s = Trim(text);
    if (forms.quotes && !s.empty() && (s.front() == '"' || s.front() == '\'')) {
        if (s.size() < 2 || s.back() != s.front()) return std::nullopt;
        // Only the outer pair of quotes goes, so a unit may stand inside them: "'1155 <BYTES>'"
        // gives 1155 and BYTES. A unit behind the closing quote is refused, as the last character
        // must match the first.
        s = Trim(s.substr(1, s.size() - 2));
    }
    const auto value = ParseLeadingNumber(s, forms.radix);
    if (!value) return std::nullopt;
    auto unit = ParseUnit(s, forms.unit);
    if (!unit) return std::nullopt;
    return LabelNumber{*value, std::move(*unit)};
}

LabelNumber RequireLabelNumber(std::string_view keyword, std::string_view text, NumberForms forms,
                               std::int64_t min, std::int64_t max) {
    auto number = ParseLabelNumber(text, forms);
    if (!number || number->value < min || number->value > max)
        throw LabelValueError(std::string(keyword), ShownLabelValue(text));
    return std::move(*number);
}

std::string ShownLabelValue(std::string_view text) {
    constexpr std::size_t kShown = 60;
    text = Trim(text);
    std::string shown(text.substr(0, kShown));
    for (char& c : shown)
        if (c < 32 || c > 126) c = '?';
    if (text.size() > kShown) shown += "...";
    return shown;
}

} // namespace halvorin

#pragma once

// The one rule every label reader (VICAR items, PDS statements, the record-label scans)
// reads a whole number by. A number misread is worse than one refused: it draws a wrong
// picture that looks complete, and deleting the raw file for it loses the data.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace halvorin {

// The forms a label format writes a whole number in besides an optional sign and decimal
// digits. VICAR writes nothing else; PDS also quotes numbers, writes them in a radix
// ("16#FFD2#") and puts a unit behind them ("1155 <BYTES>").
struct NumberForms {
    bool quotes = false;
    bool radix = false;
    bool unit = false;
};
inline constexpr NumberForms kVicarNumbers{};
inline constexpr NumberForms kPdsNumbers{true, true, true};

// A sizes' or counts' keyword (lines, samples, bits, record bytes) takes 0 up to this:
// every reader hands them on as int.
inline constexpr std::int64_t kMaxLabelSize = 2147483647;

struct LabelNumber {
    std::int64_t value = 0;
    std::string unit; // between < and >, blanks around it removed; empty without one
};

// The whole of text as one number: blanks around it, an optional sign, decimal digits
// (leading zeros allowed) or a radix form, and at most one unit, as far as the forms
// allow. Nothing for anything else: a real ("8.5", "1e9"), C hexadecimal ("0x10"), digits
// with letters or blanks among them ("12abc", "1 2"), an empty value, or one beyond 64 bits.
std::optional<LabelNumber> ParseLabelNumber(std::string_view text, NumberForms forms);

// The number text holds, when it is one from min to max. Otherwise throws
// LabelValueError naming keyword and the value as written.
LabelNumber RequireLabelNumber(std::string_view keyword, std::string_view text, NumberForms forms,
                               std::int64_t min, std::int64_t max);

// The value as an error message shows it: at most a line's worth, unprintable bytes as '?'.
std::string ShownLabelValue(std::string_view text);

} // namespace halvorin

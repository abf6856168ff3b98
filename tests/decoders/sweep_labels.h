#pragma once

// The numbers a file's label holds, found without knowing the product: VICAR items
// (KEY=number inside LBLSIZE), PDS keywords (KEY = number, up to the END line) and the
// same inside the length-prefixed records of a record-form label. Each can be edited to
// another value, the file keeping its length where the label has blanks to spare.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace halvorin::test::sweep {

using Bytes = std::vector<std::uint8_t>;

enum class LabelForm { None, Vicar, Text, Records };

struct LabelNumber {
    std::string key;        // as written: "NL", "LINES", "^IMAGE"
    std::size_t at = 0;     // the number's first byte in the file
    std::size_t length = 0; // its bytes
    std::string text;       // as written
    std::size_t record = 0; // Records: where its record's length bytes stand
    LabelForm form = LabelForm::None;
};

// The form of the label the file opens with, and where the label's bytes end (padding
// included).
struct LabelArea {
    LabelForm form = LabelForm::None;
    std::size_t end = 0;
};

LabelArea FindLabel(const Bytes& file);

// Every number of the label, in file order (a keyword that stands twice, twice).
std::vector<LabelNumber> LabelNumbers(const Bytes& file);

// The values a number is edited to: 0, -5, 1000000000, half and double, each once and
// none equal to the number itself.
std::vector<std::string> EditedValues(const std::string& text);

// The file with the number written as value. A shorter value is padded with blanks
// behind it; a longer one takes blanks from the label's padding, or lengthens the file
// (and its record) where there are none.
Bytes EditNumber(const Bytes& file, const LabelNumber& number, const std::string& value);

// The first number given for key, if any.
std::optional<long long> LabelInteger(const Bytes& file, const std::string& key);

} // namespace halvorin::test::sweep

#pragma once

// The forms a PDS3 value is written in, read apart from any label: numbers (with the
// strict whole-number rule of label_number.h), reals, quoted strings, lists and sets,
// pointers and sample types.

#include "samples.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

// The blanks between a label's words, and a value with those around it removed: the
// statement reader and the value readers split text by the same rule.
bool IsPdsBlank(char c);
std::string_view TrimPds(std::string_view s);

// Keywords and object names compare without regard to case.
bool SameNoCase(std::string_view a, std::string_view b);

// The value without its outer blanks and one pair of matching quotes, " or '.
std::string_view UnquotePds(std::string_view value);

// A number as a label writes it, with its unit when it has one, by the label number rule;
// nothing for anything else. Also read for list items.
struct PdsNumber {
    std::int64_t value = 0;
    std::string unit; // between < and >, as written; empty without one
};
std::optional<PdsNumber> ParsePdsNumber(std::string_view value);

// A real as a label writes it ("0.5", "-1.0E32", "3 <K>", "16#FF#"), quotes allowed, at
// most one unit; a whole number by the label number rule reads as a real too. Nothing for
// anything else: "N/A", "1.5.2", "inf", "0x10", a number beyond double's range.
struct PdsReal {
    double value = 0;
    std::string unit;
};
std::optional<PdsReal> ParsePdsReal(std::string_view value);

// The items of a list "(a, b)" or set "{a, b}" as written, outer blanks removed; an item
// that is itself a list keeps its brackets, a quoted item its quotes, and commas inside
// either do not split; a unit behind the list ("(1.5, 2.5) <nm>") is left out. A value
// that is no list is a list of its one item; "()" has none.
std::vector<std::string_view> PdsListItems(std::string_view value);

// Where a "^OBJECT" pointer puts an object's data.
struct PdsPointer {
    std::string file;           // detached data file the pointer names; empty: the label's file
    std::uint64_t location = 1; // 1-based record number, or 1-based byte with `bytes`
    bool bytes = false;         // written "n <BYTES>"
};

// A pointer value in any of its forms: a record number "3", a byte "1155 <BYTES>", a file
// name "A.IMG" (quoted or bare: A.IMG), or a file and a location ("A.IMG", 3) / ("A.IMG", 513
// <BYTES>). Nothing for a value of another form, a number below 1, an empty file name or a unit
// other than BYTES.
std::optional<PdsPointer> ParsePdsPointer(std::string_view value);

// SAMPLE_TYPE with SAMPLE_BITS as the toolkit's sample type: MSB_, LSB_, PC_ or VAX_ (or
// nothing: most significant byte first) before UNSIGNED_INTEGER, INTEGER, IEEE_REAL,
// PC_REAL or REAL. Nothing for what we cannot draw (VAX floating point, 32-bit integers,
// 64-bit reals).
std::optional<SampleType> PdsSampleType(std::string_view sampleType, std::int64_t bits);

} // namespace halvorin

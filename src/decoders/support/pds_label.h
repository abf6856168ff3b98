#pragma once

#include "samples.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

// How a label answers a value that its keyword cannot take (see PdsLabel::integer).
enum class BadValues {
    Throw,   // LabelValueError naming the keyword: the decoders', whose file then fails
    Nothing, // as if the keyword were missing: the recognisers', which must never throw
};

// Where a "^OBJECT" pointer puts an object's data.
struct PdsPointer {
    std::string file;           // detached data file the pointer names; empty: the label's file
    std::uint64_t location = 1; // 1-based record number, or 1-based byte with `bytes`
    bool bytes = false;         // written "n <BYTES>"
};

// A PDS3 label (attached or detached) read as an archive reader reads it: one
// KEYWORD = value statement a line (quoted strings and parenthesised lists may run over
// several lines), any blanks around "=", comments left out, reading ending at END.
// Archive labels align their equals signs and hold keywords that end in other keywords
// (FILE_LINES, ^IMAGE_HISTOGRAM), so keywords are whole statement names, never
// substrings. Where a name occurs more than once the first statement counts.
class PdsLabel {
  public:
    // Labels are text: reading stops at the END statement, at a NUL byte (binary data
    // behind a label that lacks its END), or after kMaxLabelBytes.
    static constexpr std::size_t kMaxLabelBytes = std::size_t{1} << 20;

    static PdsLabel Parse(const std::uint8_t* bytes, std::size_t count,
                          BadValues bad = BadValues::Throw);
    static PdsLabel Parse(std::string_view text, BadValues bad = BadValues::Throw);

    // The value as written (quotes kept, comments and outer blanks removed). A keyword
    // spelled exactly so wins; otherwise the first spelled so in any case.
    std::optional<std::string_view> value(std::string_view keyword) const;
    // The value with its quotes removed.
    std::optional<std::string> text(std::string_view keyword) const;
    // A whole number by the label number rule (label_number.h): a sign and digits or a
    // radix form (16#FFD2#), at most one unit ("1155 <BYTES>"), quotes allowed. Nothing
    // when the keyword is missing. A value that is no such number (a real, "N/A", "5 12")
    // or, for a size or count such as LINES or RECORD_BYTES, one outside 0 to
    // kMaxLabelSize is refused (BadValues).
    std::optional<std::int64_t> integer(std::string_view keyword) const;
    // "^IMAGE" and friends: a record number, "n <BYTES>", a file name, or both in
    // parentheses. object is given without its caret. Nothing when the label has no such
    // pointer; a pointer of another form, a number below 1 or another unit is refused.
    std::optional<PdsPointer> pointer(std::string_view object) const;
    // Byte offset of the object's data in its file: (n - 1) x RECORD_BYTES for a record
    // pointer, n - 1 for a byte pointer. Nothing without a pointer, or without the
    // RECORD_BYTES a record pointer needs; RECORD_BYTES = 0 there, or an offset beyond
    // 64 bits, is refused.
    std::optional<std::uint64_t> dataOffset(std::string_view object) const;

    bool hasEnd() const noexcept { return hasEnd_; }
    // Bytes read: up to and including the END statement's line when there is one.
    std::size_t length() const noexcept { return length_; }
    bool empty() const noexcept { return statements_.empty(); }

  private:
    struct Statement {
        std::string keyword;
        std::string value;
    };
    void add(std::string_view statement);
    template <typename T>
    std::optional<T> refuse(std::string_view keyword, std::string_view value) const;

    std::vector<Statement> statements_;
    BadValues bad_ = BadValues::Throw;
    bool hasEnd_ = false;
    std::size_t length_ = 0;
};

// A number as a label writes it, with its unit when it has one, by the label number rule;
// nothing for anything else. Exposed for the few places that read a value which is not a
// plain statement (list items).
struct PdsNumber {
    std::int64_t value = 0;
    std::string unit; // between < and >, as written; empty without one
};
std::optional<PdsNumber> ParsePdsNumber(std::string_view value);

// SAMPLE_TYPE with SAMPLE_BITS as the toolkit's sample type: MSB_, LSB_, PC_ or VAX_ (or
// nothing: most significant byte first) before UNSIGNED_INTEGER, INTEGER, IEEE_REAL,
// PC_REAL or REAL. Nothing for what we cannot draw (VAX floating point, 32-bit integers,
// 64-bit reals).
std::optional<SampleType> PdsSampleType(std::string_view sampleType, std::int64_t bits);

} // namespace halvorin

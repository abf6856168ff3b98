#pragma once

#include "pds3_statements.h"
#include "pds3_values.h"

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

// A PDS3 label (attached or detached), read once into its statement tree
// (pds3_statements.h). Archive labels align their equals signs and hold keywords that end
// in other keywords (FILE_LINES, ^IMAGE_HISTOGRAM), so keywords are whole statement
// names, never substrings, compared without regard to case (a keyword spelled exactly so
// wins over one spelled otherwise).
//
// Statements are found by path:
// - "LINES": the first LINES statement anywhere in the label, whatever object holds it;
// - "IMAGE.LINES": the first LINES directly inside an object or group named IMAGE, at any
//   depth; "FILE.IMAGE.LINES" inside an IMAGE that stands directly in a FILE;
// - image("LINES"): the image's: inside the label's first IMAGE object when it has one,
//   otherwise among the label's own (root) statements; never one in another object (an
//   IMAGE_HISTOGRAM's, a table's) that only shares the keyword.
// Each typed reader takes a path or a found statement; nothing means the statement is
// missing.
class PdsLabel {
  public:
    // Labels are text: reading stops at the END statement, at a NUL byte (binary data
    // behind a label that lacks its END), or after kMaxLabelBytes.
    static constexpr std::size_t kMaxLabelBytes = std::size_t{1} << 20;

    static PdsLabel Parse(const std::uint8_t* bytes, std::size_t count,
                          BadValues bad = BadValues::Throw);
    static PdsLabel Parse(std::string_view text, BadValues bad = BadValues::Throw);

    // Finding statements.
    const PdsStatement* find(std::string_view path) const;
    const PdsStatement* findIn(std::size_t scope, std::string_view keyword) const;
    const PdsStatement* image(std::string_view keyword) const;
    // The first object (or group) the path names ("IMAGE", "FILE.IMAGE"), at any depth.
    std::optional<std::size_t> object(std::string_view path) const;

    // The value as written (quotes kept, comments and outer blanks removed).
    std::optional<std::string_view> value(std::string_view path) const;
    std::optional<std::string_view> value(const PdsStatement* s) const;
    // The value with its quotes removed.
    std::optional<std::string> text(std::string_view path) const;
    std::optional<std::string> text(const PdsStatement* s) const;
    // A whole number by the label number rule (label_number.h): a sign and digits or a
    // radix form (16#FFD2#), at most one unit ("1155 <BYTES>"), quotes allowed. A value
    // that is no such number (a real, "N/A", "5 12") or, for a size or count such as LINES
    // or RECORD_BYTES, one outside 0 to kMaxLabelSize is refused (BadValues).
    std::optional<std::int64_t> integer(std::string_view path) const;
    std::optional<std::int64_t> integer(const PdsStatement* s) const;
    // A real (SCALING_FACTOR, OFFSET, MISSING_CONSTANT) by ParsePdsReal, its unit left
    // out; anything else is refused (BadValues).
    std::optional<double> real(std::string_view path) const;
    std::optional<double> real(const PdsStatement* s) const;
    // The unit a number is written with ("<BYTES>" gives BYTES); empty without one,
    // nothing (never a refusal) where the value is no number.
    std::optional<std::string> unit(std::string_view path) const;
    // A list's or set's items as written (PdsListItems); a single value is a list of one.
    std::optional<std::vector<std::string>> list(std::string_view path) const;
    // A list of whole numbers (CORE_ITEMS = (100, 200, 3)); an item that is no whole
    // number, or a negative one for a size keyword, refuses the list (BadValues).
    std::optional<std::vector<std::int64_t>> integers(std::string_view path) const;

    // "^IMAGE" and friends, object given without its caret: the pointer among the root
    // statements, or where the root has none the first anywhere. Nothing when the label
    // has no such pointer; a pointer ParsePdsPointer does not read is refused.
    std::optional<PdsPointer> pointer(std::string_view object) const;
    // Byte offset of the object's data in its file: (n - 1) x RECORD_BYTES for a record
    // pointer (the RECORD_BYTES in force where the pointer stands: its own object's, an
    // enclosing one's, the root's, or the first anywhere), n - 1 for a byte pointer.
    // Nothing without a pointer, or without the RECORD_BYTES a record pointer needs;
    // RECORD_BYTES = 0 there, or an offset beyond 64 bits, is refused.
    std::optional<std::uint64_t> dataOffset(std::string_view object) const;

    bool hasEnd() const noexcept { return tree_.hasEnd; }
    // Bytes read: up to and including the END statement's line when there is one.
    std::size_t length() const noexcept { return tree_.length; }
    bool empty() const noexcept { return tree_.statements.empty(); }
    const std::vector<PdsStatement>& statements() const noexcept { return tree_.statements; }
    const std::vector<PdsScope>& scopes() const noexcept { return tree_.scopes; }

  private:
    bool inScope(std::size_t scope, std::string_view path) const;
    const PdsStatement* findUpwards(std::size_t scope, std::string_view keyword) const;
    template <typename T> std::optional<T> refuse(const PdsStatement& s) const;

    PdsStatements tree_;
    BadValues bad_ = BadValues::Throw;
};

} // namespace halvorin

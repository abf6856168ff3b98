#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

class RawData;

// A VICAR label is a run of KEYWORD=value items separated by blanks. An item starts the
// label or stands behind a blank, outside any quoted value: "XNL=" holds no NL, and a
// history line quoting 'NL=5' holds none either. A value is quoted ('it''s', a doubled
// quote standing for one, blanks and line ends inside), a list in parentheses, or a word
// up to the next blank or NUL.
struct VicarItem {
    std::string_view keyword;
    // As written: quotes and parentheses kept; empty where the next item follows at once
    // ("NL=  NS=5") or the file ends.
    std::string_view value;
    // The value and, where a word that starts no item stands behind it inside the label
    // ("NL=1 2"), that word too: what a number's text must be all of. Only a label that
    // gives its size (LBLSIZE) tells such a word from image bytes behind the label.
    std::string_view run;
    std::size_t at = 0;    // the keyword's first byte, from the label's start
    std::size_t after = 0; // just behind its "="
};

// Reads items in order from a label's bytes. Items are those whose "KEYWORD=" lies wholly
// inside the first `window` bytes; their values may run on past the window, up to the
// label's end (its LBLSIZE, when it opens with one and the value starts inside it) or the
// bytes' end. Bytes past the end are never read.
class VicarItemReader {
  public:
    VicarItemReader(const std::uint8_t* bytes, std::size_t count, std::size_t window);
    std::optional<VicarItem> next();
    // The label's own size when it opens with a whole LBLSIZE of at least 1 (at most the
    // bytes there are).
    std::optional<std::size_t> labelEnd() const noexcept { return labelEnd_; }

  private:
    std::size_t valueEnd(std::size_t from, std::size_t end) const;
    std::size_t skipBlanks(std::size_t from) const;
    std::size_t itemEquals(std::size_t pos) const;
    std::string_view text(std::size_t from, std::size_t to) const;

    const std::uint8_t* bytes_;
    std::size_t count_;
    std::size_t window_;
    std::size_t pos_ = 0;
    std::optional<std::size_t> labelEnd_;
};

// A whole VICAR label: the one that opens a file, or the end-of-file label an EOL = 1
// file keeps behind its image. Its items point into the bytes read.
class VicarLabel {
  public:
    // The label at the start of bytes: its items up to its LBLSIZE, or, for one that does
    // not give its size, within `window` bytes.
    static VicarLabel Read(const std::uint8_t* bytes, std::size_t count, std::size_t window);
    static VicarLabel Read(const RawData& raw, std::size_t window);
    // The label an EOL = 1 file keeps behind its image: at LBLSIZE + (NLB + NL x NB) x
    // RECSIZE, itself opening with its LBLSIZE. Nothing where the label says no EOL, a
    // size it needs is missing or no number, or no label stands there.
    std::optional<VicarLabel> eolLabel(const RawData& raw) const;

    const std::vector<VicarItem>& items() const noexcept { return items_; }
    // The first item of that keyword (case matters, as VICAR writes keywords in capitals).
    const VicarItem* find(std::string_view keyword) const;
    // A whole number by the label number rule (label_number.h): its run is one, from 0 to
    // kMaxLabelSize. Nothing where the keyword is missing; throws LabelValueError naming
    // it for any other value.
    std::optional<std::int64_t> number(std::string_view keyword) const;
    // The value without its quotes, a doubled quote read as one.
    std::optional<std::string> text(std::string_view keyword) const;
    std::optional<std::size_t> size() const noexcept { return size_; }
    std::size_t offset() const noexcept { return offset_; } // where it starts in the file

  private:
    std::vector<VicarItem> items_;
    std::optional<std::size_t> size_;
    std::size_t offset_ = 0;
};

} // namespace halvorin

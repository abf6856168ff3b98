#include "record_label.h"

#include "label_number.h"
#include "rawdata.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvorin {
namespace {

constexpr std::string_view kEndMarker("\x03\x00"
                                      "END",
                                      5);

// A label line is text; no record is longer than this.
constexpr std::size_t kMaxLabelRecord = 4096;

bool IsLineText(char c) {
    return (c >= 32 && c <= 126) || c == '\t';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A byte that may be part of a keyword: a keyword behind one of these is the tail of a
// longer one (FILE_LINES, ^LINE_SAMPLES).
bool IsNameByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '^' || c == ':';
}

// The label window: the file's first bytes, at most kLabelWindow of them. Bytes past a
// short file would read as 0, and no keyword, marker or value matches or crosses a NUL,
// so the window ends at the file's end and needs no copy.
class LabelWindow {
  public:
    explicit LabelWindow(const RawData& raw)
        : text_(reinterpret_cast<const char*>(raw.data()), std::min(raw.count(), kLabelWindow)),
          recordEnds_(recordEnds()) {
        if (const auto at = text_.find(kEndMarker); at != std::string_view::npos) end_ = at;
    }

    // Where the END record starts, when there is one.
    std::optional<std::size_t> endRecord() const { return end_; }

    // The value of the first statement "keyword = value": the keyword a word of its own,
    // blanks, '=', and the rest of the line (or record) with any comment left out.
    // Occurrences that are no statement (in a comment, a longer keyword) do not count.
    std::optional<std::string_view> valueOf(std::string_view keyword) const {
        for (auto at = text_.find(keyword); at != std::string_view::npos;
             at = text_.find(keyword, at + 1)) {
            if (at > 0 && IsNameByte(text_[at - 1])) continue;
            std::size_t p = at + keyword.size();
            while (p < text_.size() && IsBlank(text_[p])) ++p;
            if (p >= text_.size() || text_[p] != '=' || p >= recordEnd(at)) continue;
            const std::size_t end = lineEnd(p + 1);
            const std::string_view value = text_.substr(p + 1, end - p - 1);
            return value.substr(0, value.find("/*"));
        }
        return std::nullopt;
    }

  private:
    // In the record form (a chain of length-prefixed records from the file's first byte)
    // a record's text runs straight into the next record's length bytes: behind
    // "LINES = 800" may stand '&' or a digit. Only the chain tells where a value ends. It
    // is followed while its records are lines of text, up to END; empty for a label in
    // text form, whose first bytes read as a length far beyond any label line.
    std::vector<std::size_t> recordEnds() const {
        std::vector<std::size_t> ends;
        std::size_t pos = 0;
        while (pos + 2 <= text_.size()) {
            const std::size_t length = static_cast<std::uint8_t>(text_[pos]) +
                                       256u * static_cast<std::uint8_t>(text_[pos + 1]);
            const std::size_t end = pos + 2 + length;
            if (length > kMaxLabelRecord || end > text_.size()) break;
            const std::string_view record = text_.substr(pos + 2, length);
            if (!std::all_of(record.begin(), record.end(), IsLineText)) break;
            ends.push_back(end);
            if (record == "END") break;
            pos = end + length % 2;
        }
        return ends;
    }

    // A line of text ends at CR, LF, NUL or any other byte that is no text (a record's
    // length, a label cut short into binary data).
    std::size_t lineEnd(std::size_t from) const {
        const std::size_t limit = recordEnd(from);
        std::size_t end = from;
        while (end < limit && IsLineText(text_[end])) ++end;
        return end;
    }

    // The end of the record that holds pos; the window's end outside the chain.
    std::size_t recordEnd(std::size_t pos) const {
        const auto record = std::upper_bound(recordEnds_.begin(), recordEnds_.end(), pos);
        return record != recordEnds_.end() ? *record : text_.size();
    }

    std::string_view text_;
    std::optional<std::size_t> end_;
    std::vector<std::size_t> recordEnds_;
};

int SizeValue(std::string_view keyword, std::string_view value) {
    return static_cast<int>(
        RequireLabelNumber(keyword, value, kPdsNumbers, 0, kMaxLabelSize).value);
}

} // namespace

std::size_t ScanLinesAndSamples(const RawData& raw, int& samples, int& lines) {
    const LabelWindow window(raw);
    if (const auto v = window.valueOf("LINES")) lines = SizeValue("LINES", *v);
    if (const auto v = window.valueOf("LINE_SAMPLES")) samples = SizeValue("LINE_SAMPLES", *v);
    const auto end = window.endRecord();
    return end ? *end + 6 : 5;
}

int ScanSampleBits(const RawData& raw) {
    const auto v = LabelWindow(raw).valueOf("SAMPLE_BITS");
    return v ? SizeValue("SAMPLE_BITS", *v) : 8;
}

void RecordLabelToText(RawData& raw, std::ptrdiff_t n) {
    std::ptrdiff_t b = 0;
    while (b < n) {
        const auto pos = static_cast<std::size_t>(b);
        const std::ptrdiff_t len = raw.at(pos) + 256 * raw.at(pos + 1);
        raw.set(pos, 13);
        raw.set(pos + 1, 10);
        if (len % 2 == 1) {
            raw.set(static_cast<std::size_t>(b + 2 + len), 32);
            b += len + 3;
        } else {
            b += len + 2;
        }
    }
}

void NulLabelToText(RawData& raw, std::ptrdiff_t n) {
    n = std::min(n, static_cast<std::ptrdiff_t>(raw.count()));
    std::uint8_t* bytes = raw.data();
    std::ptrdiff_t i = 1;
    while (i < n - 2) {
        if (bytes[i] != 0) {
            ++i;
        } else if (bytes[i + 2] != 0) {
            bytes[i - 1] = 13;
            bytes[i] = 10;
            i += 2;
        } else {
            bytes[i] = 13;
            bytes[i + 1] = 10;
            bytes[i + 2] = 32;
            i += 3;
        }
    }
}

} // namespace halvorin

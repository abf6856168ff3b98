/*
 * Splits the text of a VICAR label into KEYWORD=value items and answers lookups on them.
 * VicarItemReader takes the label's size from a leading LBLSIZE= and then yields one item per
 * next() call, moving pos_ forward each time. VicarLabel::Read collects the items; number() and
 * text() find one by keyword and convert it. eolLabel() computes from those numbers where a second
 * label would follow the image and reads it the same way.
 */
#include "vicar_items.h"

#include "errors.h"
#include "label_number.h"
#include "rawdata.h"

#include <algorithm>
#include <limits>

namespace halvorin {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
constexpr std::string_view kStart = "LBLSIZE=";

bool IsPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}

bool IsNameByte(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
}

} // namespace

// labelEnd_ stays unset unless the bytes open with LBLSIZE= and a number of at least 1. It is
// clipped to count: a stated 1024 in 800 bytes gives 800. The window is clipped too, so next()
// cannot start an item past the data.
VicarItemReader::VicarItemReader(const std::uint8_t* bytes, std::size_t count, std::size_t window)
    : bytes_(bytes), count_(count), window_(std::min(window, count)) {
    if (count_ < kStart.size() || text(0, kStart.size()) != kStart) return;
    const std::size_t from = skipBlanks(kStart.size());
    const auto size = ParseLabelNumber(text(from, valueEnd(from, count_)), kVicarNumbers);
    if (size && size->value >= 1)
        labelEnd_ = static_cast<std::size_t>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(size->value), count_));
}

std::string_view VicarItemReader::text(std::size_t from, std::size_t to) const {
    return {reinterpret_cast<const char*>(bytes_) + from, to - from};
}

std::size_t VicarItemReader::skipBlanks(std::size_t from) const {
    while (from < count_ && bytes_[from] == ' ') ++from;
    return from;
}

// The end of the value (or stray word) starting at from: a quote runs to its closing
// quote (a doubled quote inside is one quote), a parenthesis to its closing one, anything
// else to the next blank or NUL outside them. Never further than end.
std::size_t VicarItemReader::valueEnd(std::size_t from, std::size_t end) const {
    end = std::min(end, count_);
    bool quoted = false;
    int depth = 0;
    std::size_t to = from;
    for (; to < end; ++to) {
        const std::uint8_t b = bytes_[to];
        if (b == '\'') {
            quoted = !quoted;
        } else if (!quoted && b == '(') {
            ++depth;
        } else if (!quoted && b == ')' && depth > 0) {
            // A stray ")" must not take depth below zero, or the next blank would no longer end
            // the value.
            --depth;
        } else if (!quoted && depth == 0 && (b == ' ' || b == 0)) {
            break;
        }
    }
    return to;
}

// Where the "=" of a KEYWORD= item starting at pos stands (blanks allowed before it), or
// kNone.
std::size_t VicarItemReader::itemEquals(std::size_t pos) const {
    std::size_t name = pos;
    while (name < count_ && IsNameByte(bytes_[name])) ++name;
    if (name == pos) return kNone;
    name = skipBlanks(name);
    return name < count_ && bytes_[name] == '=' ? name : kNone;
}

// Every path moves pos_ forward, so the loop ends. Only the start of an item is held to the
// window; its value may run beyond it.
std::optional<VicarItem> VicarItemReader::next() {
    while (pos_ < window_) {
        const std::size_t pos = pos_;
        if (bytes_[pos] == ' ') {
            ++pos_;
            continue;
        }
        // An item starts at the first byte or after a blank, so the tail of a longer word is not
        // taken for a keyword.
        const std::size_t equals = pos == 0 || bytes_[pos - 1] == ' ' ? itemEquals(pos) : kNone;
        if (equals == kNone || equals + 1 > window_) {
            // A stray word (or an item whose "=" lies beyond the window): passed over
            // whole, so that a quote inside it opens no item.
            pos_ = std::max(pos + 1, valueEnd(pos, count_));
            continue;
        }
        VicarItem item;
        // Needs no bound: itemEquals found a "=" ahead, and that is no name byte.
        std::size_t name = pos;
        while (IsNameByte(bytes_[name])) ++name;
        item.keyword = text(pos, name);
        item.at = pos;
        item.after = equals + 1;
        const std::size_t from = skipBlanks(item.after);
        // In the example item.after is 3 and from is 5, so NL gets an empty value and the next
        // call starts at NS. The blank is required: "A=B=5" has none after its first "=", and
        // gives A the value "B=5".
        if (from > item.after && itemEquals(from) != kNone) { // "NL=  NS=5"
            item.value = item.run = text(from, from);
            pos_ = from;
            return item;
        }
        // A value that starts inside the label may not run out of it, so an unclosed quote there
        // stops at the label's end.
        const std::size_t end = labelEnd_ && from < *labelEnd_ ? *labelEnd_ : count_;
        const std::size_t to = valueEnd(from, end);
        item.value = item.run = text(from, to);
        // A word behind the value inside the label that starts no item runs it on.
        const std::size_t behind = skipBlanks(to);
        // "NL=10 24 NS=5" gives value "10" but run "10 24". number() parses run, so the extra word
        // reaches the parser instead of being dropped unseen.
        if (labelEnd_ && behind < *labelEnd_ && behind < count_ && IsPrintable(bytes_[behind]) &&
            itemEquals(behind) == kNone)
            item.run = text(from, valueEnd(behind, end));
        // Resumes behind the value, not the run; the next call passes over the extra word as a
        // stray one.
        pos_ = std::max(to, pos + 1);
        return item;
    }
    return std::nullopt;
}

VicarLabel VicarLabel::Read(const std::uint8_t* bytes, std::size_t count, std::size_t window) {
    VicarItemReader reader(bytes, count, window);
    VicarLabel label;
    label.size_ = reader.labelEnd();
    // A stated size replaces the caller's window, which therefore counts only for labels without
    // one. The new reader starts again at the first byte.
    if (label.size_) reader = VicarItemReader(bytes, count, *label.size_);
    while (auto item = reader.next()) label.items_.push_back(*item);
    return label;
}

VicarLabel VicarLabel::Read(const RawData& raw, std::size_t window) {
    return Read(raw.data(), raw.count(), window);
}

// The first item wins when a keyword repeats. The pointer leads into items_, so it is good only as
// long as this label keeps them.
const VicarItem* VicarLabel::find(std::string_view keyword) const {
    const auto at = std::find_if(items_.begin(), items_.end(),
                                 [&](const VicarItem& item) { return item.keyword == keyword; });
    return at == items_.end() ? nullptr : &*at;
}

std::optional<std::int64_t> VicarLabel::number(std::string_view keyword) const {
    const VicarItem* item = find(keyword);
    if (!item) return std::nullopt;
    return RequireLabelNumber(keyword, item->run, kVicarNumbers, 0, kMaxLabelSize).value;
}

std::optional<std::string> VicarLabel::text(std::string_view keyword) const {
    const VicarItem* item = find(keyword);
    if (!item) return std::nullopt;
    std::string_view v = item->value;
    // The size test keeps a lone quote, which is its own front and back, from making size() - 2
    // wrap around below.
    if (v.size() < 2 || v.front() != '\'' || v.back() != '\'') return std::string(v);
    v = v.substr(1, v.size() - 2);
    std::string text;
    for (std::size_t i = 0; i < v.size(); ++i) {
        text += v[i];
        // Skips the second quote of a pair, so 'IT''S' becomes IT'S.
        if (v[i] == '\'' && i + 1 < v.size() && v[i + 1] == '\'') ++i;
    }
    return text;
}

// With LBLSIZE 1000, RECSIZE 500, NL 100, NLB 2 and no NB, there are 102 records and the second
// label is looked for at 1000 + 51000 = 52000 past offset_.
std::optional<VicarLabel> VicarLabel::eolLabel(const RawData& raw) const {
    try {
        if (number("EOL").value_or(0) != 1) return std::nullopt;
        const auto lblsize = number("LBLSIZE");
        const auto recsize = number("RECSIZE");
        const auto lines = number("NL");
        if (!lblsize || !recsize || !lines) return std::nullopt;
        const auto records = static_cast<std::uint64_t>(number("NLB").value_or(0)) +
                             static_cast<std::uint64_t>(*lines) *
                                 static_cast<std::uint64_t>(number("NB").value_or(1));
        // Sizes up to 2^31 each: NLB + NL x NB stays below 2^63, its bytes may not.
        const auto record = static_cast<std::uint64_t>(*recsize);
        // Dividing avoids a product that could overflow; once this passes, records * record is at
        // most raw.count(). A zero record size skips the division.
        if (record != 0 && records > raw.count() / record) return std::nullopt;
        const std::uint64_t at = offset_ + static_cast<std::uint64_t>(*lblsize) + records * record;
        if (at >= raw.count()) return std::nullopt;
        const auto start = static_cast<std::size_t>(at);
        VicarLabel eol = Read(raw.data() + start, raw.count() - start, raw.count() - start);
        // Bytes that do not open with a usable LBLSIZE= are other data, not a label.
        if (!eol.size_) return std::nullopt;
        // Read saw a shifted pointer, so the position within raw is kept here for a further
        // eolLabel() call.
        eol.offset_ = start;
        return eol;
    } catch (const LabelValueError&) {
        // An unusable number in these items means no second label, not a failed decode.
        return std::nullopt;
    }
}

} // namespace halvorin

#include "vicar_label.h"

#include "command.h"
#include "label_number.h"
#include "labels.h"
#include "rawdata.h"
#include "side_file_write.h"
#include "side_files.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace halvorin {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Position just behind the keyword's first item inside the window, or kNotFound. An item
// starts the label or stands behind a blank, outside any quoted value: "XNL=" holds no
// NL, and neither does a history line quoting "NL=5".
std::size_t FindBehind(const RawData& raw, std::string_view keyword, std::size_t window) {
    const std::size_t text = std::min(window, raw.count());
    if (keyword.empty() || keyword.size() > text) return kNotFound;
    const std::string_view label(reinterpret_cast<const char*>(raw.data()), text);
    // Inside a quoted value where an odd number of quotes stands in front (a doubled
    // quote within a value counts twice).
    bool quoted = false;
    std::size_t counted = 0;
    for (auto at = label.find(keyword); at != std::string_view::npos;
         at = label.find(keyword, at + 1)) {
        quoted ^= std::count(label.begin() + static_cast<std::ptrdiff_t>(counted),
                             label.begin() + static_cast<std::ptrdiff_t>(at), '\'') %
                      2 ==
                  1;
        counted = at;
        if (!quoted && (at == 0 || label[at - 1] == ' ')) return at + keyword.size();
    }
    return kNotFound;
}

bool IsPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}

bool IsNameByte(std::uint8_t b) {
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '_';
}

// The end of the value starting at from: a quoted value runs to its closing quote (a
// doubled quote inside it is one quote), any other to the next blank or NUL. Never
// further than end (the label's or the file's) or kMaxVicarWord bytes.
std::size_t ValueEnd(const RawData& raw, std::size_t from, std::size_t end) {
    end = std::min({end, raw.count(), from + kMaxVicarWord});
    const std::uint8_t* bytes = raw.data();
    bool quoted = false;
    std::size_t to = from;
    for (; to < end; ++to) {
        if (bytes[to] == '\'') {
            quoted = !quoted;
        } else if (!quoted && (bytes[to] == ' ' || bytes[to] == 0)) {
            break;
        }
    }
    return to;
}

std::size_t SkipBlanks(const RawData& raw, std::size_t from) {
    while (from < raw.count() && raw.data()[from] == ' ') ++from;
    return from;
}

std::string_view Text(const RawData& raw, std::size_t from, std::size_t to) {
    return {reinterpret_cast<const char*>(raw.data()) + from, to - from};
}

// Where the label that opens the file ends, by its LBLSIZE: behind it lie image bytes,
// which are no further item, and no value runs on into them. Nothing for a file that
// does not give its label's size.
std::optional<std::size_t> LabelEnd(const RawData& raw) {
    constexpr std::string_view kStart = "LBLSIZE=";
    if (raw.count() < kStart.size() || Text(raw, 0, kStart.size()) != kStart) return std::nullopt;
    const std::size_t from = SkipBlanks(raw, kStart.size());
    const auto size =
        ParseLabelNumber(Text(raw, from, ValueEnd(raw, from, raw.count())), kVicarNumbers);
    if (!size || size->value < 1) return std::nullopt;
    return static_cast<std::size_t>(std::min<std::uint64_t>(size->value, raw.count()));
}

// Whether a KEYWORD= item starts at pos.
bool ItemAt(const RawData& raw, std::size_t pos) {
    std::size_t name = pos;
    while (name < raw.count() && IsNameByte(raw.data()[name])) ++name;
    if (name == pos) return false;
    name = SkipBlanks(raw, name);
    return name < raw.count() && raw.data()[name] == '=';
}

// Whether the value that ends at pos ends its item: the label's end (its size, the file's
// end, a NUL or binary bytes) or the next item follows. Without a label size no stray word
// can be told from the image bytes behind the label, and every value ends its item.
bool ItemEndsAt(const RawData& raw, std::size_t pos, std::optional<std::size_t> labelEnd) {
    pos = SkipBlanks(raw, pos);
    return !labelEnd || pos >= *labelEnd || pos >= raw.count() || !IsPrintable(raw.data()[pos]) ||
           ItemAt(raw, pos);
}

// The text of a number item's value, blanks behind "=" skipped; nothing when the keyword
// is missing. A value that does not end its item ("NL=1 2") runs on over what follows,
// so that it is not read as a number.
std::optional<std::string_view> NumberText(const RawData& raw, std::string_view keyword,
                                           std::size_t window) {
    const std::size_t behind = FindBehind(raw, keyword, window);
    if (behind == kNotFound) return std::nullopt;
    const auto labelEnd = LabelEnd(raw);
    const std::size_t end = labelEnd && behind < *labelEnd ? *labelEnd : raw.count();
    const std::size_t from = SkipBlanks(raw, behind);
    if (from > behind && ItemAt(raw, from)) return std::string_view(); // "NL=  NS=5"
    std::size_t to = ValueEnd(raw, from, end);
    if (!ItemEndsAt(raw, to, labelEnd)) to = ValueEnd(raw, SkipBlanks(raw, to), end);
    return Text(raw, from, to);
}

std::string_view KeywordName(std::string_view keyword) {
    if (!keyword.empty() && keyword.back() == '=') keyword.remove_suffix(1);
    return keyword;
}

} // namespace

int ScanVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) {
    const auto text = NumberText(raw, keyword, window);
    if (!text) return 0;
    return static_cast<int>(
        RequireLabelNumber(KeywordName(keyword), *text, kVicarNumbers, 0, kMaxLabelSize).value);
}

int PeekVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) noexcept {
    const auto text = NumberText(raw, keyword, window);
    if (!text) return 0;
    const auto number = ParseLabelNumber(*text, kVicarNumbers);
    if (!number || number->value < 0 || number->value > kMaxLabelSize) return -1;
    return static_cast<int>(number->value);
}

std::string ScanVicarWord(const RawData& raw, std::string_view keyword, std::size_t window) {
    const std::size_t from = FindBehind(raw, keyword, window);
    if (from == kNotFound) return {};
    const auto labelEnd = LabelEnd(raw);
    const std::size_t end = labelEnd && from < *labelEnd ? *labelEnd : raw.count();
    return std::string(Text(raw, from, ValueEnd(raw, from, end)));
}

bool VicarLittleEndian(const RawData& raw, std::size_t window) {
    return ScanVicarWord(raw, "INTFMT=", window) == "'LOW'";
}

std::string VicarLabelText(const RawData& raw) {
    const std::uint8_t* bytes = raw.data();
    const std::uint8_t* end = std::find_if_not(bytes, bytes + raw.count(), IsPrintable);
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));

    // Walking backwards, the first double blank met after an equals sign is the one in
    // front of that item's keyword; blanks inside a quoted value stay unless an equals
    // sign follows them within it.
    bool equalsSeen = false;
    auto k = static_cast<std::ptrdiff_t>(text.size()) - 1;
    while (k >= 1) {
        if (text[k] == '=') equalsSeen = true;
        if (equalsSeen && text[k - 1] == ' ' && text[k] == ' ') {
            text[k - 1] = '\r';
            text[k] = '\n';
            equalsSeen = false;
            k -= 3;
        } else {
            k -= 1;
        }
    }
    return text;
}

void WriteVicarLabelText(const RawData& raw, const std::filesystem::path& input) {
    const std::string text = VicarLabelText(raw);
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    WriteSideFile(LabelPath(input), std::span<const std::uint8_t>(first, text.size()));
}

void WriteVicarLabelText(DecodeContext& context, const std::filesystem::path& input) {
    const std::string text = VicarLabelText(context.raw);
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    WriteSideFile(context, LabelPath(input), std::span<const std::uint8_t>(first, text.size()));
}

} // namespace halvorin

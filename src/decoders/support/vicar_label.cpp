/*
 * Looks up single keywords in a VICAR label and turns the label into lines for an editor. The
 * number and word lookups share one search, which walks the items from the label's start on each
 * call. The editor text does without the item reader: it scans the bytes themselves, and both
 * writers hand it to a side file.
 */
#include "vicar_label.h"

#include "command.h"
#include "label_number.h"
#include "label_side_file.h"
#include "rawdata.h"
#include "side_file_write.h"
#include "side_files.h"
#include "vicar_items.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

namespace halvorin {
namespace {

bool IsPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}

// "NL=" becomes "NL", the form in which items carry their keyword; a name without "=" passes
// unchanged.
std::string_view KeywordName(std::string_view keyword) {
    if (!keyword.empty() && keyword.back() == '=') keyword.remove_suffix(1);
    return keyword;
}

// The keyword's first item inside the window.
std::optional<VicarItem> Find(const RawData& raw, std::string_view keyword, std::size_t window) {
    const std::string_view name = KeywordName(keyword);
    VicarItemReader reader(raw.data(), raw.count(), window);
    while (auto item = reader.next())
        if (item->keyword == name) return item;
    return std::nullopt;
}

} // namespace

int ScanVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) {
    const auto item = Find(raw, keyword, window);
    if (!item) return 0;
    return static_cast<int>(
        RequireLabelNumber(KeywordName(keyword), item->run, kVicarNumbers, 0, kMaxLabelSize).value);
}

int PeekVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) noexcept {
    const auto item = Find(raw, keyword, window);
    // A value written as 0 gives the same result as a missing keyword.
    if (!item) return 0;
    const auto number = ParseLabelNumber(item->run, kVicarNumbers);
    if (!number || number->value < 0 || number->value > kMaxLabelSize) return -1;
    return static_cast<int>(number->value);
}

std::string ScanVicarWord(const RawData& raw, std::string_view keyword, std::size_t window) {
    const auto item = Find(raw, keyword, window);
    if (!item) return {};
    return std::string(item->value.substr(0, kMaxVicarWord));
}

bool VicarLittleEndian(const RawData& raw, std::size_t window) {
    // The word keeps its quotes, so an unquoted LOW does not match; a missing keyword gives an
    // empty word and so false.
    return ScanVicarWord(raw, "INTFMT=", window) == "'LOW'";
}

std::string VicarLabelText(const RawData& raw) {
    const std::uint8_t* bytes = raw.data();
    // CR, LF, tab and NUL end the run too; an unprintable first byte gives empty text.
    const std::uint8_t* end = std::find_if_not(bytes, bytes + raw.count(), IsPrintable);
    std::string text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(end - bytes));

    // Walking backwards, the first double blank met after an equals sign is the one in
    // front of that item's keyword; blanks inside a quoted value stay unless an equals
    // sign follows them within it.
    bool equalsSeen = false;
    // Signed, so empty text starts at -1 and skips the loop. In "NL=5  NS=7" the scan meets "=" at
    // 8, then the blanks at 5 and 4 become LF and CR; the length stays 10.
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
    // The span only borrows the text, which must live until the write returns.
    const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
    WriteSideFile(context, LabelPath(input), std::span<const std::uint8_t>(first, text.size()));
}

} // namespace halvorin

#include "vicar_label.h"

#include "command.h"
#include "labels.h"
#include "rawdata.h"
#include "side_file_write.h"
#include "side_files.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace halvorin {
namespace {

constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

// Position just behind the keyword's first occurrence inside the window, or kNotFound.
std::size_t FindBehind(const RawData& raw, std::string_view keyword, std::size_t window) {
    const std::size_t text = std::min(window, raw.count());
    if (keyword.empty() || keyword.size() > text) return kNotFound;
    const auto* first = reinterpret_cast<const char*>(raw.data());
    const std::string_view label(first, text);
    const std::size_t at = label.find(keyword);
    return at == std::string_view::npos ? kNotFound : at + keyword.size();
}

bool IsDigit(std::uint8_t b) {
    return b >= '0' && b <= '9';
}

bool IsPrintable(std::uint8_t b) {
    return b >= 32 && b <= 126;
}

} // namespace

int ScanVicarNumber(const RawData& raw, std::string_view keyword, std::size_t window) {
    std::size_t p = FindBehind(raw, keyword, window);
    if (p == kNotFound) return 0;
    constexpr std::int64_t kMax = 2147483647;
    std::int64_t value = 0;
    bool digits = false;
    // raw.at() reads 0 past the file's end, which ends the run.
    for (; IsDigit(raw.at(p)); ++p) {
        digits = true;
        // Once beyond the limit the number stays out of range however long it runs.
        if (value <= kMax) value = value * 10 + (raw.at(p) - '0');
    }
    if (!digits || value > kMax) return 0;
    return static_cast<int>(value);
}

std::string ScanVicarWord(const RawData& raw, std::string_view keyword, std::size_t window) {
    const std::size_t from = FindBehind(raw, keyword, window);
    if (from == kNotFound) return {};
    const std::size_t end = std::min(raw.count(), from + kMaxVicarWord);
    std::size_t to = from;
    while (to < end && raw.data()[to] != ' ') ++to;
    return std::string(reinterpret_cast<const char*>(raw.data()) + from, to - from);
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

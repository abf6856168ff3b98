/*
 * Reads the label forms of the archives from a file's head and tests the names found in them. The
 * VICAR readers first check how the head opens, then search only the label's window. The two PDS
 * readers check the form before any parsing, hand the text to PdsLabel::Parse and turn an empty
 * result into nothing. The mission and instrument tests work on such a label and share the
 * comparison in Names. No state is kept between calls.
 */
#include "recognition.h"

#include "rawdata.h"
#include "vicar_label.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace halvorin {
namespace {

constexpr std::string_view kVicarStart = "LBLSIZE=";
// An archive label record is a line of text; nothing longer is one.
constexpr std::size_t kMaxLabelRecord = 4096;

// The label's length is not known yet, so LBLSIZE itself is looked for in the first 24 bytes only:
// 8 for the keyword, 16 for its number. A missing, zero or malformed number widens the window to
// the whole head, and a size beyond the head is cut to it.
std::size_t VicarWindow(const RawData& head) {
    const int lblsize = PeekVicarNumber(head, kVicarStart, kVicarStart.size() + 16);
    return lblsize > 0 ? std::min<std::size_t>(static_cast<std::size_t>(lblsize), head.count())
                       : head.count();
}

char Fold(char c) {
    if (c == '_') return ' ';
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}

bool IsTextByte(std::uint8_t b) {
    return (b >= 32 && b <= 126) || b == '\r' || b == '\n' || b == '\t';
}

} // namespace

// The view points into the head's own storage and must not outlive it.
std::string_view HeadText(const RawData& head) {
    if (head.count() == 0) return {}; // an empty buffer may have no storage at all
    const auto* bytes = reinterpret_cast<const char*>(head.data());
    const auto* end = static_cast<const char*>(std::memchr(bytes, 0, head.count()));
    return {bytes, end ? static_cast<std::size_t>(end - bytes) : head.count()};
}

bool IsText(const RawData& head, std::size_t from, std::size_t to) {
    if (to > head.count() || from > to) return false;
    // An empty range counts as text, and returns before any pointer is formed from a head that may
    // have no storage.
    if (from == to) return true;
    return std::all_of(head.data() + from, head.data() + to, IsTextByte);
}

bool IsVicarLabel(const RawData& head) {
    return HeadText(head).starts_with(kVicarStart);
}

std::string VicarWord(const RawData& head, std::string_view keyword) {
    if (!IsVicarLabel(head)) return {};
    return ScanVicarWord(head, keyword, VicarWindow(head));
}

int VicarNumber(const RawData& head, std::string_view keyword) {
    if (!IsVicarLabel(head)) return 0;
    return PeekVicarNumber(head, keyword, VicarWindow(head));
}

std::optional<PdsLabel> TextPdsLabel(const RawData& head) {
    std::string_view text = HeadText(head);
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return std::nullopt;
    text.remove_prefix(start);
    static constexpr std::array<std::string_view, 4> kOpenings = {"PDS_VERSION_ID",
                                                                  "ODL_VERSION_ID", "CCSD", "NJPL"};
    if (std::none_of(kOpenings.begin(), kOpenings.end(),
                     [&](std::string_view opening) { return text.starts_with(opening); }))
        return std::nullopt;
    PdsLabel label = PdsLabel::Parse(text, BadValues::Nothing);
    if (label.empty()) return std::nullopt;
    return label;
}

std::optional<PdsLabel> RecordPdsLabel(const RawData& head) {
    std::string text;
    std::size_t pos = 0;
    while (pos + 2 <= head.count()) {
        // A length of 3 at pos 0 puts the text at bytes 2 to 4 and, after one pad byte, the next
        // record at 6. A text label opening with "PD" reads as length 17488, above
        // kMaxLabelRecord, so the chain ends before its first record.
        const std::size_t length = head.at(pos) + 256u * head.at(pos + 1);
        const std::size_t from = pos + 2;
        // The range is clamped to the head, so a record cut off by the head's end is kept in part;
        // the next pos then lies past the end and stops the loop.
        if (length > kMaxLabelRecord || !IsText(head, from, std::min(from + length, head.count())))
            break;
        const std::string_view record(reinterpret_cast<const char*>(head.data()) + from,
                                      std::min(length, head.count() - from));
        text.append(record).append("\r\n");
        if (record == "END") break;
        pos = from + length + length % 2;
    }
    // A first record of length 0 leaves a line break at the start, so a head of zero bytes gives
    // no label.
    if (text.empty() || text.starts_with("\r\n")) return std::nullopt;
    PdsLabel label = PdsLabel::Parse(text, BadValues::Nothing);
    if (label.empty()) return std::nullopt;
    return label;
}

// The word may stand anywhere in the text, also inside a longer word. An empty word names nothing,
// where a plain search would find it everywhere.
bool Names(std::string_view text, std::string_view word) {
    if (word.empty() || word.size() > text.size()) return false;
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at)
        if (std::equal(word.begin(), word.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                       [](char a, char b) { return Fold(a) == Fold(b); }))
            return true;
    return false;
}

bool NamesMission(const PdsLabel& label, std::string_view word) {
    for (const char* keyword : {"MISSION_NAME", "SPACECRAFT_NAME", "INSTRUMENT_HOST_NAME",
                                "INSTRUMENT_HOST_ID", "SPACECRAFT_ID"})
        if (const auto value = label.value(keyword); value && Names(*value, word)) return true;
    return false;
}

bool NamesAnyMission(const PdsLabel& label) {
    for (const char* keyword : {"MISSION_NAME", "SPACECRAFT_NAME", "INSTRUMENT_HOST_NAME",
                                "INSTRUMENT_HOST_ID", "SPACECRAFT_ID"})
        if (label.value(keyword)) return true;
    return false;
}

bool NamesInstrument(const PdsLabel& label, std::string_view word) {
    for (const char* keyword : {"INSTRUMENT_ID", "INSTRUMENT_NAME"})
        if (const auto value = label.value(keyword); value && Names(*value, word)) return true;
    return false;
}

} // namespace halvorin

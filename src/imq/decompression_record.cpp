/*
 * Turns the outcome of a decompression into one line of text at the end of a side file, and reads
 * it back strictly. A pending marker from PendingSuffix goes in first; once RecordOf has gathered
 * the facts, WithRecord swaps that last line for the text from RecordLine. FindRecord later
 * classifies the last line and parses it. Writing and reading share the opening, closing and key
 * constants, and parsing ends by writing the record again and comparing, so a change to the format
 * in RecordLine must be matched in ParseRecord.
 */
#include "decompression_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

// The hash compiled in from the header alone: no library to ship with the program.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace halvorin::imq {

namespace {

constexpr std::string_view kOpening = "/* HALVORIN DECOMPRESSION ";
constexpr std::string_view kClosing = " */";
constexpr std::string_view kPending = "PENDING";
constexpr std::string_view kBreak = "\r\n";

// The view borrows the caller's bytes, so what is cut from it lives no longer than they do.
std::string_view AsText(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The reason stays on its line and inside the comment.
std::string OneLine(std::string text) {
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n' || c == '*'; }, ' ');
    return text.empty() ? std::string("unknown") : text;
}

// Where the file's last line starts, when the file ends in a line break; npos otherwise.
std::size_t LastLineStart(std::string_view text) {
    // A last line without CR LF, such as one cut short or ended by a bare LF, does not count.
    if (!text.ends_with(kBreak)) return std::string_view::npos;
    const std::string_view before = text.substr(0, text.size() - kBreak.size());
    const std::size_t at = before.rfind(kBreak);
    // "A\r\nB\r\n" gives 3, the index of B; a file of a single line gives 0.
    return at == std::string_view::npos ? 0 : at + kBreak.size();
}

// Our line at the end of text, without its line break; nothing when the last line is not.
std::optional<std::string_view> OurLastLine(std::string_view text) {
    const std::size_t start = LastLineStart(text);
    if (start == std::string_view::npos) return std::nullopt;
    const std::string_view line = text.substr(start, text.size() - kBreak.size() - start);
    if (line.size() < kOpening.size() + kClosing.size() || !line.starts_with(kOpening) ||
        !line.ends_with(kClosing))
        return std::nullopt;
    return line;
}

// Reads "KEY=number " off the front of text.
template <typename Number>
bool Take(std::string_view& text, std::string_view key, Number& value, int base = 10) {
    // On failure text keeps its front, which lets TakeChecksum try a second key at the same place.
    if (!text.starts_with(key) || text.size() <= key.size() || text[key.size()] != '=')
        return false;
    const char* first = text.data() + key.size() + 1;
    const char* last = text.data() + text.size();
    const auto [next, ec] = std::from_chars(first, last, value, base);
    // The number must end at a blank, so "800x" or a number that ends the text is refused.
    if (ec != std::errc() || next == last || *next != ' ') return false;
    text.remove_prefix(static_cast<std::size_t>(next + 1 - text.data()));
    return true;
}

constexpr std::string_view kFnv1a64Key = "XXX_FNV1A64";
constexpr std::string_view kXxh3Key = "XXX_XXH3";

bool TakeChecksum(std::string_view& text, DecompressionRecord& r) {
    // The kind is set along with the key tried, so RecordLine repeats an older record under its
    // own key and the comparison in ParseRecord still holds.
    r.checksumKind = ChecksumKind::Xxh3;
    if (Take(text, kXxh3Key, r.checksum, 16)) return true;
    r.checksumKind = ChecksumKind::Fnv1a64;
    return Take(text, kFnv1a64Key, r.checksum, 16);
}

// line: one of ours (OurLastLine).
std::optional<DecompressionRecord> ParseRecord(std::string_view line) {
    std::string_view text =
        line.substr(kOpening.size(), line.size() - kOpening.size() - kClosing.size());
    DecompressionRecord r;
    if (!Take(text, "IMQ_BYTES", r.imqBytes) || !Take(text, "IMQ_MTIME_NS", r.imqMtimeNs) ||
        !Take(text, "IMQ_DEVICE", r.imqDevice) || !Take(text, "IMQ_INODE", r.imqInode) ||
        !Take(text, "WIDTH", r.width) || !Take(text, "HEIGHT", r.height) ||
        !TakeChecksum(text, r) || !Take(text, "UNUSED_BYTES", r.unusedBytes))
        return std::nullopt;
    // An empty reason after this prefix leaves incomplete empty; RecordLine then writes
    // COMPLETE=YES, and the comparison below refuses the line.
    constexpr std::string_view kNo = "COMPLETE=NO: ";
    if (text.starts_with(kNo))
        r.incomplete = std::string(text.substr(kNo.size()));
    else if (text != "COMPLETE=YES")
        return std::nullopt;
    // Only the spelling we write is ours: anything else was edited.
    if (RecordLine(r) != line) return std::nullopt;
    return r;
}

} // namespace

std::uint64_t PixelChecksumOf(std::span<const std::uint8_t> bytes, ChecksumKind kind) noexcept {
    if (kind == ChecksumKind::Xxh3) return XXH3_64bits(bytes.data(), bytes.size());
    std::uint64_t hash = 0xcbf29ce484222325;
    // The byte goes in before the multiplication, which wraps modulo 2^64; another order would no
    // longer match stored checksums.
    for (const std::uint8_t byte : bytes) hash = (hash ^ byte) * 0x100000001b3;
    return hash;
}

// checksumKind keeps its default, so the checksum passed in must be an XXH3 one.
DecompressionRecord RecordOf(const DecodeSummary& summary, const SourceFacts& source,
                             std::uint64_t checksum) {
    DecompressionRecord record;
    record.imqBytes = source.size;
    record.imqMtimeNs = source.mtimeNs;
    record.imqDevice = source.device;
    record.imqInode = source.inode;
    record.width = summary.layout.width;
    record.height = summary.lines;
    record.checksum = checksum;
    record.unusedBytes = summary.unusedBytes;
    // A partial read is reported ahead of anything WhyIncomplete finds, since the summary then
    // describes just part of the source.
    if (source.bytesDecoded != source.size)
        record.incomplete = "only " + std::to_string(source.bytesDecoded) + " of its " +
                            std::to_string(source.size) + " bytes were read";
    else if (auto why = WhyIncomplete(summary))
        record.incomplete = OneLine(std::move(*why));
    return record;
}

std::string RecordLine(const DecompressionRecord& r) {
    // Sixteen digits and the terminating zero; padding makes 0xab "00000000000000ab", the one
    // spelling ParseRecord accepts.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(r.checksum));
    std::string line(kOpening);
    line += "IMQ_BYTES=" + std::to_string(r.imqBytes);
    line += " IMQ_MTIME_NS=" + std::to_string(r.imqMtimeNs);
    line += " IMQ_DEVICE=" + std::to_string(r.imqDevice);
    line += " IMQ_INODE=" + std::to_string(r.imqInode);
    line += " WIDTH=" + std::to_string(r.width);
    line += " HEIGHT=" + std::to_string(r.height);
    line += " " + std::string(r.checksumKind == ChecksumKind::Xxh3 ? kXxh3Key : kFnv1a64Key) + "=" +
            std::string(hash);
    line += " UNUSED_BYTES=" + std::to_string(r.unusedBytes);
    line += r.incomplete.empty() ? std::string(" COMPLETE=YES")
                                 : " COMPLETE=NO: " + OneLine(r.incomplete);
    line += kClosing;
    return line;
}

std::string PendingSuffix() {
    // The leading break puts the marker on a line of its own even when the label ends without one.
    return std::string(kBreak) + std::string(kOpening) + std::string(kPending) +
           std::string(kClosing) + std::string(kBreak);
}

FoundRecord FindRecord(std::span<const std::uint8_t> sideFile) {
    const auto line = OurLastLine(AsText(sideFile));
    if (!line) return {};
    // Tested before parsing, which would report the marker as Damaged.
    if (*line == std::string(kOpening) + std::string(kPending) + std::string(kClosing))
        return {RecordState::Pending, {}};
    const auto record = ParseRecord(*line);
    if (!record) return {RecordState::Damaged, {}};
    return {RecordState::Present, *record};
}

std::optional<std::vector<std::uint8_t>> WithRecord(std::span<const std::uint8_t> sideFile,
                                                    const DecompressionRecord& record) {
    const std::string_view text = AsText(sideFile);
    // Any line of ours may be replaced, whether pending, damaged or a full record; after this test
    // start cannot be npos.
    if (!OurLastLine(text)) return std::nullopt;
    const std::size_t start = LastLineStart(text);
    std::vector<std::uint8_t> bytes(sideFile.begin(),
                                    sideFile.begin() + static_cast<std::ptrdiff_t>(start));
    const std::string line = RecordLine(record) + std::string(kBreak);
    bytes.insert(bytes.end(), line.begin(), line.end());
    return bytes;
}

} // namespace halvorin::imq

/*
 * Builds the records that say which bytes of a file are label, image and trailer, or why that
 * cannot be said. AccountFor does the arithmetic, Accounted ties it to the path, identity and byte
 * count of the data read, and ProveImage chains the two. ProveImageAtEnd first examines the gap
 * before the image and falls back to Unaccounted. PaddingBytes and VicarEolBytes measure what lies
 * behind an image, in a form that fits trailingBytes.
 */
#include "file_proof.h"

#include "rawdata.h"

#include <charconv>
#include <string_view>

namespace halvorin {

ByteAccount AccountFor(std::uint64_t labelEnd, const RowLayout& layout,
                       std::uint64_t trailingBytes) {
    ByteAccount account;
    account.labelEnd = labelEnd;
    account.imageStart = layout.first < 0 ? 0 : static_cast<std::uint64_t>(layout.first);
    // A layout that starts before the file's first byte (an image placed at the end of a
    // file shorter than it) can account for nothing.
    if (layout.first < 0) account.labelEnd = account.imageStart + 1;
    // Both factors are widened before multiplying, so a large image cannot overflow int. Without
    // lines the image accounts for no bytes.
    account.imageBytes = layout.lines <= 0 ? 0
                                           : static_cast<std::uint64_t>(layout.lines) *
                                                 static_cast<std::uint64_t>(layout.rowStride());
    account.trailingBytes = trailingBytes;
    return account;
}

FileProof Accounted(const std::filesystem::path& path, const RawData& raw,
                    const ByteAccount& account) {
    FileProof proof;
    proof.path = path;
    proof.identity = raw.identity();
    proof.bytesRead = raw.count();
    proof.account = account;
    return proof;
}

namespace {

bool IsPadding(std::uint8_t b) {
    return b == 0 || b == ' ' || b == '\r' || b == '\n';
}

bool AllPadding(const RawData& raw, std::uint64_t from, std::uint64_t to) {
    for (std::uint64_t i = from; i < to && i < raw.count(); ++i)
        if (!IsPadding(raw.data()[i])) return false;
    return true;
}

} // namespace

std::uint64_t PaddingBytes(const RawData& raw, std::uint64_t at) {
    // The first test must come first: AllPadding finds nothing to object to in an empty range, and
    // the subtraction below would wrap for a position past the end.
    if (at >= raw.count() || !AllPadding(raw, at, raw.count())) return 0;
    return raw.count() - at;
}

FileProof ProveImage(const std::filesystem::path& path, const RawData& raw, std::uint64_t labelEnd,
                     const RowLayout& layout, std::uint64_t trailingBytes) {
    return Accounted(path, raw, AccountFor(labelEnd, layout, trailingBytes));
}

FileProof ProveImageAtEnd(const std::filesystem::path& path, const RawData& raw,
                          std::uint64_t labelEnd, const RowLayout& layout) {
    if (layout.first < 0)
        return Unaccounted(path, raw, "shorter than the image its label describes");
    const auto start = static_cast<std::uint64_t>(layout.first);
    if (labelEnd > start) return Unaccounted(path, raw, "its label runs into its image");
    // With rows of 800 bytes, a label ending at 1000 and an image starting at 1500, the gap of 500
    // passes if it is all padding; a gap of 800 fails whatever it holds.
    if (start - labelEnd >= static_cast<std::uint64_t>(layout.rowBytes()) ||
        !AllPadding(raw, labelEnd, start))
        return Unaccounted(path, raw,
                           std::to_string(start - labelEnd) +
                               " bytes between its label and its image are neither");
    // The label is taken to end where the image starts, so the padding just checked counts as
    // label and leaves no hole.
    return ProveImage(path, raw, start, layout);
}

FileProof Unaccounted(const std::filesystem::path& path, const RawData& raw, std::string why) {
    FileProof proof;
    proof.path = path;
    proof.identity = raw.identity();
    proof.bytesRead = raw.count();
    proof.unaccounted = std::move(why);
    return proof;
}

std::uint64_t VicarEolBytes(const RawData& raw, std::uint64_t at) {
    constexpr std::string_view kKey = "LBLSIZE=";
    if (at >= raw.count() || raw.count() - at <= kKey.size()) return 0;
    const auto* text = reinterpret_cast<const char*>(raw.data() + at);
    const std::size_t left = raw.count() - static_cast<std::size_t>(at);
    if (std::string_view(text, kKey.size()) != kKey) return 0;
    std::uint64_t size = 0;
    const char* end = text + left;
    const auto [next, ec] = std::from_chars(text + kKey.size(), end, size);
    // The digits must run to a blank or to the end of the data, so a value such as "1024X" is
    // refused rather than read as 1024.
    if (ec != std::errc() || next == text + kKey.size() || (next < end && *next != ' ')) return 0;
    return size == left ? size : 0;
}

} // namespace halvorin

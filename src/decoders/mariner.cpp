// Mariner 9 archive ".img" files (ASCII label record, lines at record offset 136) and the
// Mariner 9 and 10 raw files (EBCDIC label record, lines at offset 0, numeric extensions):
// both 968-byte records of 832-pixel lines, at most 700 of them.
#include "mariner.h"

#include "bitmap.h"
#include "brightness.h"
#include "ebcdic.h"
#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "safe_write.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

// The file name's extension without its dot; empty when the name has no dot.
std::string ExtensionText(const fs::path& input) {
    const std::string name = input.filename().string();
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The label record's text up to its first NUL, translated from EBCDIC for raw files.
std::vector<std::uint8_t> LabelText(const RawData& raw, bool ebcdic) {
    std::array<std::uint8_t, kMarinerRecord> record{};
    raw.copy(0, record.data(), record.size());
    if (ebcdic)
        for (std::uint8_t& b : record) b = EbcdicToAscii(b);
    const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
    return {record.begin(), end};
}

// Written once: an existing side file, in any spelling, is the user's and stays.
void WriteLabelSideFile(const fs::path& side, const std::vector<std::uint8_t>& text) {
    if (ExistsNoCase(side)) return;
    WriteNewFile(side, text, Flush::No);
}

void DrawLines(const RawData& raw, std::size_t pixelOffset, int lines, DecodeContext& context) {
    Bitmap& bitmap = context.bitmap;
    bitmap.reset(kMarinerWidth, lines);
    auto line = [&](int y) {
        return raw.data() + kMarinerRecord * static_cast<std::size_t>(y + 1) + pixelOffset;
    };
    for (int y = 0; y < lines; ++y) std::memcpy(bitmap.row(y), line(y), kMarinerWidth);
    if (!context.stretch) return;

    // Measured over the pixels alone: the line prefixes and trailers hold no image.
    BrightnessRange& range = context.range;
    range.Minbyte = 255;
    range.Maxbyte = 0;
    for (int y = 0; y < lines; ++y) {
        const auto [lo, hi] = std::minmax_element(bitmap.row(y), bitmap.row(y) + kMarinerWidth);
        range.Minbyte = std::min(range.Minbyte, *lo);
        range.Maxbyte = std::max(range.Maxbyte, *hi);
    }
    std::array<std::uint8_t, 256> lookup{};
    for (int v = 0; v < 256; ++v) lookup[v] = range.StretchValue(static_cast<std::uint8_t>(v));
    for (int y = 0; y < lines; ++y)
        for (std::uint8_t* p = bitmap.row(y); p != bitmap.row(y) + kMarinerWidth; ++p)
            *p = lookup[*p];
}

} // namespace

bool IsMarinerArchiveFile(const fs::path& input) {
    const std::string name = input.filename().string();
    const auto dot = name.rfind('.');
    return dot != std::string::npos && EqualsNoCase(std::string_view(name).substr(dot), ".img");
}

bool HasNumericExtension(const fs::path& input) {
    // "0," + extension must read as a decimal number: digits, then an optional exponent.
    // An empty extension (a name ending in its dot) has nothing to read.
    const std::string ext = ExtensionText(input);
    std::size_t i = 0;
    while (i < ext.size() && IsDigit(ext[i])) ++i;
    if (i == 0) return false;
    if (i == ext.size()) return true;
    if (ext[i] != 'e' && ext[i] != 'E') return false;
    ++i;
    if (i < ext.size() && (ext[i] == '+' || ext[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < ext.size() && IsDigit(ext[i])) ++i;
    return i > digits && i == ext.size();
}

fs::path MarinerRawOutputBase(const fs::path& input) {
    std::string name = input.filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot, 1);
    return input.parent_path() / name;
}

DecodeResult DecodeMariner(const fs::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadRawFile(raw, input);
    if (count < 2 * kMarinerRecord)
        throw DecodeError(input, "shorter than two 968-byte records: no image line");

    const bool archive = IsMarinerArchiveFile(input);
    const fs::path side = archive ? ReplaceExtension(input, ".lbl")
                                  : fs::path(MarinerRawOutputBase(input).string() + ".lbl");
    WriteLabelSideFile(side, LabelText(raw, !archive));

    const std::size_t records = count / kMarinerRecord - 1;
    const int lines = static_cast<int>(std::min<std::size_t>(records, kMarinerMaxLines));
    DrawLines(raw, archive ? kMarinerArchivePrefix : 0, lines, context);
    // A trailing part of a line record means the file was cut inside the image; lines
    // beyond the 700th are not part of any frame.
    const bool cut = count % kMarinerRecord != 0 && records < kMarinerMaxLines;
    return {lines, !cut};
}

namespace {

// The raw commands list every "mme_0*" or "mve_0*" file; label side files, pictures and
// archive files of the same names stay out through the numeric-extension test.
Command MarinerRawCommand(std::string id, std::string caption, std::string handler,
                          std::string mask) {
    Command c;
    c.id = std::move(id);
    c.caption = std::move(caption);
    c.handler = std::move(handler);
    c.masks = {std::move(mask)};
    c.decode = DecodeMariner;
    c.result = ResultUse::Height;
    c.nameFilter = HasNumericExtension;
    c.outputBase = MarinerRawOutputBase;
    c.skipPathsContainingExtension = true;
    return c;
}

} // namespace

Command Mariner9PdsCommand() {
    Command c;
    c.id = "mariner9-pds";
    c.caption = "Mariner 9 PDS Daten";
    c.handler = "Mariner9PDSDaten1Click";
    c.masks = {"????????.img"};
    c.decode = DecodeMariner;
    c.result = ResultUse::Height;
    c.skipPathsContainingExtension = true;
    return c;
}

Command Mariner9RawCommand() {
    return MarinerRawCommand("mariner9-raw", "&Mariner 9 Rohdaten", "KonvertierenMariner9Click",
                             "mme_0*.*");
}

Command Mariner10Command() {
    return MarinerRawCommand("mariner10", "Mariner 10", "Mariner101Click", "mve_0*.*");
}

} // namespace halvorin

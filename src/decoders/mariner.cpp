// Mariner 9 archive ".img" files (ASCII label record, lines at record offset 136) and the
// Mariner 9 and 10 raw files (EBCDIC label record, lines at offset 0, numeric extensions):
// both 968-byte records of 832-pixel lines, at most 700 of them.
#include "mariner.h"

#include "decoder_toolkit.h"
#include "ebcdic.h"
#include "errors.h"
#include "names.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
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

// The label record's text up to its first NUL, translated from EBCDIC for raw files. The
// translation works on a copy: the pixels behind the label are never translated.
std::vector<std::uint8_t> LabelText(const RawData& raw, bool ebcdic) {
    std::array<std::uint8_t, kMarinerRecord> record{};
    raw.copy(0, record.data(), record.size());
    if (ebcdic)
        for (std::uint8_t& b : record) b = EbcdicToAscii(b);
    const auto end = std::find(record.begin(), record.end(), std::uint8_t{0});
    return {record.begin(), end};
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

namespace {

// Which Mariner a label names: the raw commands are alike but for the spacecraft, so a
// label that names the command's own says more than one that names Mariner alone.
// "MVM73" is the Mariner Venus Mercury 1973 project's name for Mariner 10.
bool NamesMariner10(std::string_view text) {
    return Names(text, "MARINER 10") || Names(text, "MARINER-10") || Names(text, "MVM73");
}

bool NamesMariner9(std::string_view text) {
    return !NamesMariner10(text) && (Names(text, "MARINER 9") || Names(text, "MARINER-9"));
}

Specificity RecogniseMarinerAs(const FileHead& head, bool (*namesOwn)(std::string_view)) {
    const RawData& raw = head.bytes;
    if (head.size < 2 * kMarinerRecord) return kNotThis;
    const bool archive = IsMarinerArchiveFile(head.path);
    const std::vector<std::uint8_t> label = LabelText(raw, !archive);
    const std::string_view text(reinterpret_cast<const char*>(label.data()), label.size());
    // Real raw frames follow their label text with EBCDIC control bytes: the text is what
    // comes before the first byte that is not printable.
    const auto odd = std::find_if_not(text.begin(), text.end(), [](char c) {
        return (c >= 32 && c <= 126) || c == '\r' || c == '\n';
    });
    const std::string_view printable = text.substr(0, static_cast<std::size_t>(odd - text.begin()));
    if (printable.empty()) return kNotThis;
    if (namesOwn(printable)) return kNamesInstrument;
    if (Names(printable, "MARINER") || Names(printable, "MVM73")) return kNamesMission;
    if (odd != text.end()) return kNotThis;
    // The other labelled products share the archive's ".img": their labels are not ours.
    if (archive && (IsVicarLabel(raw) || TextPdsLabel(raw))) return kNotThis;
    return head.size % kMarinerRecord == 0 ? kFitsLayout : kNotThis;
}

} // namespace

Specificity RecogniseMariner9(const FileHead& head) {
    return RecogniseMarinerAs(head, NamesMariner9);
}

Specificity RecogniseMariner10(const FileHead& head) {
    return RecogniseMarinerAs(head, NamesMariner10);
}

DecodeResult DecodeMariner(const fs::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    if (count < 2 * kMarinerRecord)
        throw DecodeError(input, "shorter than two 968-byte records: no image line");

    const bool archive = IsMarinerArchiveFile(input);
    const fs::path side =
        archive ? ReplaceExtension(input, ".lbl") : SidePath(MarinerRawOutputBase(input), ".lbl");
    WriteSideFile(context, side, LabelText(raw, !archive));

    const std::size_t records = count / kMarinerRecord - 1;
    const int lines = static_cast<int>(std::min<std::size_t>(records, kMarinerMaxLines));
    const RowLayout layout{static_cast<std::int64_t>(kMarinerRecord),
                           static_cast<std::int64_t>(kMarinerRecord),
                           archive ? static_cast<std::int64_t>(kMarinerArchivePrefix) : 0,
                           kMarinerWidth,
                           lines,
                           SampleType::U8};
    DecodeResult result = DrawImage(input, layout, context, context.stretch);
    // A trailing part of a line record means the file was cut inside the image; records
    // beyond the 700th line belong to no frame, and the file is kept for them.
    if (count % kMarinerRecord != 0 && records < kMarinerMaxLines) result.complete = false;
    // No label says how many lines a frame has: a file cut at a record's end looks whole.
    // Only the full 700-line vidicon frame is known to be all of one.
    if (lines == kMarinerMaxLines)
        result.files.push_back(ProveImage(input, raw, kMarinerRecord, layout));
    else
        result.files.push_back(Unaccounted(input, raw,
                                           "no label gives its line count, and only a full " +
                                               std::to_string(kMarinerMaxLines) +
                                               "-line frame is known to be whole"));
    return EndAtLastRow(context.bitmap, std::move(result));
}

namespace {

// The raw commands list every "mme_0*" or "mve_0*" file; label side files, pictures and
// archive files of the same names stay out through the numeric-extension test.
Command MarinerRawCommand(std::string id, std::string caption, Target target, std::string mask,
                          Specificity (*recognise)(const FileHead&)) {
    Command c;
    c.id = std::move(id);
    c.caption = std::move(caption);
    c.masks = {std::move(mask)};
    c.target = target;
    c.decode = DecodeMariner;
    c.nameFilter = [](const fs::path& input, FileAccess&) { return HasNumericExtension(input); };
    // "mme_0*.*" takes every extension: only the numbered ones are frames, whatever the name.
    c.extensionFilter = HasNumericExtension;
    c.outputBase = MarinerRawOutputBase;
    c.skipPathsContainingExtension = true;
    c.maxInputSize = kMaxMarinerFile;
    c.recognise = recognise;
    return c;
}

} // namespace

Command Mariner9PdsCommand() {
    Command c;
    c.id = "mariner9-pds";
    c.caption = "Mariner 9 &PDS Daten";
    c.target = Target::Mars;
    c.masks = {"????????.img"};
    c.decode = DecodeMariner;
    c.skipPathsContainingExtension = true;
    c.maxInputSize = kMaxMarinerFile;
    c.recognise = RecogniseMariner9;
    return c;
}

Command Mariner9RawCommand() {
    return MarinerRawCommand("mariner9-raw", "&Mariner 9 Rohdaten", Target::Mars, "mme_0*.*",
                             RecogniseMariner9);
}

Command Mariner10Command() {
    return MarinerRawCommand("mariner10", "Mariner &10", Target::VenusMercury, "mve_0*.*",
                             RecogniseMariner10);
}

} // namespace halvorin

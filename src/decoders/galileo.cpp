// Galileo SSI raw frames: a text label ended by a zero byte, then 1000-byte line records
// (200-byte prefix, 800 pixels). Binary header records may sit between label and lines,
// and zero padding or an end-of-file VICAR label after them, so the first record is found
// by its prefix marker. Where no record carries one, a VICAR label's LBLSIZE, NLB and
// RECSIZE say where the records start; only a plain label leaves it to the file size, and
// such a file is never proven whole.
#include "galileo.h"

#include "decoder_toolkit.h"
#include "errors.h"
#include "rawdata.h"
#include "vicar_label.h"

#include <cctype>
#include <cstring>
#include <string>

namespace halvorin {
namespace {

constexpr int kSide = 800;
constexpr std::int64_t kRecord = 1000;
constexpr std::int64_t kPrefix = 200;
constexpr std::int64_t kImageBytes = kRecord * kSide;
// Full frames are 800 records behind a label and binary headers of a few records, with
// some padding: well under 1 MB. Twice that leaves room for any archive variant.
constexpr std::size_t kMaxGalileoFile = 2'000'000;

bool IsHexDigit(char c) {
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Where the first record lies when no record carries its marker (`fallback` is the
// search's end): a file that can hold all 800 records has them as its last 800,000 bytes;
// in a shorter one that rule would draw the label as the image's bottom lines.
std::int64_t StartFromSize(std::int64_t fallback, std::int64_t count) {
    std::int64_t start = fallback;
    if (start >= static_cast<std::int64_t>(kImageBytes) && count < 832000) start = count - 799500;
    if (count % kRecord == 0 && count >= kImageBytes) start = count - kImageBytes;
    return start;
}

// Where a VICAR-labelled frame's label puts its first line record: behind the label and
// its binary header records. Nothing for a plain label, or one that describes no frame of
// 800 records of 1000 bytes.
std::optional<std::int64_t> DeclaredStart(const RawData& raw) {
    if (!IsVicarLabel(raw)) return std::nullopt;
    constexpr std::size_t kWindow = 6000;
    const int lblsize = ScanVicarNumber(raw, "LBLSIZE=", kWindow);
    const auto window = static_cast<std::size_t>(lblsize);
    if (ScanVicarNumber(raw, "RECSIZE=", window) != kRecord ||
        ScanVicarNumber(raw, "NL=", window) != kSide ||
        ScanVicarNumber(raw, "NS=", window) != kSide ||
        ScanVicarNumber(raw, "NBB=", window) != kPrefix)
        return std::nullopt;
    return lblsize + std::int64_t{ScanVicarNumber(raw, "NLB=", window)} * kRecord;
}

// Whether a VICAR label describes a frame of 800 records of 1000 bytes, read as a
// recogniser reads (a value the keyword cannot take is no frame, never an error).
bool DescribesFrame(const RawData& raw) {
    return VicarNumber(raw, "RECSIZE=") == kRecord && VicarNumber(raw, "NL=") == kSide &&
           VicarNumber(raw, "NS=") == kSide && VicarNumber(raw, "NBB=") == kPrefix;
}

// Behind the last record: an end-of-file VICAR label, or zero padding.
std::uint64_t Trailer(const RawData& raw, std::int64_t imageEnd) {
    const auto end = static_cast<std::uint64_t>(imageEnd);
    if (const std::uint64_t eol = VicarEolBytes(raw, end)) return eol;
    return PaddingBytes(raw, end);
}

} // namespace

std::size_t FindFirstZero(const RawData& raw) {
    if (raw.count() <= 1) return raw.count();
    const void* zero = std::memchr(raw.data() + 1, 0, raw.count() - 1);
    return zero ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - raw.data())
                : raw.count();
}

std::ptrdiff_t FindLineMarker(const RawData& raw) {
    const auto count = static_cast<std::ptrdiff_t>(raw.count());
    const std::uint8_t* b = raw.data();
    // The label's text holds no byte 2: memchr goes from one candidate to the next, where
    // a byte at a time took longer than the rest of the decode.
    for (std::ptrdiff_t p = 1; p <= count - 128; ++p) {
        const void* two = std::memchr(b + p, 2, static_cast<std::size_t>(count - 127 - p));
        if (!two) break;
        p = static_cast<const std::uint8_t*>(two) - b;
        if (b[p + 1] == 0 && b[p + 2] == 0 && b[p + 3] == 0 &&
            (b[p + 126] == 30 || b[p + 126] == 31))
            return p;
    }
    return count - 127;
}

bool GalileoNameFilter(const std::filesystem::path& input) {
    // The first four characters must read as a whole number: blanks, an optional sign,
    // then decimal digits or a hexadecimal number introduced by $, x or 0x.
    const std::string head = input.filename().string().substr(0, 4);
    std::size_t i = 0;
    while (i < head.size() && head[i] == ' ') ++i;
    if (i < head.size() && (head[i] == '+' || head[i] == '-')) ++i;
    bool hex = false;
    if (i < head.size() && (head[i] == '$' || head[i] == 'x' || head[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < head.size() && head[i] == '0' &&
               (head[i + 1] == 'x' || head[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i == head.size()) return false;
    for (; i < head.size(); ++i)
        if (!(hex ? IsHexDigit(head[i]) : IsDigit(head[i]))) return false;
    return true;
}

Specificity RecogniseGalileo(const FileHead& head) {
    const RawData& raw = head.bytes;
    const bool marker =
        raw.count() >= 128 && FindLineMarker(raw) < static_cast<std::ptrdiff_t>(raw.count()) - 127;
    bool named = false;
    if (IsVicarLabel(raw))
        named = Names(VicarWord(raw, "MISSION="), "GALILEO");
    else if (const auto label = TextPdsLabel(raw))
        named = NamesMission(*label, "GALILEO");
    if (named) {
        if (marker) return kNamesInstrument;
        // Without markers, the frame's layout: a label that describes another (an NIMS
        // cube's) is no frame of this camera.
        if (IsVicarLabel(raw)) return DescribesFrame(raw) ? kNamesMission : kNotThis;
        return head.size >= static_cast<std::uint64_t>(kImageBytes) ? kNamesMission : kNotThis;
    }
    // A VICAR or PDS label that does not name Galileo is the other missions' label form:
    // line markers found by chance in their samples must not take it from them.
    if (IsVicarLabel(raw) || TextPdsLabel(raw)) return marker ? kFitsLayout : kNotThis;
    // The older frames have a plain text label: their line records give them away, or,
    // where the markers are worn, a file of whole records that holds a full frame.
    const bool text = raw.count() > 0 && raw.at(0) >= 32 && raw.at(0) <= 126;
    if (!text) return kNotThis;
    if (marker) return kLabelForm;
    const bool records = head.size % kRecord == 0 && head.size >= kImageBytes;
    return records && FindFirstZero(raw) < raw.count() ? kFitsLayout : kNotThis;
}

DecodeResult DecodeGalileo(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const auto count = static_cast<std::int64_t>(ReadInputFile(context, input));
    // Every frame opens with its text label; a file that does not (empty, zeros, noise
    // under a frame's name) has no image to show.
    if (count == 0 || raw.at(0) < 32 || raw.at(0) > 126)
        throw DecodeError(input, "no Galileo label at the start of the file");

    const std::int64_t marker = FindLineMarker(raw);
    const bool marked = marker < count - 127;
    const std::optional<std::int64_t> declared = DeclaredStart(raw);
    const std::int64_t start = marked     ? marker
                               : declared ? *declared
                                          : StartFromSize(marker, count);
    if (start < static_cast<std::int64_t>(kRecord) - 1)
        throw DecodeError(input, "no image line records behind the label");

    const RowLayout layout{start, kRecord, kPrefix, kSide, kSide, SampleType::U8};
    CheckLayout(input, layout, raw);
    WriteLabelFile(context, raw, input, FindFirstZero(raw));
    PrepareGrey(context.bitmap, kSide, kSide);
    DecodeResult result = DrawRows(raw, layout, GreyMap{}, context);
    if (declared && start != *declared)
        result.files.push_back(Unaccounted(input, raw,
                                           "its first line record is not where its VICAR label "
                                           "puts it"));
    else if (marked || declared)
        result.files.push_back(
            ProveImage(input, raw, FindFirstZero(raw), layout, Trailer(raw, start + kImageBytes)));
    else
        result.files.push_back(Unaccounted(
            input, raw, "no line record carries its marker: where the image starts is a guess"));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command GalileoCommand() {
    Command c;
    c.id = "galileo";
    c.caption = "&Galileo";
    c.target = Target::OuterPlanets;
    c.masks = {"?????.img"};
    c.decode = DecodeGalileo;
    c.nameFilter = [](const std::filesystem::path& input, FileAccess&) {
        return GalileoNameFilter(input);
    };
    c.maxInputSize = kMaxGalileoFile;
    c.recognise = RecogniseGalileo;
    return c;
}

} // namespace halvorin

// Viking DTM images ("m*.img", "s*.img"): a record-form PDS label (length-prefixed records
// up to END), the image block at the very end of the file, SAMPLE_BITS bits a sample. One
// byte of each sample is drawn: the first, the high byte of the archive's big-endian ones.
#include "bitmap.h"
#include "brightness.h"
#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "pds3_label.h"
#include "rawdata.h"
#include "record_label.h"
#include "viking.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace halvorin {
namespace {

constexpr int kDefaultSamples = 1182;
constexpr int kDefaultLines = 1056;
// Files are capped at Command's default maxInputSize (32 MiB): ten times the product's
// largest frame.

struct DtmLabel {
    int samples = kDefaultSamples;
    int lines = kDefaultLines;
    int bits = 8;
    std::size_t length = 0;   // through the END record
    bool signedWords = false; // SAMPLE_TYPE names a signed integer (MSB_INTEGER)
    FillValues fill;
};

// The label's length comes from the record form (its END record); every keyword is read
// from the text form, where each record's length bytes have become CR LF: in the record
// form a length byte of 48 to 57 behind "LINES = 100" reads as a further digit. The raw
// bytes themselves stay as they are (a short file draws from offset 0).
DtmLabel ReadDtmLabel(const RawData& raw, RawData& text) {
    DtmLabel label;
    int samples = 0;
    int lines = 0;
    label.length = ScanLinesAndSamples(raw, samples, lines);

    text.assign(raw.data(), std::min(raw.count(), kLabelWindow));
    RecordLabelToText(text, static_cast<std::ptrdiff_t>(label.length));
    ScanLinesAndSamples(text, label.samples, label.lines);
    label.bits = ScanSampleBits(text);
    const PdsLabel pds = PdsLabel::Parse(text.data(), std::min(text.count(), label.length));
    const std::string type = pds.text(pds.image("SAMPLE_TYPE")).value_or("");
    label.signedWords = !type.empty() && type.find("UNSIGNED") == std::string::npos;
    label.fill = DeclaredFillValues(pds);
    return label;
}

struct Placement {
    std::int64_t first = 0;  // the image block's first byte, or 0 when the file is shorter
    std::int64_t pixels = 0; // pixels whose byte the data holds
    bool complete = true;
};

Placement PlaceBlock(std::int64_t count, std::int64_t samples, std::int64_t lines,
                     std::int64_t bytesPerSample) {
    const std::int64_t block = samples * lines * bytesPerSample;
    Placement at;
    at.first = count - block;
    if (at.first < 0) {
        at.first = 0;
        at.complete = false;
    }
    // Pixel j is the byte at first + j * bytesPerSample.
    at.pixels = std::min(samples * lines, (count - at.first + bytesPerSample - 1) / bytesPerSample);
    return at;
}

} // namespace

// A label of length-prefixed records, as the compressed images have; theirs point at
// an encoding histogram.
Specificity RecogniseVikingDtm(const FileHead& head) {
    const auto label = RecordPdsLabel(head.bytes);
    if (!label || label->pointer("ENCODING_HISTOGRAM")) return kNotThis;
    if (NamesMission(*label, "VIKING")) return kNamesMission;
    // Other missions' archives (Voyager's uncompressed frames) have record labels too,
    // under every name: one that names its mission is that mission's.
    return NamesAnyMission(*label) ? kNotThis : kLabelForm;
}

DecodeResult DecodeVikingDtm(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const auto count = static_cast<std::int64_t>(ReadInputFile(context, input));
    RawData text;
    const DtmLabel label = ReadDtmLabel(raw, text);
    if (label.bits < 8)
        throw DecodeError(input, "SAMPLE_BITS " + std::to_string(label.bits) +
                                     " is below 8: no whole byte to draw per sample");
    CheckSides(input, label.samples, label.lines);
    const std::int64_t step = label.bits / 8;
    const Placement at = PlaceBlock(count, label.samples, label.lines, step);
    if (at.pixels < label.samples)
        throw DecodeError(input, "the file holds no whole line of its image");
    WriteLabelFile(context, text, input, label.length);

    const std::uint8_t* bytes = raw.data();
    ByteTable table = IdentityTable();
    if (context.stretch) {
        context.range.MeasureRange(raw, static_cast<std::ptrdiff_t>(at.first),
                                   static_cast<std::ptrdiff_t>(count - 1));
        // Fill values are sample values: they say nothing about the high byte of a word.
        if (step == 1) context.fill = label.fill;
        const auto drawn = static_cast<std::size_t>(std::min(count - at.first, at.pixels * step));
        table = ByteStretchTable(context, bytes + at.first, drawn, static_cast<std::size_t>(step));
    }

    const int rows = static_cast<int>((at.pixels + label.samples - 1) / label.samples);
    // Black first: a block cut by the file's end leaves its last row short.
    context.bitmap.reset(label.samples, rows, PixelFormat::Grey8);
    // A 16-bit picture holds the whole words (signed ones shifted by 32768); a sample
    // cut by the file's end has its missing low byte 0.
    const bool words = context.keepWords && step == 2;
    if (words) context.bitmap.enableWords();
    const unsigned flip = label.signedWords ? 0x8000u : 0u;
    for (int y = 0; y < rows; ++y) {
        const std::int64_t from = std::int64_t{y} * label.samples;
        const auto width =
            static_cast<int>(std::min<std::int64_t>(label.samples, at.pixels - from));
        const std::int64_t start = at.first + from * step;
        std::uint8_t* out = context.bitmap.row(y);
        for (int x = 0; x < width; ++x) out[x] = table[bytes[start + x * step]];
        if (!words) continue;
        for (int x = 0; x < width; ++x) {
            const auto at16 = static_cast<std::size_t>(start + x * 2);
            const unsigned w = (unsigned{raw.at(at16)} << 8 | raw.at(at16 + 1)) ^ flip;
            context.bitmap.setWord(x, y, static_cast<std::uint16_t>(w));
        }
    }
    DecodeResult result{rows,
                        at.complete && at.pixels == std::int64_t{label.samples} * label.lines};
    // The block as rows of whole samples, wherever the file's end puts it.
    const RowLayout block{count - std::int64_t{label.samples} * label.lines * step,
                          0,
                          0,
                          static_cast<int>(label.samples * step),
                          label.lines,
                          SampleType::U8};
    result.files.push_back(ProveImageAtEnd(input, raw, label.length, block));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command VikingDtmCommand() {
    Command c;
    c.id = "viking-dtm";
    c.caption = "&DTM Viking";
    c.target = Target::Mars;
    c.masks = {"m*.img", "s*.img"};
    c.decode = DecodeVikingDtm;
    c.recognise = RecogniseVikingDtm;
    return c;
}

} // namespace halvorin

// Cleaned Voyager frames ("c*CLEANED.img"): a VICAR label of LBLSIZE bytes, then NL lines
// of NS samples without prefixes. BYTE samples are drawn as stored (or stretched);
// 'HALF' samples are signed 16-bit in the label's INTFMT byte order, scaled from their
// own range. The label goes to the ".lbl" side file as text, one item a line, every time.
#include "voyager_cleaned.h"

#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "rawdata.h"
#include "vicar_label.h"

namespace halvorin {
namespace {

// LBLSIZE must stand this early; the other keywords within the label itself.
constexpr std::size_t kLblsizeWindow = 6000;
// Cleaned frames are 800 x 800 bytes, geometrically corrected ones 1000 x 1000 'HALF'
// samples: about 2 MB. A generous cap still refuses huge files that merely match.
constexpr std::size_t kMaxFile = 64u << 20;
constexpr GeometryCaps kCaps{8192, std::int64_t{1} << 26};

} // namespace

Specificity RecogniseVoyagerCleaned(const FileHead& head) {
    const RawData& raw = head.bytes;
    if (!IsVicarLabel(raw)) return kNotThis;
    // Cleaned frames have no binary headers or line prefixes: a raw frame names Voyager
    // just the same, but declares both, and it is the other missions' readers' to draw.
    if (VicarNumber(raw, "NLB=") > 0 || VicarNumber(raw, "NBB=") > 0) return kNotThis;
    // Cleaned frames keep the Voyager ground system's legacy label lines (LAB02='VGR-1 ...').
    if (Names(VicarWord(raw, "LAB02="), "VGR-") ||
        Names(VicarWord(raw, "INSTRUMENT_HOST_NAME="), "VOYAGER") ||
        Names(VicarWord(raw, "MISSION="), "VOYAGER"))
        return kNamesMission;
    // Otherwise the layout: lines without prefixes or binary headers.
    const int ns = VicarNumber(raw, "NS=");
    const int bytes = VicarWord(raw, "FORMAT=") == "'HALF'" ? 2 : 1;
    return ns > 0 && VicarNumber(raw, "RECSIZE=") == ns * bytes && VicarNumber(raw, "NLB=") == 0
               ? kFitsLayout
               : kNotThis;
}

DecodeResult DecodeVoyagerCleaned(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    ReadInputFile(context, input);
    const int lblsize = ScanVicarNumber(raw, "LBLSIZE=", kLblsizeWindow);
    if (lblsize == 0)
        throw DecodeError(input, "no VICAR label: LBLSIZE= is missing from its first 6000 bytes");
    const std::size_t window = static_cast<std::size_t>(lblsize);
    const bool half = ScanVicarWord(raw, "FORMAT=", window) == "'HALF'";
    const bool littleEndian = VicarLittleEndian(raw, window);

    RowLayout layout;
    layout.first = lblsize;
    layout.samples = ScanVicarNumber(raw, "NS=", window);
    layout.lines = ScanVicarNumber(raw, "NL=", window);
    layout.type = !half ? SampleType::U8 : littleEndian ? SampleType::S16LE : SampleType::S16BE;
    // Everything that can refuse the file comes before the side file is touched: a file
    // that gives no picture leaves nothing behind.
    CheckLayout(input, layout, raw, kCaps);
    WriteVicarLabelText(context, input);

    PrepareGrey(context.bitmap, layout.samples, layout.lines);
    // The brightness stretch is for byte images; 'HALF' ones always span their range.
    const GreyMap map = MeasureGreyMap(raw, layout, context, context.stretch && !half);
    DecodeResult result = DrawRows(raw, layout, map, context);
    const std::uint64_t eol =
        ScanVicarNumber(raw, "EOL=", window) == 1
            ? VicarEolBytes(raw, static_cast<std::uint64_t>(layout.first + layout.imageBytes()))
            : 0;
    result.files.push_back(ProveImage(input, raw, window, layout, eol));
    return result;
}

Command VoyagerCleanedCommand() {
    Command c;
    c.id = "voyager-cleaned";
    c.caption = "Voyager &korrigiert";
    c.target = Target::OuterPlanets;
    c.masks = {"c*CLEANED.img"};
    c.maxInputSize = kMaxFile;
    c.decode = DecodeVoyagerCleaned;
    c.recognise = RecogniseVoyagerCleaned;
    return c;
}

} // namespace halvorin

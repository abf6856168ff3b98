// Cassini ISS raw frames ("N*.img", "W*.img"): a VICAR label of LBLSIZE bytes, NLB binary
// header records, then NL records of RECSIZE bytes, each a line prefix and NS samples.
// Samples are 8-bit, or 16-bit (when 2 x NS < RECSIZE) in the label's INTFMT byte order,
// spread min..max of the image's own samples over 256 levels. An end-of-file label
// (EOL = 1) after the last record is never drawn.
#include "cassini.h"

#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "rawdata.h"
#include "vicar_label.h"

#include <string>

namespace halvorin {
namespace {

// The geometry keywords stand in the label's first items.
constexpr std::size_t kCassiniWindow = 4192;
// A full 1024 x 1024 frame of 16-bit samples is about 2.2 MB with its labels.
constexpr std::size_t kMaxFile = 32u << 20;
constexpr GeometryCaps kCaps{4096, std::int64_t{1} << 24};

int Keyword(const RawData& raw, const char* keyword) {
    return ScanVicarNumber(raw, keyword, kCassiniWindow);
}

// The part of the label an EOL = 1 frame keeps behind its last record.
std::uint64_t EndOfFileLabel(const RawData& raw, const RowLayout& layout) {
    if (Keyword(raw, "EOL=") != 1) return 0;
    return VicarEolBytes(raw, static_cast<std::uint64_t>(layout.first + layout.imageBytes()));
}

} // namespace

Specificity RecogniseCassini(const FileHead& head) {
    const RawData& raw = head.bytes;
    if (!IsVicarLabel(raw)) return kNotThis;
    // Galileo and Magellan frames are VICAR files too; only Cassini's labels say CASSINI.
    if (Names(VicarWord(raw, "INSTRUMENT_HOST_NAME="), "CASSINI") ||
        Names(VicarWord(raw, "MISSION_NAME="), "CASSINI") ||
        Names(VicarWord(raw, "BLTYPE="), "CAS-ISS")) {
        const std::string instrument = VicarWord(raw, "INSTRUMENT_ID=");
        return Names(instrument, "ISSNA") || Names(instrument, "ISSWA") ? kNamesInstrument
                                                                        : kNamesMission;
    }
    const int ns = VicarNumber(raw, "NS=");
    const int recsize = VicarNumber(raw, "RECSIZE=");
    return ns > 0 && VicarNumber(raw, "NL=") > 0 && recsize >= ns ? kFitsLayout : kNotThis;
}

DecodeResult DecodeCassini(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    ReadInputFile(context, input);
    const int recsize = Keyword(raw, "RECSIZE=");
    const int lblsize = Keyword(raw, "LBLSIZE=");
    const int nl = Keyword(raw, "NL=");
    const int ns = Keyword(raw, "NS=");
    const int nlb = Keyword(raw, "NLB=");
    if (lblsize == 0) throw DecodeError(input, "no VICAR label: LBLSIZE= is missing");
    CheckSides(input, ns, nl, kCaps);

    const bool wide = 2LL * ns < recsize;
    const std::int64_t lineBytes = std::int64_t{ns} * (wide ? 2 : 1);
    if (recsize < lineBytes)
        throw DecodeError(input, recsize == 0 ? std::string("the label gives no RECSIZE=")
                                              : "RECSIZE=" + std::to_string(recsize) +
                                                    " cannot hold a line of NS=" +
                                                    std::to_string(ns) + " samples");
    RowLayout layout;
    layout.first = lblsize + std::int64_t{nlb} * recsize; // behind the binary header
    layout.stride = recsize;
    layout.prefix = recsize - lineBytes;
    layout.samples = ns;
    layout.lines = nl;
    layout.type = !wide                                    ? SampleType::U8
                  : VicarLittleEndian(raw, kCassiniWindow) ? SampleType::U16LE
                                                           : SampleType::U16BE;
    CheckLayout(input, layout, raw, kCaps);
    WriteLabelFile(context, raw, input, static_cast<std::size_t>(lblsize));

    PrepareGrey(context.bitmap, ns, nl);
    // 8-bit frames are drawn as stored; wide ones spread over 256 levels.
    const GreyMap map = MeasureGreyMap(raw, layout, context, false, 256);
    DecodeResult result = DrawRows(raw, layout, map, context);
    // The line prefix is the binary part the label declares (NBB); a prefix of any other
    // length means the samples were taken for more or fewer than they are.
    const int nbb = Keyword(raw, "NBB=");
    const std::string format = ScanVicarWord(raw, "FORMAT=", kCassiniWindow);
    const bool formatFits = format == (wide ? "'HALF'" : "'BYTE'");
    if (!formatFits)
        result.files.push_back(Unaccounted(input, raw,
                                           "its lines were read as " +
                                               std::string(wide ? "16" : "8") +
                                               "-bit samples, the label says FORMAT=" + format));
    else if (layout.prefix != nbb)
        result.files.push_back(
            Unaccounted(input, raw,
                        "its lines hold " + std::to_string(layout.prefix) +
                            " bytes besides the samples, the label NBB=" + std::to_string(nbb)));
    else
        result.files.push_back(ProveImage(input, raw, static_cast<std::uint64_t>(lblsize), layout,
                                          EndOfFileLabel(raw, layout)));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command CassiniCommand() {
    Command c;
    c.id = "cassini";
    c.caption = "&Cassini RAW";
    c.target = Target::OuterPlanets;
    c.masks = {"N*.img", "W*.img"};
    c.maxInputSize = kMaxFile;
    c.decode = DecodeCassini;
    c.recognise = RecogniseCassini;
    return c;
}

} // namespace halvorin

// Both second passes read what pcdcomp left: a ".xxx" file of bare 8-bit pixels, line
// after line, whose size only the ".lbl" side file of the first pass knows. A file whose
// size is not that image's (pcdcomp stopped at a cut-off line, or the label was edited)
// is drawn as far as it goes but reported incomplete. Nothing is deleted unless the side
// file's record shows the drawn file to be the whole image of the ".imq" beside it.
#include "second_pass.h"

#include "brightness.h"
#include "decoder_toolkit.h"
#include "errors.h"
#include "label_side_file.h"
#include "names.h"
#include "rawdata.h"
#include "record_label.h"
#include "second_pass_proof.h"
#include "side_file_record.h"

namespace halvorin {
namespace {

// A missing or unreadable side file leaves the defaults: the missions' sizes are fixed.
SideFileRecord ReadSideFile(const std::filesystem::path& input, DecodeContext& context,
                            int& samples, int& lines) {
    SideFileRecord side;
    side.path = FindCompanion(context, input, ".lbl");
    if (!side.path) return side;
    try {
        // The scan looks at the label window; the record ends the file.
        ReadInputHead(context, *side.path, imq::kMaxSideFile);
    } catch (const IoError&) {
        return side;
    }
    ScanLinesAndSamples(context.raw, samples, lines);
    side.found = imq::FindRecord({context.raw.data(), context.raw.count()});
    return side;
}

} // namespace

Specificity RecogniseSecondPass(const FileHead& head, std::string_view mission, int defaultSamples,
                                int defaultLines) {
    if (head.size == 0) return kNotThis;
    if (const auto label = head.io().find(LabelPath(head.path))) {
        RawData text;
        try {
            head.io().readHead(text, *label, kLabelWindow);
        } catch (const IoError&) {
            return kLabelForm; // a label is there; the decoder says what is wrong with it
        }
        const auto pds = TextPdsLabel(text);
        if (!pds) return kLabelForm;
        if (NamesMission(*pds, mission)) return kNamesMission;
        // Without the spacecraft's name, the first pass's rule: Voyager's records are 836
        // bytes (without RECORD_BYTES, its lines 800 samples). Under a name neither pass's
        // menu lists, that alone tells the two apart.
        const auto recordBytes = pds->integer("RECORD_BYTES");
        const auto samples = pds->integer(pds->image("LINE_SAMPLES"));
        if (!recordBytes && !samples) return kLabelForm;
        const bool voyager = recordBytes ? *recordBytes == 836 : *samples == 800;
        return voyager == (mission == "VOYAGER") ? kLabelForm : kFitsLayout;
    }
    if (head.io().find(ReplaceExtension(head.path, ".imq"))) return kLabelForm;
    return head.size == static_cast<std::uint64_t>(defaultSamples) *
                            static_cast<std::uint64_t>(defaultLines)
               ? kFitsLayout
               : kNotThis;
}

DecodeResult DecodeSecondPass(const std::filesystem::path& input, DecodeContext& context,
                              int defaultSamples, int defaultLines) {
    int samples = defaultSamples;
    int lines = defaultLines;
    const SideFileRecord side = ReadSideFile(input, context, samples, lines);
    const GeometryCaps caps{kSecondPassMaxSide, kSecondPassMaxPixels};
    CheckSides(input, samples, lines, caps);

    RawData& raw = context.raw;
    // A file larger than the biggest picture we draw cannot be the one the label describes.
    const std::size_t count = ReadInputFile(context, input);
    // An empty file means pcdcomp failed; a black picture would pass for a result and,
    // with deletion on, cost the user the compressed original.
    if (count == 0) throw DecodeError(input, "the decompressed image is empty");

    const RowLayout layout{0, 0, 0, samples, lines, SampleType::U8};
    CheckLayout(input, layout, raw, caps);
    GreyMap map;
    if (context.stretch) {
        // Over the whole file, also bytes beyond the picture: the range is the file's.
        context.range.MeasureRange(raw, 0, static_cast<std::ptrdiff_t>(count) - 1);
        // The percentiles count only the drawn bytes: those of the picture.
        const auto drawn =
            std::min<std::size_t>(count, static_cast<std::size_t>(layout.imageBytes()));
        map.table = ByteStretchTable(context, raw.data(), drawn, 1);
    }
    PrepareGrey(context.bitmap, samples, lines);
    DecodeResult result = DrawRows(raw, layout, map, context);
    // Bytes beyond the picture mean the label and the image disagree: not the image the
    // label promised, even though every pixel was drawn.
    result.complete = result.complete && count == static_cast<std::size_t>(layout.imageBytes());
    SecondPassProof proof = ProveSecondPass(context, input, side, samples, lines);
    // Drawn whole, but of an image the first pass could not decompress whole.
    if (proof.incomplete) result.complete = false;
    result.files = std::move(proof.files);
    return result;
}

} // namespace halvorin

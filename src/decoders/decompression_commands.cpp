// The two first-pass menu items over compressed Voyager ("c*.imq") and Viking Orbiter
// ("f*.imq") images. Either one handles both missions alike: each file's label becomes a
// text side file, and the image is decompressed into ".xxx" beside it, in-process (the
// CLI) or by pcdcomp from the window's script. Either way the label side file ends in a
// record of the decompression (decompression_record.h), which the second pass checks
// before the compressed original may go.
#include "decoders.h"
#include "decompression_record.h"
#include "errors.h"
#include "imq.h"
#include "label_side_file.h"
#include "names.h"
#include "rawdata.h"
#include "recognition.h"
#include "record_label.h"
#include "safe_write.h"
#include "side_file_record.h"

#include <string>
#include <vector>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

// A compressed image is well under 2 MB (a line's Huffman code is never much longer
// than its 1204 pixels); anything larger is not one and is refused unread.
constexpr std::size_t kMaxCompressedSize = std::size_t{8} << 20;

// Viking Orbiter labels have records shorter than 256 bytes and are read from their
// NUL bytes; Voyager labels follow the record chain.
bool IsVikingOrbiterName(const fs::path& input) {
    const std::string name = input.filename().string();
    return !name.empty() && (name[0] == 'F' || name[0] == 'f');
}

// Only the label window is read (and the pad byte of an END record at its very end). The
// text ends in the promise of a record, which marks the file as ours: only such a side
// file is ever rewritten with the record, never one that was there before (an archive's).
void WriteLabelAsText(const fs::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    context.io().readHead(raw, input, kLabelWindow + 1);
    int samples = 0;
    int lines = 0;
    const std::size_t length = ScanLinesAndSamples(raw, samples, lines);
    const auto n = static_cast<std::ptrdiff_t>(length);
    if (IsVikingOrbiterName(input))
        NulLabelToText(raw, n);
    else
        RecordLabelToText(raw, n);
    std::vector<std::uint8_t> text(length);
    raw.copy(0, text.data(), length);
    const std::string pending = imq::PendingSuffix();
    text.insert(text.end(), pending.begin(), pending.end());
    // A side file there already is not ours: it stays, and gets no record.
    context.io().writeNew(LabelPath(input), text);
}

// After the image is on disk: the record vouches for it. A side file that is not ours
// gets none, and the second pass keeps the compressed file for want of it.
void NoteDecompression(DecodeContext& context, const fs::path& input,
                       const imq::DecompressionRecord& record) {
    if (const auto side = context.io().find(LabelPath(input)))
        imq::PutRecord(context.io(), *side, record);
}

// The same ".xxx" file pcdcomp writes: the decoded lines, 8-bit, without header. A file
// cut off inside its image gives the whole lines before the cut, as pcdcomp's does:
// shorter than its label's LINES x LINE_SAMPLES, which is how the second pass tells it
// apart even without the record.
DecodeResult DecompressToRaw(const fs::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    context.io().read(raw, input, raw.sizeCap());
    std::vector<std::uint8_t> pixels;
    pixels.reserve(imq::kVikingOrbiter.width * imq::kVikingOrbiter.maxLines);
    imq::DecodeSummary summary;
    try {
        summary =
            imq::Decompress({raw.data(), raw.count()}, [&](std::span<const std::uint8_t> line) {
                if (context.cancel && context.cancel->load()) throw Cancelled();
                pixels.insert(pixels.end(), line.begin(), line.end());
            });
    } catch (const imq::ImqError& e) {
        throw DecodeError(input, e.what());
    }
    // Not flushed: nothing is deleted on the strength of it. The second pass deletes only
    // after its record (below) matches the bytes it then reads, and its picture is flushed.
    if (!context.io().writeNew(ReplaceExtension(input, ".xxx"), pixels))
        return {0, true}; // decompressed meanwhile by someone else
    // Bytes given in memory are the whole file; only a file on disk has a time and place.
    const FileIdentity read = raw.identity().value_or(FileIdentity{0, 0, raw.count(), 0});
    const imq::DecompressionRecord record =
        imq::RecordOf(summary, {read.size, read.mtimeNs, raw.count(), read.device, read.inode},
                      imq::PixelChecksumOf(pixels));
    NoteDecompression(context, input, record);
    return {static_cast<int>(summary.lines), record.incomplete.empty()};
}

// Which mission's compressed image: the decoder lays out by RECORD_BYTES (836 for Voyager)
// or, without it, by LINE_SAMPLES; a label naming the spacecraft says more.
Specificity RecogniseCompressed(const FileHead& head, imq::Mission mission) {
    const auto label = RecordPdsLabel(head.bytes);
    if (!label || (!label->pointer("ENCODING_HISTOGRAM") && !label->integer("RECORD_BYTES")))
        return kNotThis;
    const auto recordBytes = label->integer("RECORD_BYTES");
    const bool voyager =
        recordBytes ? *recordBytes == 836 : label->integer(label->image("LINE_SAMPLES")) == 800;
    if (voyager != (mission == imq::Mission::Voyager)) return kNotThis;
    return NamesMission(*label, voyager ? "VOYAGER" : "VIKING ORBITER") ? kNamesMission
                                                                        : kLabelForm;
}

Command DecompressionCommand(const char* id, const char* caption, imq::Mission mission,
                             Target target, const char* secondPass) {
    Command c;
    c.id = id;
    c.caption = caption;
    c.target = target;
    c.secondPass = secondPass;
    c.masks = {"c*.imq", "f*.imq"};
    c.maxInputSize = kMaxCompressedSize;
    c.writeSideFiles = WriteLabelAsText;
    c.decompress = DecompressToRaw;
    // Decompressed already, or converted by the second pass.
    c.doneWhenExists = {".xxx", ".png", ".gif", ".jpg"};
    c.decompressesTo = ".xxx";
    c.recognise = [mission](const FileHead& head) { return RecogniseCompressed(head, mission); };
    return c;
}

} // namespace

Command VoyagerPass1Command() {
    return DecompressionCommand("voyager-pass1", "&Batch Voyager Pass 1", imq::Mission::Voyager,
                                Target::OuterPlanets, "voyager-pass2");
}

Command VikingOrbiterPass1Command() {
    return DecompressionCommand("viking-orbiter-pass1", "&Batch Viking  Orbiter Pass 1",
                                imq::Mission::VikingOrbiter, Target::Mars, "viking-orbiter-pass2");
}

} // namespace halvorin

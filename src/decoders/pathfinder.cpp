// Mars Pathfinder IMP frames (i*.img): an attached label of LABEL_RECORDS x RECORD_BYTES
// bytes, then unsigned 16-bit samples, most significant byte first, scaled from their own
// minimum and maximum. ^IMAGE, where the label has it, says where the samples start; a
// label without LINES or LINE_SAMPLES describes the usual 256 x 256 frame.
#include "decoder_toolkit.h"
#include "decoders.h"
#include "pds3_label.h"
#include "pds_decoders.h"
#include "rawdata.h"

#include <algorithm>
#include <limits>

namespace halvorin {
namespace {

constexpr std::int64_t kDefaultRecordBytes = 512;
constexpr std::uint64_t kDefaultLabelRecords = 22;
constexpr std::int64_t kDefaultSide = 256;
// Frames are 256 x 256 (at most a few times that) behind a label of some kilobytes.
constexpr std::size_t kMaxPathfinderFile = std::size_t{64} << 20;

// Damaged labels give record counts and sizes whose product no file reaches.
std::uint64_t SaturatedProduct(std::uint64_t a, std::uint64_t b) {
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a)
        return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

} // namespace

Specificity RecognisePathfinder(const FileHead& head) {
    const auto label = TextPdsLabel(head.bytes);
    if (!label || !NamesMission(*label, "PATHFINDER")) return kNotThis;
    return NamesInstrument(*label, "IMP") || NamesInstrument(*label, "IMAGER FOR MARS PATHFINDER")
               ? kNamesInstrument
               : kNamesMission;
}

DecodeResult DecodePathfinder(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);

    const auto recordBytesGiven = label.integer("RECORD_BYTES");
    const std::int64_t recordBytes =
        recordBytesGiven && *recordBytesGiven > 0 ? *recordBytesGiven : kDefaultRecordBytes;
    const auto labelRecords = label.integer("LABEL_RECORDS");
    const auto pointer = label.dataOffset("IMAGE");
    // Without LABEL_RECORDS the label ends where ^IMAGE puts the image.
    const auto recordSize = static_cast<std::uint64_t>(recordBytes);
    std::uint64_t labelLength = SaturatedProduct(kDefaultLabelRecords, recordSize);
    if (labelRecords && *labelRecords >= 0)
        labelLength = SaturatedProduct(static_cast<std::uint64_t>(*labelRecords), recordSize);
    else if (pointer)
        labelLength = *pointer;
    labelLength = std::min<std::uint64_t>(labelLength, count);
    const std::uint64_t start = std::min<std::uint64_t>(pointer.value_or(labelLength), count);

    const std::int64_t samples = label.integer(label.image("LINE_SAMPLES")).value_or(kDefaultSide);
    const std::int64_t lines = label.integer(label.image("LINES")).value_or(kDefaultSide);
    CheckSides(input, samples, lines);
    const RowLayout layout{static_cast<std::int64_t>(start),
                           0,
                           0,
                           static_cast<int>(samples),
                           static_cast<int>(lines),
                           SampleType::U16BE};
    CheckLayout(input, layout, raw);

    WriteLabelFile(context, raw, input, static_cast<std::size_t>(labelLength));
    context.fill = DeclaredFillValues(label);
    DecodeResult result = DrawImage(input, layout, context, false);
    result.files.push_back(ProveImage(input, raw, label.length(), layout));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command PathfinderCommand() {
    Command c;
    c.id = "pathfinder";
    c.caption = "Pathfinder &Raw";
    c.target = Target::Mars;
    c.masks = {"i*.img"};
    c.decode = DecodePathfinder;
    c.maxInputSize = kMaxPathfinderFile;
    c.recognise = RecognisePathfinder;
    return c;
}

} // namespace halvorin

// Mars Pathfinder IMP frames (i*.img): an attached label of LABEL_RECORDS x RECORD_BYTES
// bytes, then unsigned 16-bit samples, most significant byte first, scaled from their own
// minimum and maximum. ^IMAGE, where the label has it, says where the samples start; a
// label without LINES or LINE_SAMPLES describes the usual 256 x 256 frame.
#include "bitmap.h"
#include "decoders.h"
#include "errors.h"
#include "labels.h"
#include "pds_decoders.h"
#include "pds_label.h"
#include "pds_samples.h"
#include "rawdata.h"

#include <algorithm>
#include <string>

namespace halvorin {
namespace {

constexpr std::int64_t kDefaultRecordBytes = 512;
constexpr std::int64_t kDefaultLabelRecords = 22;
constexpr std::int64_t kDefaultSide = 256;

std::int64_t Positive(std::optional<std::int64_t> v, std::int64_t fallback) {
    return v && *v > 0 ? *v : fallback;
}

} // namespace

DecodeResult DecodePathfinder(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadRawFile(raw, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);

    const std::int64_t recordBytes = Positive(label.integer("RECORD_BYTES"), kDefaultRecordBytes);
    const auto labelRecords = label.integer("LABEL_RECORDS");
    const auto pointer = label.dataOffset("IMAGE");
    // Without LABEL_RECORDS the label ends where the image begins.
    std::uint64_t labelLength = 0;
    if (labelRecords && *labelRecords >= 0)
        labelLength =
            static_cast<std::uint64_t>(*labelRecords) * static_cast<std::uint64_t>(recordBytes);
    else
        labelLength =
            pointer ? *pointer : static_cast<std::uint64_t>(kDefaultLabelRecords * recordBytes);
    const std::uint64_t start = pointer.value_or(labelLength);

    const ImageGeometry geometry =
        CheckGeometry(input, label.integer("LINE_SAMPLES").value_or(kDefaultSide),
                      label.integer("LINES").value_or(kDefaultSide));
    const SampleImage image{raw, start, geometry, {2, true, SampleType::Unsigned}, false};
    if (image.present() == 0)
        throw DecodeError(input, "no complete 16-bit sample behind the label (image at byte " +
                                     std::to_string(start) + ", file of " + std::to_string(count) +
                                     " bytes)");

    WriteLabelFile(raw, input,
                   static_cast<std::size_t>(std::min<std::uint64_t>(labelLength, count)));
    return DrawScaled(image, context.bitmap);
}

Command PathfinderCommand() {
    Command c;
    c.id = "pathfinder";
    c.caption = "Pathfinder &Raw";
    c.handler = "KonvertierenPathfinder1Click";
    c.masks = {"i*.img"};
    c.fixedWidth = 256;
    c.fixedHeight = 256;
    c.decode = DecodePathfinder;
    c.result = ResultUse::Height;
    return c;
}

} // namespace halvorin

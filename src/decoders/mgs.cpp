// Mars Global Surveyor MOC images (*.img): an attached PDS label, then LINES rows of
// LINE_SAMPLES unsigned bytes. Archive labels align their equals signs and may leave stray
// bytes after the image, so the image starts where ^IMAGE says; only a label without
// ^IMAGE puts it at the file's last LINES x LINE_SAMPLES bytes.
#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "pds3_label.h"
#include "pds_decoders.h"
#include "rawdata.h"

#include <algorithm>
#include <string>

namespace halvorin {
namespace {

// Narrow-angle strips run to 2048 x 32000 bytes.
constexpr std::size_t kMaxMgsFile = std::size_t{128} << 20;

} // namespace

// "*.img" lets in every product's files: only a label naming the spacecraft counts.
Specificity RecogniseMgs(const FileHead& head) {
    const auto label = TextPdsLabel(head.bytes);
    if (!label || !NamesMission(*label, "MARS GLOBAL SURVEYOR")) return kNotThis;
    return NamesInstrument(*label, "MOC") || NamesInstrument(*label, "MARS ORBITER CAMERA")
               ? kNamesInstrument
               : kNamesMission;
}

DecodeResult DecodeMgs(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);
    // The image object's sizes: a histogram's or a map projection's are not the image's.
    const auto lines = label.integer(label.image("LINES"));
    const auto samples = label.integer(label.image("LINE_SAMPLES"));
    if (!lines || !samples) throw DecodeError(input, "the label gives no LINES and LINE_SAMPLES");
    CheckSides(input, *samples, *lines);
    const auto imageBytes = static_cast<std::uint64_t>(*samples * *lines);
    if (imageBytes > count)
        throw DecodeError(input, "an image of " + std::to_string(*samples) + " x " +
                                     std::to_string(*lines) + " bytes is larger than the file (" +
                                     std::to_string(count) + " bytes)");

    const auto pointer = label.dataOffset("IMAGE");
    const std::uint64_t start =
        std::min<std::uint64_t>(pointer.value_or(count - imageBytes), count);
    const RowLayout layout{static_cast<std::int64_t>(start),
                           0,
                           0,
                           static_cast<int>(*samples),
                           static_cast<int>(*lines),
                           SampleType::U8};
    CheckLayout(input, layout, raw);

    WriteLabelFile(context, raw, input, static_cast<std::size_t>(start));
    context.fill = DeclaredFillValues(label);
    DecodeResult result = DrawImage(input, layout, context, context.stretch);
    result.files.push_back(pointer ? ProveImage(input, raw, label.length(), layout)
                                   : ProveImageAtEnd(input, raw, label.length(), layout));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command MgsCommand() {
    Command c;
    c.id = "mgs";
    c.caption = "M&GS RAW";
    c.target = Target::Mars;
    c.masks = {"*.img"};
    c.decode = DecodeMgs;
    c.maxInputSize = kMaxMgsFile;
    c.recognise = RecogniseMgs;
    return c;
}

} // namespace halvorin

// Mars Global Surveyor MOC images (*.img): an attached PDS label, then LINES rows of
// LINE_SAMPLES unsigned bytes. Archive labels align their equals signs and may leave stray
// bytes after the image, so the image starts where ^IMAGE says; only a label without
// ^IMAGE puts it at the file's last LINES x LINE_SAMPLES bytes.
#include "bitmap.h"
#include "decoders.h"
#include "errors.h"
#include "labels.h"
#include "pds_decoders.h"
#include "pds_label.h"
#include "pds_samples.h"
#include "rawdata.h"

#include <string>

namespace halvorin {

DecodeResult DecodeMgs(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::uint64_t count = ReadRawFile(raw, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);
    const auto lines = label.integer("LINES");
    const auto samples = label.integer("LINE_SAMPLES");
    if (!lines || !samples) throw DecodeError(input, "the label gives no LINES and LINE_SAMPLES");
    const ImageGeometry geometry = CheckGeometry(input, *samples, *lines);
    // A product beyond 32 bits cannot be a file we read whole.
    if (geometry.samples() > 0xFFFFFFFFu || geometry.samples() > count)
        throw DecodeError(input, "an image of " + std::to_string(*samples) + " x " +
                                     std::to_string(*lines) + " bytes is larger than the file (" +
                                     std::to_string(count) + " bytes)");

    const std::uint64_t start = label.dataOffset("IMAGE").value_or(count - geometry.samples());
    const SampleImage image{raw, start, geometry, {}, false};
    if (image.present() == 0)
        throw DecodeError(input, "no image bytes behind the label (image at byte " +
                                     std::to_string(start) + ", file of " + std::to_string(count) +
                                     " bytes)");
    WriteLabelFile(raw, input, static_cast<std::size_t>(start));
    return DrawBytes(image, context.bitmap, context.stretch ? &context.range : nullptr);
}

Command MgsCommand() {
    Command c;
    c.id = "mgs";
    c.caption = "MGS RAW";
    c.handler = "MGSRAW1Click";
    c.masks = {"*.img"};
    c.decode = DecodeMgs;
    c.result = ResultUse::Height;
    return c;
}

} // namespace halvorin

// Magellan radar tiles (ff*.img, c*.img): a 2048-byte label (VICAR text in the archive's
// F-MIDR tiles) then 1024 rows of 1024 unsigned bytes. A PDS label's ^IMAGE, where one
// is there, moves the start; a short tile draws the rows it holds.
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
namespace {

constexpr std::uint64_t kLabelBytes = 2048;
constexpr int kSide = 1024;

} // namespace

DecodeResult DecodeMagellan(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::uint64_t count = ReadRawFile(raw, input);
    const std::uint64_t start =
        PdsLabel::Parse(raw.data(), std::min<std::uint64_t>(count, kLabelBytes))
            .dataOffset("IMAGE")
            .value_or(kLabelBytes);
    const SampleImage image{raw, start, {kSide, kSide}, {}, false};
    if (image.present() == 0)
        throw DecodeError(input, "no pixel behind the " + std::to_string(start) +
                                     "-byte label (file of " + std::to_string(count) + " bytes)");
    WriteLabelFile(raw, input, static_cast<std::size_t>(start));
    return DrawBytes(image, context.bitmap, context.stretch ? &context.range : nullptr);
}

Command MagellanCommand() {
    Command c;
    c.id = "magellan";
    c.caption = "Mage&llan";
    c.handler = "KonvertierenMagellan1Click";
    c.masks = {"ff*.img", "c*.img"};
    c.decode = DecodeMagellan;
    c.result = ResultUse::Height;
    return c;
}

} // namespace halvorin

// Magellan radar tiles (ff*.img, c*.img): a 2048-byte label (VICAR text in the archive's
// F-MIDR tiles) then 1024 rows of 1024 unsigned bytes. A PDS label's ^IMAGE, where one
// is there, moves the start; a short tile draws the rows it holds.
#include "decoder_toolkit.h"
#include "decoders.h"
#include "pds3_label.h"
#include "pds_decoders.h"
#include "rawdata.h"

#include <algorithm>

namespace halvorin {
namespace {

constexpr std::size_t kLabelBytes = 2048;
constexpr int kSide = 1024;
// A tile is 1 MiB behind its label; longer files keep extra bytes that are not drawn.
constexpr std::size_t kMaxMagellanFile = std::size_t{64} << 20;

} // namespace

Specificity RecogniseMagellan(const FileHead& head) {
    const RawData& raw = head.bytes;
    if (IsVicarLabel(raw)) {
        // The F-MIDR tiles name their product; Galileo and Voyager frames share the masks.
        if (Names(VicarWord(raw, "PRODTYPE="), "MIDR") ||
            Names(VicarWord(raw, "PRODUCT="), "MIDR") ||
            Names(VicarWord(raw, "MISSION="), "MAGELLAN"))
            return kNamesMission;
        return VicarNumber(raw, "LBLSIZE=") == static_cast<int>(kLabelBytes) &&
                       VicarNumber(raw, "NL=") == kSide && VicarNumber(raw, "NS=") == kSide
                   ? kFitsLayout
                   : kNotThis;
    }
    if (const auto label = TextPdsLabel(raw); label && NamesMission(*label, "MAGELLAN"))
        return kNamesMission;
    return kNotThis;
}

DecodeResult DecodeMagellan(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    const std::uint64_t start =
        std::min<std::uint64_t>(PdsLabel::Parse(raw.data(), std::min(count, kLabelBytes))
                                    .dataOffset("IMAGE")
                                    .value_or(kLabelBytes),
                                count);
    const RowLayout layout{static_cast<std::int64_t>(start), 0, 0, kSide, kSide, SampleType::U8};
    CheckLayout(input, layout, raw);

    WriteLabelFile(context, raw, input, static_cast<std::size_t>(start));
    DecodeResult result = DrawImage(input, layout, context, context.stretch);
    result.files.push_back(ProveImage(input, raw, start, layout));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command MagellanCommand() {
    Command c;
    c.id = "magellan";
    c.caption = "Mage&llan";
    c.target = Target::VenusMercury;
    c.masks = {"ff*.img", "c*.img"};
    c.decode = DecodeMagellan;
    c.maxInputSize = kMaxMagellanFile;
    c.recognise = RecogniseMagellan;
    return c;
}

} // namespace halvorin

// MESSENGER MDIS images (*.img): an attached PDS label, then the image. Where the label
// gives LINES, LINE_SAMPLES, SAMPLE_BITS and SAMPLE_TYPE (real files say
// MSB_UNSIGNED_INTEGER) they are used, with ^IMAGE for the start; otherwise a square image
// at the file's end, its side and sample type taken from the file size and name.
#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "label_side_file.h"
#include "pds3_label.h"
#include "pds_decoders.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <string>

namespace halvorin {
namespace {

// MDIS frames are at most 1024 x 1024 floats behind a label of some kilobytes.
constexpr std::size_t kMaxMessengerFile = std::size_t{64} << 20;

struct Rung {
    std::uint64_t above; // the file must be larger than this
    int side;
};

// Each threshold is the size of that rung's samples alone at one byte (integer) or
// four bytes (float) a sample; the last rung that holds wins.
constexpr std::array<Rung, 4> kFloatRungs{
    {{65536, 128}, {262144, 256}, {1048576, 512}, {4194304, 1024}}};
constexpr std::array<Rung, 4> kIntegerRungs{
    {{16384, 128}, {65536, 256}, {262144, 512}, {1048576, 1024}}};

bool FloatName(const std::filesystem::path& input) {
    const std::string name = input.filename().string();
    return !name.empty() && (name[0] == 'C' || name[0] == 'c');
}

// An image the label describes: its sizes and sample type, ^IMAGE for the start (or the
// file's end without one).
RowLayout FromLabel(const std::filesystem::path& input, const PdsLabel& label, std::size_t size) {
    const std::string type = *label.text(label.image("SAMPLE_TYPE"));
    const std::int64_t bits = *label.integer(label.image("SAMPLE_BITS"));
    const auto sampleType = PdsSampleType(type, bits);
    if (!sampleType)
        throw DecodeError(input, "samples of type " + type + " with " + std::to_string(bits) +
                                     " bits cannot be drawn");
    const std::int64_t samples = *label.integer(label.image("LINE_SAMPLES"));
    const std::int64_t lines = *label.integer(label.image("LINES"));
    CheckSides(input, samples, lines);
    RowLayout layout{0, 0, 0, static_cast<int>(samples), static_cast<int>(lines), *sampleType};
    if (const auto start = label.dataOffset("IMAGE")) {
        layout.first = static_cast<std::int64_t>(std::min<std::uint64_t>(*start, size));
        return layout;
    }
    if (static_cast<std::uint64_t>(layout.imageBytes()) > size)
        throw DecodeError(input, "an image of " + std::to_string(layout.imageBytes()) +
                                     " bytes is larger than the file (" + std::to_string(size) +
                                     " bytes)");
    return AtEnd(layout, size);
}

// A square image at the file's end, sized by the ladder.
RowLayout FromSize(const std::filesystem::path& input, std::size_t size) {
    const auto rung = MessengerLadder(size, FloatName(input));
    if (!rung)
        throw DecodeError(input, "a file of " + std::to_string(size) +
                                     " bytes whose label gives no LINES, LINE_SAMPLES, "
                                     "SAMPLE_BITS and SAMPLE_TYPE is too small for any image");
    const SampleType type = rung->bytes == 4   ? SampleType::F32LE
                            : rung->bytes == 2 ? SampleType::U16LE
                                               : SampleType::U8;
    RowLayout layout = AtEnd(RowLayout{0, 0, 0, rung->side, rung->side, type}, size);
    // A 16-bit file one byte short of its samples has no label and a cut last sample.
    layout.first = std::max<std::int64_t>(layout.first, 0);
    return layout;
}

} // namespace

std::optional<MessengerLayout> MessengerLadder(std::uint64_t fileSize, bool floatMode) {
    std::optional<MessengerLayout> layout;
    for (const Rung& rung : floatMode ? kFloatRungs : kIntegerRungs)
        if (fileSize > rung.above) layout = MessengerLayout{rung.side, floatMode ? 4 : 1};
    if (layout && !floatMode) {
        const auto samples = static_cast<std::uint64_t>(layout->side) * layout->side;
        if (fileSize > 2 * (samples - 1)) layout->bytes = 2;
    }
    return layout;
}

// The decoder draws any file from its size alone; recognition wants the label's word.
Specificity RecogniseMessenger(const FileHead& head) {
    const auto label = TextPdsLabel(head.bytes);
    if (!label || !NamesMission(*label, "MESSENGER")) return kNotThis;
    return NamesInstrument(*label, "MDIS") ? kNamesInstrument : kNamesMission;
}

DecodeResult DecodeMessenger(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t size = ReadInputFile(context, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), size);
    // The image object's keywords: the subframe objects before it describe no image.
    const bool described =
        label.integer(label.image("LINES")) && label.integer(label.image("LINE_SAMPLES")) &&
        label.integer(label.image("SAMPLE_BITS")) && label.text(label.image("SAMPLE_TYPE"));
    const RowLayout layout = described ? FromLabel(input, label, size) : FromSize(input, size);
    CheckLayout(input, layout, raw);
    context.fill = DeclaredFillValues(label, layout.type);
    // 8-bit images are drawn as stored: the brightness stretch does not apply here.
    DecodeResult result = DrawImage(input, layout, context, false);
    WriteSideFile(context, LabelPath(input),
                  LabelBytes(raw, static_cast<std::size_t>(layout.first)));
    if (!described)
        result.files.push_back(Unaccounted(input, raw, "its label does not describe its image"));
    else if (label.dataOffset("IMAGE"))
        result.files.push_back(ProveImage(input, raw, label.length(), layout));
    else
        result.files.push_back(ProveImageAtEnd(input, raw, label.length(), layout));
    return result;
}

Command MessengerCommand() {
    Command c;
    c.id = "messenger";
    c.caption = "&Messenger";
    c.target = Target::VenusMercury;
    c.masks = {"*.img"};
    c.decode = DecodeMessenger;
    c.maxInputSize = kMaxMessengerFile;
    c.recognise = RecogniseMessenger;
    return c;
}

} // namespace halvorin

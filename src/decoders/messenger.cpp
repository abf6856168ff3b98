// MESSENGER MDIS images (*.img): an attached PDS label, then the image. Where the label
// gives LINES, LINE_SAMPLES, SAMPLE_BITS and SAMPLE_TYPE (real files say
// MSB_UNSIGNED_INTEGER) they are used, with ^IMAGE for the start; otherwise a square image
// at the file's end, its side and sample type taken from the file size and name.
#include "bitmap.h"
#include "decoders.h"
#include "errors.h"
#include "labels.h"
#include "names.h"
#include "pds_decoders.h"
#include "pds_label.h"
#include "pds_samples.h"
#include "rawdata.h"
#include "safe_write.h"

#include <array>
#include <span>
#include <string>

namespace halvorin {
namespace {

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

struct Layout {
    ImageGeometry geometry;
    SampleFormat format;
    std::uint64_t start = 0;
};

Layout FromLabel(const std::filesystem::path& input, const PdsLabel& label, std::uint64_t size) {
    const std::string type = *label.text("SAMPLE_TYPE");
    const std::int64_t bits = *label.integer("SAMPLE_BITS");
    const auto format = ParseSampleFormat(type, bits);
    if (!format)
        throw DecodeError(input, "samples of type " + type + " with " + std::to_string(bits) +
                                     " bits cannot be drawn");
    const ImageGeometry geometry =
        CheckGeometry(input, *label.integer("LINE_SAMPLES"), *label.integer("LINES"));
    const std::uint64_t bytes = geometry.samples() * static_cast<std::uint64_t>(format->bytes);
    if (const auto start = label.dataOffset("IMAGE")) return {geometry, *format, *start};
    if (bytes > size)
        throw DecodeError(input, "an image of " + std::to_string(bytes) +
                                     " bytes is larger than the file (" + std::to_string(size) +
                                     " bytes)");
    return {geometry, *format, size - bytes};
}

Layout FromSize(const std::filesystem::path& input, std::uint64_t size) {
    const auto rung = MessengerLadder(size, FloatName(input));
    if (!rung)
        throw DecodeError(input, "a file of " + std::to_string(size) +
                                     " bytes whose label gives no LINES, LINE_SAMPLES, "
                                     "SAMPLE_BITS and SAMPLE_TYPE is too small for any image");
    SampleFormat format{rung->bytes, false, SampleType::Unsigned};
    if (rung->bytes == 4) format.type = SampleType::Real;
    const ImageGeometry geometry{rung->side, rung->side};
    const std::uint64_t bytes = geometry.samples() * static_cast<std::uint64_t>(rung->bytes);
    // A 16-bit file one byte short of its samples has no label and a cut last sample.
    return {geometry, format, size >= bytes ? size - bytes : 0};
}

// The label copy is rewritten every time, replacing one in any spelling.
void ReplaceLabelFile(const RawData& raw, const std::filesystem::path& input, std::size_t n) {
    const auto side = LabelPath(input);
    WriteFileReplacing(FindNoCase(side).value_or(side),
                       std::span<const std::uint8_t>(raw.data(), n), Flush::No);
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

DecodeResult DecodeMessenger(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::uint64_t size = ReadRawFile(raw, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), size);
    const bool described = label.integer("LINES") && label.integer("LINE_SAMPLES") &&
                           label.integer("SAMPLE_BITS") && label.text("SAMPLE_TYPE");
    const Layout layout = described ? FromLabel(input, label, size) : FromSize(input, size);

    const SampleImage image{raw, layout.start, layout.geometry, layout.format,
                            !described && layout.start == 0};
    if (image.present() == 0)
        throw DecodeError(input, "no image behind the label (image at byte " +
                                     std::to_string(layout.start) + ", file of " +
                                     std::to_string(size) + " bytes)");
    const bool bytes = layout.format.bytes == 1 && layout.format.type == SampleType::Unsigned;
    const DecodeResult result =
        bytes ? DrawBytes(image, context.bitmap, nullptr) : DrawScaled(image, context.bitmap);
    ReplaceLabelFile(raw, input, static_cast<std::size_t>(std::min(layout.start, size)));
    return result;
}

Command MessengerCommand() {
    Command c;
    c.id = "messenger";
    c.caption = "Messenger";
    c.handler = "Messengerclick";
    c.masks = {"*.img"};
    c.decode = DecodeMessenger;
    c.result = ResultUse::Ignored;
    return c;
}

} // namespace halvorin

// Viking Lander colour composites: the listed ".grn" file and its ".red" and ".blu"
// companions (any case spelling) share one layout, so byte k of each is one pixel's
// channel. Companions are read whole; one shorter than the green file gives 0 there.
#include "bitmap.h"
#include "decoders.h"
#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "record_label.h"
#include "viking.h"

#include <algorithm>
#include <cerrno>
#include <optional>

namespace halvorin {
namespace {

constexpr int kDefaultSamples = 830;
constexpr int kDefaultLines = 800;
// Files are capped at Command's default maxInputSize (32 MiB): ten times the product's
// largest frame.
constexpr std::size_t kBlueSlot = 0;
constexpr std::size_t kRedSlot = 1;

struct Companions {
    std::filesystem::path blue;
    std::filesystem::path red;
};

// Both companions, or an error naming the first one missing (blue is looked for first):
// the frame fails once, and its green file stays, instead of every format trying again.
Companions FindChannels(const DecodeContext& context, const std::filesystem::path& green) {
    Companions found;
    for (const auto& [path, ext] :
         {std::pair{&found.blue, ".blu"}, std::pair{&found.red, ".red"}}) {
        const auto companion = FindCompanion(context, green, ext);
        if (!companion) throw IoError(ReplaceExtension(green, ext), ENOENT);
        *path = *companion;
    }
    return found;
}

// One channel byte a position; what lies past a companion's end is 0.
struct Channel {
    const std::uint8_t* bytes;
    std::int64_t count;
    std::uint8_t at(std::int64_t k) const noexcept { return k < count ? bytes[k] : 0; }
};

void DrawRow(std::uint8_t* out, std::int64_t k, int width, const Channel& red,
             const std::uint8_t* green, const Channel& blue) {
    for (int x = 0; x < width; ++x, ++k, out += 3) {
        out[0] = red.at(k);
        out[1] = green[k];
        out[2] = blue.at(k);
    }
}

} // namespace

// A green channel with its red and blue beside it is more than a channel: a colour frame.
// A lone green channel is still a channel: the colour command then names the companion it
// misses, and a run over every product leaves it to the channel command (earlier in the
// table, so it wins the tie).
Specificity RecogniseVikingLanderColour(const FileHead& head) {
    const Specificity label = RecogniseLanderLabel(head);
    if (label == kNotThis || !InColourTriple(head.io(), head.path)) return label;
    return kNamesInstrument;
}

DecodeResult DecodeVikingLanderColour(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    int samples = kDefaultSamples;
    int lines = kDefaultLines;
    ScanLinesAndSamples(raw, samples, lines);
    const RowLayout layout = LanderLayout(count, samples, lines);
    CheckLayout(input, layout, raw);

    const Companions files = FindChannels(context, input);
    const RawData& blueData = ReadCompanion(context, kBlueSlot, files.blue, context.raw.sizeCap());
    const RawData& redData = ReadCompanion(context, kRedSlot, files.red, context.raw.sizeCap());
    const Channel red{redData.data(), static_cast<std::int64_t>(redData.count())};
    const Channel blue{blueData.data(), static_cast<std::int64_t>(blueData.count())};

    const Coverage coverage = MeasureCoverage(raw, layout);
    Bitmap& bitmap = context.bitmap;
    bitmap.reset(samples, coverage.rowsBegun, PixelFormat::Rgb24);
    const auto total = static_cast<std::int64_t>(count);
    for (int y = 0; y < coverage.rowsBegun; ++y) {
        const std::int64_t k = layout.first + std::int64_t{y} * samples;
        const auto width = static_cast<int>(std::min<std::int64_t>(samples, total - k));
        DrawRow(bitmap.row(y), k, width, red, raw.data(), blue);
    }
    // A channel cut short leaves black where it ends: shown, but never deleted for.
    const bool channelsWhole = red.count >= total && blue.count >= total;
    DecodeResult result{coverage.rowsBegun, coverage.complete && channelsWhole};
    RowLayout image = layout;
    image.first = total - layout.imageBytes();
    result.files = {LanderProof(input, raw, samples, lines),
                    LanderChannelProof(files.red, redData, image),
                    LanderChannelProof(files.blue, blueData, image)};
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command VikingLanderColourCommand() {
    Command c;
    c.id = "viking-lander-colour";
    c.caption = "Viking Lander &Farbfotos";
    c.target = Target::Mars;
    c.masks = {"???????.grn"};
    c.searchCaption = "Suche Dateien für Farbkonvertierung";
    c.decode = DecodeVikingLanderColour;
    c.companions = {".blu", ".red"};
    c.outputBase = [](const std::filesystem::path& input) {
        return VikingLanderOutputBase(input, "col");
    };
    c.skipPathsContainingExtension = true;
    c.gifReduction = rmQuantizeWindows;
    c.recognise = RecogniseVikingLanderColour;
    c.ownsCompanion = IsColourCompanion;
    return c;
}

} // namespace halvorin

// Viking Lander raw channel files (".sun", ".red", ".grn", ".bb?" and the others): a text
// label ending "END\r\n" plus blanks, the image one byte a pixel at the very end of the
// file. Outputs are named without the extension's dot (ABCDEFG.sun -> ABCDEFGsun.png).
#include "bitmap.h"
#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "record_label.h"
#include "viking.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace halvorin {
namespace {

constexpr int kDefaultSamples = 830;
constexpr int kDefaultLines = 512;
constexpr std::size_t kLabelSearch = 6000;
constexpr std::array<const char*, 3> kPictureExtensions = {".jpg", ".gif", ".png"};
// Files are capped at Command's default maxInputSize (32 MiB): ten times the product's
// largest frame.

// The label with its END line and the blanks behind it; 0 when the first 6000 bytes
// hold no "END\r\n".
std::size_t LabelLength(const RawData& raw) {
    const std::string_view head(reinterpret_cast<const char*>(raw.data()),
                                std::min(raw.count(), kLabelSearch));
    const auto end = head.find("END\r\n");
    if (end == std::string_view::npos) return 0;
    std::size_t d = end + 5;
    while (d < raw.count() && raw.data()[d] == ' ') ++d;
    return d;
}

// A side file that cannot be written, or that was not ours to replace, costs the label,
// not the picture: WriteSideFile reports it through the context.
void WriteLanderLabel(DecodeContext& context, const std::filesystem::path& base) {
    const RawData& raw = context.raw;
    const std::size_t length = LabelLength(raw);
    if (length == 0) return;
    WriteSideFile(context, SidePath(base, ".lbl"), LabelBytes(raw, length));
}

} // namespace

std::filesystem::path VikingLanderOutputBase(const std::filesystem::path& input,
                                             std::string_view suffix) {
    // The masks let no dot into the name before the extension, so dropping the last dot
    // (or the whole extension, where a suffix replaces it) keeps every frame's name apart.
    std::string name = input.filename().string();
    const auto dot = name.rfind('.');
    if (dot != std::string::npos) {
        if (suffix.empty())
            name.erase(dot, 1);
        else
            name.replace(dot, std::string::npos, suffix);
    }
    return input.parent_path() / name;
}

bool InColourTriple(FileAccess& files, const std::filesystem::path& input) {
    return FindCompanion(files, input, ".grn") && FindCompanion(files, input, ".red") &&
           FindCompanion(files, input, ".blu");
}

bool InColourFrame(FileAccess& files, const std::filesystem::path& input) {
    if (InColourTriple(files, input)) return true;
    const std::string base = VikingLanderOutputBase(input, "col").string();
    return std::any_of(kPictureExtensions.begin(), kPictureExtensions.end(),
                       [&](const char* ext) { return files.find(base + ext).has_value(); });
}

Specificity RecogniseLanderLabel(const FileHead& head) {
    const std::size_t length = LabelLength(head.bytes);
    const std::size_t end = HeadText(head.bytes).find("END\r\n");
    if (length == 0 || end == std::string_view::npos || !IsText(head.bytes, 0, end))
        return kNotThis;
    const std::string_view label = HeadText(head.bytes).substr(0, end);
    return Names(label, "VIKING") || Names(label, "LANDER") ? kNamesMission : kLabelForm;
}

FileProof LanderProof(const std::filesystem::path& path, const RawData& raw, int samples,
                      int lines) {
    RowLayout layout = LanderLayout(raw.count(), samples, lines);
    layout.first = static_cast<std::int64_t>(raw.count()) - layout.imageBytes();
    return ProveImageAtEnd(path, raw, LabelLength(raw), layout);
}

FileProof LanderChannelProof(const std::filesystem::path& path, const RawData& raw,
                             const RowLayout& image) {
    return ProveImage(path, raw, LabelLength(raw), image);
}

// An image longer than the file starts at offset 0 and ends where the data does.
RowLayout LanderLayout(std::size_t count, int samples, int lines) {
    RowLayout layout;
    layout.samples = samples;
    layout.lines = lines;
    layout.type = SampleType::U8;
    layout = AtEnd(layout, count);
    layout.first = std::max<std::int64_t>(layout.first, 0);
    return layout;
}

// The red and blue channels of a colour frame go into its composite, made from the green
// one: taken alone as well in a run over every product, deleting one with its grey picture
// would take a channel from under the composite that another worker is drawing. They stay
// the frame's once its composite is made, also when the green one has gone with it: which
// product a file is must not depend on the order the workers took the files in. The
// menu's own command still converts each channel alone.
bool IsColourCompanion(const std::filesystem::path& input, FileAccess& files) {
    const std::string ext = input.extension().string();
    return (EqualsNoCase(ext, ".red") || EqualsNoCase(ext, ".blu")) && InColourFrame(files, input);
}

Specificity RecogniseVikingLanderRaw(const FileHead& head) {
    return RecogniseLanderLabel(head);
}

DecodeResult DecodeVikingLanderRaw(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    int samples = kDefaultSamples;
    int lines = kDefaultLines;
    ScanLinesAndSamples(raw, samples, lines);
    const RowLayout layout = LanderLayout(count, samples, lines);
    CheckLayout(input, layout, raw); // a file with no image gets no label copy either
    WriteLanderLabel(context, context.outputBase);
    DecodeResult result = DrawImage(input, layout, context, context.stretch);
    result.files.push_back(LanderProof(input, raw, samples, lines));
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command VikingLanderCommand() {
    Command c;
    c.id = "viking-lander";
    c.caption = "Viking &Lander RAW";
    c.target = Target::Mars;
    c.masks = {"???????.bb?", "???????.sun", "???????.red", "???????.grn",
               "???????.blu", "???????.ir?", "???????.n??", "???????.sur"};
    c.decode = DecodeVikingLanderRaw;
    c.outputBase = [](const std::filesystem::path& input) {
        return VikingLanderOutputBase(input, "");
    };
    c.skipPathsContainingExtension = true;
    c.recognise = RecogniseVikingLanderRaw;
    return c;
}

} // namespace halvorin

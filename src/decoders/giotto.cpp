// Giotto HMC images: a detached PDS label (*.lbl) beside a headerless image file: the one
// its ^IMAGE names, or where that is not there the one of the same name ending in ".img"
// (drawn, but never deleted for), in any spelling; 8-bit
// samples drawn as stored, 16-bit ones (most significant byte first) scaled from their own range.
// The mask lists every
// ".lbl", side files of the other commands among them, so only a detached image label counts.
#include "bitmap.h"
#include "decoder_toolkit.h"
#include "decoders.h"
#include "errors.h"
#include "names.h"
#include "pds3_label.h"
#include "pds_decoders.h"
#include "rawdata.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// Detached labels are a few kilobytes; this much decides what a ".lbl" is.
constexpr std::size_t kIdentifyBytes = 64 * 1024;
constexpr std::size_t kMaxLabelFile = std::size_t{1} << 20;
// HMC frames are at most a few hundred samples square.
constexpr std::size_t kMaxImageFile = std::size_t{32} << 20;

std::filesystem::path ImagePath(const std::filesystem::path& label) {
    return ReplaceExtension(label, ".img");
}

// The image file the label points at (a plain name in the label's folder), or the ".img"
// beside it when the pointer names no file. A name with a folder in it is not followed: a
// label must not send the reader elsewhere on the disk.
std::filesystem::path NamedImage(const std::filesystem::path& label, const PdsLabel& pds) {
    const auto pointer = pds.pointer("IMAGE");
    if (!pointer || pointer->file.empty()) return ImagePath(label);
    const std::filesystem::path name(pointer->file);
    if (name.has_parent_path() || name == "." || name == "..")
        throw DecodeError(label, "^IMAGE names a file outside the label's folder");
    return label.parent_path() / name;
}

// A label that names a mission other than Giotto describes another product's image.
bool NamesOtherMission(const PdsLabel& label) {
    return !NamesMission(label, "GIOTTO") && NamesAnyMission(label);
}

} // namespace

namespace {

// Whether a label (text, its file's first bytes) is a detached image label rather than
// another command's copy of an attached one. Files are looked at through files only.
bool DescribesDetachedImage(const std::filesystem::path& label, std::string_view text,
                            FileAccess& files) {
    const PdsLabel pds = PdsLabel::Parse(text, BadValues::Nothing); // a filter never throws
    if (!pds.integer(pds.image("LINES")) || !pds.integer(pds.image("LINE_SAMPLES"))) return false;
    // A pointer without a file name places the image in the label's own file: this is
    // the copy of an attached label that another command wrote beside its input.
    const auto pointer = pds.pointer("IMAGE");
    if (pointer && pointer->file.empty()) return false;
    // So is a label whose ".img" begins with the very same bytes.
    const auto image = files.find(ImagePath(label));
    if (!image || text.empty()) return true;
    RawData start;
    try {
        files.readHead(start, *image, text.size());
    } catch (const IoError&) {
        return true; // not a regular file, or unreadable: the decoder says why
    }
    return std::string_view(reinterpret_cast<const char*>(start.data()), start.count()) != text;
}

} // namespace

bool IsGiottoLabel(const std::filesystem::path& label, FileAccess& files) {
    RawData head;
    try {
        // Only regular files are opened (a FIFO would block); the decoder says why not.
        files.readHead(head, label, kIdentifyBytes);
    } catch (const IoError&) {
        return true;
    }
    return DescribesDetachedImage(label, HeadText(head), files);
}

Specificity RecogniseGiotto(const FileHead& head) {
    const auto label = TextPdsLabel(head.bytes);
    if (!label || !DescribesDetachedImage(head.path, HeadText(head.bytes), head.io()))
        return kNotThis;
    if (NamesMission(*label, "GIOTTO"))
        return NamesInstrument(*label, "HMC") ? kNamesInstrument : kNamesMission;
    // Galileo's and Cassini's detached labels point at their frames just the same.
    if (NamesOtherMission(*label)) return kNotThis;
    // Without the mission's name: an image label that points at the image file beside it.
    const auto pointer = label->pointer("IMAGE");
    return label->integer(label->image("LINES")) && label->integer(label->image("LINE_SAMPLES")) &&
                   pointer && !pointer->file.empty() &&
                   !std::filesystem::path(pointer->file).has_parent_path() &&
                   head.io().find(head.path.parent_path() / pointer->file)
               ? kLabelForm
               : kNotThis;
}

DecodeResult DecodeGiotto(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadInputFile(context, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);
    const std::int64_t samples = label.integer(label.image("LINE_SAMPLES")).value_or(0);
    const std::int64_t lines = label.integer(label.image("LINES")).value_or(0);
    CheckSides(input, samples, lines);
    const bool words = label.integer(label.image("SAMPLE_BITS")).value_or(8) > 8;
    const std::uint64_t start = label.dataOffset("IMAGE").value_or(0);

    const std::filesystem::path named = NamedImage(input, label);
    auto imagePath = context.io().find(named);
    const bool asNamed = imagePath.has_value();
    if (!asNamed) imagePath = FindCompanion(context, input, ".img");
    if (!imagePath) throw IoError(ImagePath(input), ENOENT);
    const RawData& image = ReadCompanion(context, 0, *imagePath, kMaxImageFile);
    const RowLayout layout{static_cast<std::int64_t>(std::min<std::uint64_t>(start, image.count())),
                           0,
                           0,
                           static_cast<int>(samples),
                           static_cast<int>(lines),
                           words ? SampleType::U16BE : SampleType::U8};
    CheckLayout(*imagePath, layout, image);
    PrepareGrey(context.bitmap, layout.samples, layout.lines);

    // An odd-length 16-bit file ends in half a sample: its missing byte reads as 0.
    const auto held =
        static_cast<std::uint64_t>(image.count()) - static_cast<std::uint64_t>(layout.first);
    const std::uint64_t cut = held / 2;
    const bool halfSample =
        words && held % 2 == 1 && cut < static_cast<std::uint64_t>(samples * lines);
    const double cutValue = halfSample ? image.at(image.count() - 1) * 256.0 : 0.0;

    context.fill = DeclaredFillValues(label);
    GreyMap map = MeasureGreyMap(image, layout, context, false);
    // The cut sample widens a min..max range; one sample cannot move the percentiles.
    if (halfSample && context.stretchMode == StretchMode::MinMax) {
        SampleRange range = MeasureSamples(image, layout);
        range.add(cutValue);
        map.scale = LinearScale(range);
    }
    DecodeResult result = DrawRows(image, layout, map, context);
    if (halfSample) {
        const auto y = static_cast<int>(cut / static_cast<std::uint64_t>(samples));
        const auto x = static_cast<int>(cut % static_cast<std::uint64_t>(samples));
        context.bitmap.row(y)[x] = map.scale(cutValue);
        context.bitmap.setWord(x, y, static_cast<std::uint16_t>(cutValue));
        result.rows = std::max(result.rows, y + 1);
        result.complete = false;
    }
    // The label file is the label, whatever padding follows its END; the image file is
    // the image from where ^IMAGE puts it.
    const ByteAccount whole{label.length(), count, 0, 0};
    result.files = {asNamed ? Accounted(input, raw, whole)
                            : Unaccounted(input, raw,
                                          "its ^IMAGE names " + named.filename().string() +
                                              ", which is not there"),
                    ProveImage(*imagePath, image, 0, layout)};
    return EndAtLastRow(context.bitmap, std::move(result));
}

Command GiottoCommand() {
    Command c;
    c.id = "giotto";
    c.caption = "&Giotto";
    c.target = Target::SmallBodies;
    c.masks = {"*.lbl"};
    c.decode = DecodeGiotto;
    c.companions = {".img"};
    c.maxInputSize = kMaxLabelFile;
    c.nameFilter = [](const std::filesystem::path& label, FileAccess& files) {
        return IsGiottoLabel(label, files);
    };
    c.recognise = RecogniseGiotto;
    return c;
}

} // namespace halvorin

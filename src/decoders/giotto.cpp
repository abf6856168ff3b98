// Giotto HMC images: a detached PDS label (*.lbl) beside a headerless image file of the
// same name ending in ".img" in any spelling; 8-bit samples drawn as stored, 16-bit ones
// (most significant byte first) scaled from their own range. The mask lists every
// ".lbl", side files of the other commands among them, so only a detached image label counts.
#include "bitmap.h"
#include "decoders.h"
#include "errors.h"
#include "names.h"
#include "pds_decoders.h"
#include "pds_label.h"
#include "pds_samples.h"
#include "rawdata.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// Detached labels are a few kilobytes; this much decides what a ".lbl" is.
constexpr std::size_t kIdentifyBytes = 64 * 1024;

std::string ReadStart(const std::filesystem::path& path, std::size_t n) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

std::filesystem::path ImagePath(const std::filesystem::path& label) {
    return ReplaceExtension(label, ".img");
}

} // namespace

bool IsGiottoLabel(const std::filesystem::path& label) {
    std::ifstream probe(label, std::ios::binary);
    if (!probe) return true; // the decoder names the reason
    probe.close();
    const std::string text = ReadStart(label, kIdentifyBytes);
    const PdsLabel pds = PdsLabel::Parse(text);
    if (!pds.integer("LINES") || !pds.integer("LINE_SAMPLES")) return false;
    // A pointer without a file name places the image in the label's own file: this is
    // the copy of an attached label that another command wrote beside its input.
    const auto pointer = pds.pointer("IMAGE");
    if (pointer && pointer->file.empty()) return false;
    // So is a label whose ".img" begins with the very same bytes.
    if (const auto image = FindNoCase(ImagePath(label)))
        if (!text.empty() && ReadStart(*image, text.size()) == text) return false;
    return true;
}

DecodeResult DecodeGiotto(const std::filesystem::path& input, DecodeContext& context) {
    RawData& raw = context.raw;
    const std::size_t count = ReadRawFile(raw, input);
    const PdsLabel label = PdsLabel::Parse(raw.data(), count);
    const ImageGeometry geometry = CheckGeometry(input, label.integer("LINE_SAMPLES").value_or(0),
                                                 label.integer("LINES").value_or(0));
    const bool words = label.integer("SAMPLE_BITS").value_or(8) > 8;
    const std::uint64_t start = label.dataOffset("IMAGE").value_or(0);

    const auto imagePath = FindNoCase(ImagePath(input));
    if (!imagePath) throw IoError(ImagePath(input), ENOENT);
    ReadRawFile(raw, *imagePath);
    // An odd-length 16-bit file ends in half a sample; its missing byte reads as 0.
    const SampleImage image{raw, start, geometry,
                            words ? SampleFormat{2, true, SampleType::Unsigned} : SampleFormat{},
                            true};
    if (image.present() == 0) throw DecodeError(*imagePath, "the image file holds no sample");
    return words ? DrawScaled(image, context.bitmap) : DrawBytes(image, context.bitmap, nullptr);
}

Command GiottoCommand() {
    Command c;
    c.id = "giotto";
    c.caption = "Giotto";
    c.handler = "Giotto1Click";
    c.masks = {"*.lbl"};
    c.decode = DecodeGiotto;
    c.result = ResultUse::Height;
    c.nameFilter = IsGiottoLabel;
    return c;
}

} // namespace halvorin

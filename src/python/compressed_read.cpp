/*
 * Reads a compressed image through the caller's FileAccess and decodes it entirely in memory. The
 * same raw bytes are used twice: first for the pixels, size and completeness verdict, then for the
 * label, which is turned into text in a copy of the file's start.
 */
#include "compressed_read.h"

#include "decompression_record.h"
#include "errors.h"
#include "imq.h"
#include "rawdata.h"
#include "record_label.h"

namespace halvorin::python {
namespace {

// The first pass tells the two label forms apart by the file's name, and so do we: the
// text must be the one its ".lbl" would hold.
bool IsVikingOrbiterName(const std::filesystem::path& input) {
    const std::string name = input.filename().string();
    return !name.empty() && (name[0] == 'F' || name[0] == 'f');
}

} // namespace

Decompressed DecompressInMemory(const Command& firstPass, const std::filesystem::path& input,
                                FileAccess& files) {
    RawData raw;
    raw.setSizeCap(firstPass.maxInputSize);
    files.read(raw, input, raw.sizeCap());
    Decompressed out;
    imq::DecompressedImage image;
    try {
        image = imq::Decompress({raw.data(), raw.count()});
    } catch (const imq::ImqError& e) {
        // The decoder's error does not name the file, so it is rethrown with the path.
        throw DecodeError(input, e.what());
    }
    out.lines = static_cast<int>(image.summary.lines);
    out.samples = static_cast<int>(image.summary.layout.width);
    // The checksum and the record both need the image whole, so they come before its pixels are
    // moved out.
    const std::uint64_t checksum = imq::PixelChecksumOf(image.pixels);
    out.incomplete =
        imq::RecordOf(image.summary, {raw.count(), 0, raw.count(), 0, 0}, checksum).incomplete;
    out.pixels = std::move(image.pixels);

    RawData label;
    label.assign(raw.data(), std::min(raw.count(), kLabelWindow + 1));
    int samples = 0;
    int lines = 0;
    const std::size_t length = ScanLinesAndSamples(label, samples, lines);
    const auto n = static_cast<std::ptrdiff_t>(length);
    if (IsVikingOrbiterName(input))
        NulLabelToText(label, n);
    else
        RecordLabelToText(label, n);
    // Clamped to the bytes label holds, in case the reported length is larger.
    out.label.assign(reinterpret_cast<const char*>(label.data()), std::min(length, label.count()));
    return out;
}

} // namespace halvorin::python

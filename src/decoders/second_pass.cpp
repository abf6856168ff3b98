// Both second passes read what pcdcomp left: a ".xxx" file of bare 8-bit pixels, line
// after line, whose size only the ".lbl" side file of the first pass knows.
#include "second_pass.h"

#include "bitmap.h"
#include "brightness.h"
#include "errors.h"
#include "labels.h"
#include "names.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace halvorin {
namespace {

// A missing or unreadable side file leaves the defaults: the missions' sizes are fixed.
void ReadGeometry(const std::filesystem::path& input, RawData& raw, int& samples, int& lines) {
    const auto label = FindNoCase(LabelPath(input));
    if (!label) return;
    try {
        ReadRawHead(raw, *label, kLabelWindow);
    } catch (const IoError&) {
        return;
    }
    ScanLinesAndSamples(raw, samples, lines);
}

void CheckGeometry(const std::filesystem::path& input, int samples, int lines) {
    const bool sides =
        samples >= 1 && lines >= 1 && samples <= kSecondPassMaxSide && lines <= kSecondPassMaxSide;
    if (!sides || static_cast<long long>(samples) * lines > kSecondPassMaxPixels)
        throw DecodeError(input, "unusable image size " + std::to_string(samples) + " x " +
                                     std::to_string(lines) + " in the label side file");
}

} // namespace

DecodeResult DecodeSecondPass(const std::filesystem::path& input, DecodeContext& context,
                              int defaultSamples, int defaultLines) {
    int samples = defaultSamples;
    int lines = defaultLines;
    ReadGeometry(input, context.raw, samples, lines);
    CheckGeometry(input, samples, lines);

    const RawData& raw = context.raw;
    const std::size_t count = ReadRawFile(context.raw, input);
    // An empty file means pcdcomp failed; a black picture would pass for a result and,
    // with deletion on, cost the user the compressed original.
    if (count == 0) throw DecodeError(input, "the decompressed image is empty");

    std::array<std::uint8_t, 256> map{};
    for (int v = 0; v < 256; ++v) map[v] = static_cast<std::uint8_t>(v);
    if (context.stretch) {
        // Over the whole file, also bytes beyond the picture: the range is the file's.
        context.range.MeasureRange(raw, 0, static_cast<std::ptrdiff_t>(count) - 1);
        for (int v = 0; v < 256; ++v)
            map[v] = context.range.StretchValue(static_cast<std::uint8_t>(v));
    }

    Bitmap& bitmap = context.bitmap;
    bitmap.reset(samples, lines, PixelFormat::Grey8);
    const auto width = static_cast<std::size_t>(samples);
    for (int y = 0; y < lines; ++y) {
        const std::size_t from = static_cast<std::size_t>(y) * width;
        if (from >= count) break; // a short file: the rest stays black
        const std::size_t have = std::min(width, count - from);
        std::uint8_t* row = bitmap.row(y);
        const std::uint8_t* bytes = raw.data() + from;
        for (std::size_t x = 0; x < have; ++x) row[x] = map[bytes[x]];
    }
    // A cut-off decompression is shorter than its label says: drawn, never a reason to
    // delete anything.
    return {lines, count == width * static_cast<std::size_t>(lines)};
}

} // namespace halvorin

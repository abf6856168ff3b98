// Integer bands drawn through tables by code (band_codes.h): each rule of DrawPlanes
// (raster_greys.h) is applied once per value the bands hold instead of once per sample.
#include "band_codes.h"
#include "bitmap.h"
#include "raster_draw.h"
#include "raster_greys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <memory>

namespace halvorin {
namespace {

// The codes the bands hold where a range is measured (`mode`, and the 16-bit picture's
// min..max where `words`), counted where a range needs them; else every code, for bytes
// drawn as stored.
CodeTally TallyFor(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                   const std::vector<int>& bands, const StretchMode* mode, bool words) {
    CodeTally tally;
    if (!mode && !words) {
        tally.high = CodeCount(a) - 1;
        return tally;
    }
    tally = SpanCodes(a, data, count, bands);
    if ((mode && RangeCounts(a, tally, *mode)) ||
        (words && RangeCounts(a, tally, StretchMode::MinMax)))
        CountCodes(a, data, count, bands, tally);
    return tally;
}

// A table by code (CodeSlot) with the entry rule(values, n, out) makes of each value of
// the tally's span, a chunk of codes at a time; the slots of other codes left unwritten.
template <class T, class Rule>
std::unique_ptr<T[]> Table(const RasterArray& a, const CodeTally& tally, Rule&& rule) {
    auto table = std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(CodeCount(a)));
    constexpr int kChunk = 1024;
    std::array<float, kChunk> values;
    std::array<T, kChunk> entries;
    for (int i = 0; i < tally.span(); i += kChunk) {
        const int m = std::min(kChunk, tally.span() - i);
        CodeValues(a, tally.low + i, m, values.data());
        rule(values.data(), m, entries.data());
        for (int j = 0; j < m; ++j)
            table[CodeSlot(a, tally.low + i + j)] = entries[static_cast<std::size_t>(j)];
    }
    return table;
}

// The picture's samples as the bitmap keeps them: most significant byte first.
std::uint16_t AsStored(std::uint16_t word) {
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint16_t>(word << 8 | word >> 8);
    return word;
}

BandHeld DrawGrey(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
                  const CodeTally& tally, const SampleRange* range, bool words, Bitmap& bitmap) {
    // Every pixel is written below, held or not: no clearing first.
    bitmap.resizeForOverwrite(a.samples, a.lines, PixelFormat::Grey8);
    const auto greys = Table<std::uint8_t>(
        a, tally, [&](const float* v, int n, std::uint8_t* out) { GreyRow(v, n, range, out); });
    const BandHeld held = LookUpBand(a, data, count, band, greys.get(), bitmap.row(0), 1);
    if (!words) return held;
    bitmap.enableWords();
    const WordRule rule(a, WordRule::Measures(a) ? CodeRange(a, tally, StretchMode::MinMax)
                                                 : SampleRange{});
    const auto samples =
        Table<std::uint16_t>(a, tally, [&](const float* v, int n, std::uint16_t* out) {
            for (int i = 0; i < n; ++i) out[i] = AsStored(rule(v[i]));
        });
    LookUpBand(a, data, count, band, samples.get(), bitmap.wordRow(0), 2);
    return held;
}

std::vector<BandHeld> DrawColour(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                                 const std::vector<int>& bands, const CodeTally& tally,
                                 const LinearScale* scale, Bitmap& bitmap) {
    bitmap.resizeForOverwrite(a.samples, a.lines, PixelFormat::Rgb24);
    const auto levels =
        Table<std::uint8_t>(a, tally, [&](const float* v, int n, std::uint8_t* out) {
            for (int i = 0; i < n; ++i) out[i] = ColourLevel(v[i], scale);
        });
    std::vector<BandHeld> held;
    for (std::size_t c = 0; c < 3; ++c)
        held.push_back(LookUpBand(a, data, count, bands[c], levels.get(), bitmap.row(0) + c, 3));
    return held;
}

} // namespace

bool DrawsByCode(const RasterArray& array, const std::vector<int>& bands) {
    return HasCodes(array) && (bands.size() == 1 || bands.size() == 3) &&
           std::int64_t{array.samples} * array.lines >= CodeCount(array);
}

std::vector<BandHeld> DrawCodes(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                                const std::vector<int>& bands, DecodeContext& context) {
    const bool asStored = PlainBytes(a) && !context.stretch;
    const bool colour = bands.size() == 3;
    const bool words =
        !colour && context.keepWords && a.element != Element::U8 && a.element != Element::S8;
    const CodeTally tally =
        TallyFor(a, data, count, bands, asStored ? nullptr : &context.stretchMode, words);
    const SampleRange range = asStored ? SampleRange{} : CodeRange(a, tally, context.stretchMode);
    if (colour) {
        const LinearScale scale(range);
        return DrawColour(a, data, count, bands, tally, asStored ? nullptr : &scale,
                          context.bitmap);
    }
    return {DrawGrey(a, data, count, bands.front(), tally, asStored ? nullptr : &range, words,
                     context.bitmap)};
}

} // namespace halvorin

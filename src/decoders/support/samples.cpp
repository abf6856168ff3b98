/*
 * Finds the smallest and largest sample of an image and builds the 256-entry tables that map 8-bit
 * pixels. Each measuring loop goes row by row, asks HeldSamples which samples of the row the data
 * holds, and reads those alone. MeasureSamples picks the loop by sample type and gathers the
 * result in a SampleRange, which stays empty when nothing was met. MeasureStretch uses the same
 * byte loop, but stores the extremes in the caller's BrightnessRange before building the table
 * from it.
 */
#include "samples.h"

#include "brightness.h"
#include "rawdata.h"
#include "row_layout.h"

#include <algorithm>
#include <stdexcept>

namespace halvorin {

ByteTable IdentityTable() noexcept {
    ByteTable table{};
    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
    // end.
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(v);
    return table;
}

ByteTable StretchTable(const BrightnessRange& range) noexcept {
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = range.StretchValue(static_cast<std::uint8_t>(v));
    return table;
}

namespace {

constexpr bool IsFloat(SampleType type) {
    return type == SampleType::F32BE || type == SampleType::F32LE;
}

template <SampleType type>
void AddRows(const RawData& raw, const RowLayout& layout, [[maybe_unused]] const FillValues& fill,
             SampleRange& range) {
    // Floats go to range one at a time, since add() must drop NaN and no-data magnitudes; integers
    // are kept in lo and hi and handed over once at the end.
    constexpr int width = SampleBytes(type);
    // Integers need no finiteness test and compare faster as integers.
    [[maybe_unused]] int lo = 1 << 30;
    [[maybe_unused]] int hi = -(1 << 30);
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        // Skips the bytes before the image, y whole rows, the line prefix and the samples not
        // held. With 2-byte samples and span.begin 3 the last step is 6 bytes.
        const std::uint8_t* p = raw.data() + layout.first + y * layout.rowStride() + layout.prefix +
                                std::int64_t{span.begin} * width;
        for (int x = span.begin; x < span.end; ++x, p += width) {
            if constexpr (IsFloat(type)) {
                const double v = SampleValue(p, type);
                if (!fill.contains(v)) range.add(v);
            } else {
                const int v = static_cast<int>(SampleValue(p, type));
                lo = v < lo ? v : lo;
                hi = v > hi ? v : hi;
            }
        }
    }
    if constexpr (!IsFloat(type)) {
        // S8 bytes 0xFF and 0x05 arrive here as lo -1 and hi 5. With no sample held, range must
        // stay empty rather than take the start values.
        if (lo <= hi) {
            range.add(lo);
            range.add(hi);
        }
    }
}

// 16-bit integers compared as integers: a large frame's range in a fraction of the time
// the general path (a double per sample) takes.
template <bool little, bool sign>
void AddWordRows(const RawData& raw, const RowLayout& layout, SampleRange& range) {
    // Signed and unsigned words together span -32768..65535, so these starts lose to the first
    // sample of either kind.
    int lo = 65536;
    int hi = -65537;
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* p = raw.data() + layout.first + y * layout.rowStride() + layout.prefix +
                                std::int64_t{span.begin} * 2;
        for (int x = span.begin; x < span.end; ++x, p += 2) {
            // Built from single bytes, so neither host byte order nor alignment matters: 0xFF 0xFE
            // is 65534 big-endian and 65279 little-endian.
            const int u = little ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
            // The narrowing cast brings the sign back: 65534 becomes -2.
            const int v = sign ? static_cast<std::int16_t>(u) : u;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    if (lo <= hi) {
        range.add(lo);
        range.add(hi);
    }
}

// The smallest and largest byte of an 8-bit image; max < min when it holds none.
std::pair<int, int> ByteExtremes(const RawData& raw, const RowLayout& layout) {
    // Crossed on purpose: a single byte b makes both b, even for 0 or 255, so lo > hi can only
    // mean that no byte was met.
    int lo = 255;
    int hi = 0;
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* p =
            raw.data() + layout.first + y * layout.rowStride() + layout.prefix + span.begin;
        // Plain loops: the compiler vectorises these, not std::minmax_element.
        std::uint8_t mn = 255;
        std::uint8_t mx = 0;
        for (int x = 0; x < span.end - span.begin; ++x) {
            mn = p[x] < mn ? p[x] : mn;
            mx = p[x] > mx ? p[x] : mx;
        }
        // The template argument is spelled out because lo is an int and mn a byte, which std::min
        // cannot deduce together.
        lo = std::min<int>(lo, mn);
        hi = std::max<int>(hi, mx);
    }
    return {lo, hi};
}

} // namespace

// Only the float cases make use of fill; the byte and word loops are not even given it.
SampleRange MeasureSamples(const RawData& raw, const RowLayout& layout, const FillValues& fill) {
    SampleRange range;
    switch (layout.type) {
    case SampleType::U8: {
        const auto [lo, hi] = ByteExtremes(raw, layout);
        // Without this test an image holding no byte would report 0..255 as if measured, because
        // add() sorts the crossed pair 255 and 0.
        if (lo <= hi) {
            range.add(lo);
            range.add(hi);
        }
        break;
    }
    case SampleType::S8:
        AddRows<SampleType::S8>(raw, layout, fill, range);
        break;
    case SampleType::U16BE:
        AddWordRows<false, false>(raw, layout, range);
        break;
    case SampleType::U16LE:
        AddWordRows<true, false>(raw, layout, range);
        break;
    case SampleType::S16BE:
        AddWordRows<false, true>(raw, layout, range);
        break;
    case SampleType::S16LE:
        AddWordRows<true, true>(raw, layout, range);
        break;
    case SampleType::F32BE:
        AddRows<SampleType::F32BE>(raw, layout, fill, range);
        break;
    case SampleType::F32LE:
        AddRows<SampleType::F32LE>(raw, layout, fill, range);
        break;
    }
    return range;
}

ByteTable MeasureStretch(const RawData& raw, const RowLayout& layout, BrightnessRange& range) {
    // Tested before anything is measured, so range is unchanged when this throws.
    if (layout.type != SampleType::U8)
        throw std::invalid_argument("the brightness stretch is for 8-bit images");
    const auto [lo, hi] = ByteExtremes(raw, layout);
    range.Minbyte = static_cast<std::uint8_t>(lo);
    range.Maxbyte = static_cast<std::uint8_t>(hi);
    return StretchTable(range);
}

} // namespace halvorin

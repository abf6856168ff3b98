#include "samples.h"

#include "brightness.h"
#include "rawdata.h"
#include "row_layout.h"

#include <algorithm>
#include <stdexcept>

namespace halvorin {

ByteTable IdentityTable() noexcept {
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = static_cast<std::uint8_t>(v);
    return table;
}

ByteTable StretchTable(const BrightnessRange& range) noexcept {
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = range.StretchValue(static_cast<std::uint8_t>(v));
    return table;
}

namespace {

template <SampleType type>
void AddRows(const RawData& raw, const RowLayout& layout, SampleRange& range) {
    constexpr int width = SampleBytes(type);
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* p = raw.data() + layout.first + y * layout.rowStride() + layout.prefix +
                                std::int64_t{span.begin} * width;
        for (int x = span.begin; x < span.end; ++x, p += width) range.add(SampleValue(p, type));
    }
}

// The smallest and largest byte of an 8-bit image; max < min when it holds none.
std::pair<int, int> ByteExtremes(const RawData& raw, const RowLayout& layout) {
    int lo = 255;
    int hi = 0;
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* p =
            raw.data() + layout.first + y * layout.rowStride() + layout.prefix + span.begin;
        const auto [mn, mx] = std::minmax_element(p, p + (span.end - span.begin));
        lo = std::min<int>(lo, *mn);
        hi = std::max<int>(hi, *mx);
    }
    return {lo, hi};
}

} // namespace

SampleRange MeasureSamples(const RawData& raw, const RowLayout& layout) {
    SampleRange range;
    switch (layout.type) {
    case SampleType::U8: {
        const auto [lo, hi] = ByteExtremes(raw, layout);
        if (lo <= hi) {
            range.add(lo);
            range.add(hi);
        }
        break;
    }
    case SampleType::S8:
        AddRows<SampleType::S8>(raw, layout, range);
        break;
    case SampleType::U16BE:
        AddRows<SampleType::U16BE>(raw, layout, range);
        break;
    case SampleType::U16LE:
        AddRows<SampleType::U16LE>(raw, layout, range);
        break;
    case SampleType::S16BE:
        AddRows<SampleType::S16BE>(raw, layout, range);
        break;
    case SampleType::S16LE:
        AddRows<SampleType::S16LE>(raw, layout, range);
        break;
    case SampleType::F32BE:
        AddRows<SampleType::F32BE>(raw, layout, range);
        break;
    case SampleType::F32LE:
        AddRows<SampleType::F32LE>(raw, layout, range);
        break;
    }
    return range;
}

ByteTable MeasureStretch(const RawData& raw, const RowLayout& layout, BrightnessRange& range) {
    if (layout.type != SampleType::U8)
        throw std::invalid_argument("the brightness stretch is for 8-bit images");
    const auto [lo, hi] = ByteExtremes(raw, layout);
    range.Minbyte = static_cast<std::uint8_t>(lo);
    range.Maxbyte = static_cast<std::uint8_t>(hi);
    return StretchTable(range);
}

} // namespace halvorin

#include "band_codes.h"

#include "element_load.h"
#include "plane_reader.h"
#include "value_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <type_traits>

namespace halvorin {
namespace {

template <Element E>
constexpr int kCodeBias = -static_cast<int>(std::numeric_limits<ElementOf<E>>::min());

template <Element E, bool Swap> int CodeAt(const std::uint8_t* p) noexcept {
    return static_cast<int>(LoadElement<E, Swap>(p)) + kCodeBias<E>;
}

// The value at p's slot in a table by code (CodeSlot).
template <Element E> std::size_t SlotAt(const std::uint8_t* p) noexcept {
    if constexpr (ElementBytes(E) == 1) {
        return *p;
    } else {
        std::uint16_t bits;
        std::memcpy(&bits, p, sizeof bits);
        return bits;
    }
}

// Calls f with std::integral_constant<Element, E> and std::bool_constant<Swap> for an
// array whose values have codes: the one switch, outside every loop.
template <class F> decltype(auto) WithCodes(const RasterArray& a, F&& f) {
    using enum Element;
    const bool swap = SwapOn(a.order);
    switch (a.element) {
    case U8:
        return f(std::integral_constant<Element, U8>{}, std::false_type{});
    case S8:
        return f(std::integral_constant<Element, S8>{}, std::false_type{});
    case U16:
        return swap ? f(std::integral_constant<Element, U16>{}, std::true_type{})
                    : f(std::integral_constant<Element, U16>{}, std::false_type{});
    case S16:
        return swap ? f(std::integral_constant<Element, S16>{}, std::true_type{})
                    : f(std::integral_constant<Element, S16>{}, std::false_type{});
    default:
        throw std::invalid_argument("an array whose values have no codes");
    }
}

// Calls f(i, p) for the values of a run the data holds, p at the value's first byte;
// miss(i) for the others. Returns how many it held.
template <Element E, class Held, class Missing>
int EachValue(const ValueRun& run, const std::uint8_t* data, std::uint64_t count, Held&& f,
              Missing&& miss) {
    constexpr auto width = static_cast<std::uint64_t>(ElementBytes(E));
    if (run.held) {
        const std::uint8_t* first = data + run.start;
        // The stride a constant where it is the element's own width: the common case.
        if (run.step == static_cast<std::int64_t>(width))
            for (int i = 0; i < run.count; ++i) f(i, first + i * width);
        else
            for (int i = 0; i < run.count; ++i) f(i, first + i * run.step);
        return run.count;
    }
    int got = 0;
    for (int i = 0; i < run.count; ++i)
        if (const std::uint64_t at = run.at(i); at <= count && count - at >= width) {
            f(i, data + at);
            ++got;
        } else {
            miss(i);
        }
    return got;
}

// Two running bounds over a run and no branch, in the element's own type: the loop
// vectorises in lanes of its width.
template <Element E, bool Swap>
void Span(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
          CodeTally& tally) {
    using T = ElementOf<E>;
    T low = std::numeric_limits<T>::max();
    T high = std::numeric_limits<T>::min();
    bool any = false;
    ForEachRun(a, band, count, [&](const ValueRun& run) {
        const int got = EachValue<E>(
            run, data, count,
            [&](int, const std::uint8_t* p) {
                const T v = LoadElement<E, Swap>(p);
                low = v < low ? v : low;
                high = v > high ? v : high;
            },
            [](int) {});
        any = any || got > 0;
    });
    if (!any) return;
    const int first = static_cast<int>(low) + kCodeBias<E>;
    const int last = static_cast<int>(high) + kCodeBias<E>;
    tally.low = tally.empty() ? first : std::min(tally.low, first);
    tally.high = tally.empty() ? last : std::max(tally.high, last);
}

template <Element E, bool Swap>
void Count(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
           CodeTally& tally) {
    std::uint32_t* counts = tally.counts.data() - tally.low;
    ForEachRun(a, band, count, [&](const ValueRun& run) {
        EachValue<E>(
            run, data, count, [&](int, const std::uint8_t* p) { ++counts[CodeAt<E, Swap>(p)]; },
            [](int) {});
    });
}

template <Element E, class T>
BandHeld LookUp(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
                const T* table, std::uint8_t* out, std::size_t stride) {
    BandHeld held;
    ForEachRun(a, band, count, [&](const ValueRun& run) {
        std::uint8_t* row =
            out + (static_cast<std::size_t>(run.line) * a.samples + run.sample) * stride;
        const auto put = [row, stride](int i, T v) { std::memcpy(row + i * stride, &v, sizeof v); };
        const int got = EachValue<E>(
            run, data, count, [&](int i, const std::uint8_t* p) { put(i, table[SlotAt<E>(p)]); },
            [&](int i) { put(i, T{0}); });
        if (got > 0) held.rowsBegun = run.line + 1;
        if (got < run.count) held.complete = false;
    });
    return held;
}

// Codes are converted this many at a time, through buffers on the stack: a table of
// every value of a 16-bit span would be 256 KiB to allocate and fill per picture.
constexpr int kChunk = 1024;

// The codes' stored values as the file would hold them, for PlaneReader.
void CodeBytes(const RasterArray& a, int low, int n, std::uint8_t* out) {
    const int width = ElementBytes(a.element);
    const int bias = a.element == Element::S8 ? 128 : a.element == Element::S16 ? 32768 : 0;
    for (int i = 0; i < n; ++i) {
        const auto bits = static_cast<std::uint16_t>(low + i - bias);
        std::uint8_t* p = out + static_cast<std::size_t>(i) * width;
        if (width == 1) {
            p[0] = static_cast<std::uint8_t>(bits);
        } else if (a.order == Order::Big) {
            p[0] = static_cast<std::uint8_t>(bits >> 8);
            p[1] = static_cast<std::uint8_t>(bits);
        } else {
            p[0] = static_cast<std::uint8_t>(bits);
            p[1] = static_cast<std::uint8_t>(bits >> 8);
        }
    }
}

struct Counted {
    float value;
    std::uint32_t count;
};

// The value at rank k (from 0) of the counted values, which are in ascending order.
float AtRank(const std::vector<Counted>& sorted, std::uint64_t k) {
    std::uint64_t below = 0;
    for (const Counted& c : sorted) {
        below += c.count;
        if (k < below) return c.value;
    }
    return sorted.back().value;
}

// The mission products' percentile rule, as Percentiles over the planes applies it:
// ranks floor(0.5 % n) and ceil(99.5 % n) - 1; where both fall on one value, the whole
// range.
SampleRange CountedPercentiles(std::vector<Counted> values) {
    SampleRange range;
    if (values.empty()) return range;
    // A value is stored x scale + base rounded, which keeps the codes' order (or turns it
    // round, for a negative scale): a sort is only needed where that should not hold.
    const auto less = [](const Counted& a, const Counted& b) { return a.value < b.value; };
    if (!std::is_sorted(values.begin(), values.end(), less)) {
        std::reverse(values.begin(), values.end());
        if (!std::is_sorted(values.begin(), values.end(), less))
            std::sort(values.begin(), values.end(), less);
    }
    std::uint64_t n = 0;
    for (const Counted& c : values) n += c.count;
    const auto lowRank = static_cast<std::uint64_t>(std::floor(0.005 * static_cast<double>(n)));
    auto highRank = static_cast<std::uint64_t>(std::ceil(0.995 * static_cast<double>(n)));
    highRank = std::clamp<std::uint64_t>(highRank, 1, n) - 1;
    const float low = AtRank(values, lowRank);
    const float high = AtRank(values, highRank);
    if (low < high) {
        range.add(low);
        range.add(high);
        return range;
    }
    range.add(values.front().value);
    range.add(values.back().value);
    return range;
}

} // namespace

bool HasCodes(const RasterArray& a) noexcept {
    return a.element == Element::U8 || a.element == Element::S8 || a.element == Element::U16 ||
           a.element == Element::S16;
}

int CodeCount(const RasterArray& a) noexcept {
    return ElementBytes(a.element) == 1 ? 256 : 65536;
}

CodeTally SpanCodes(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                    const std::vector<int>& bands) {
    CodeTally tally;
    WithCodes(a, [&](auto element, auto swap) {
        for (const int band : bands)
            Span<decltype(element)::value, decltype(swap)::value>(a, data, count, band, tally);
    });
    return tally;
}

void CountCodes(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                const std::vector<int>& bands, CodeTally& tally) {
    tally.counts.assign(static_cast<std::size_t>(tally.span()), 0);
    if (tally.empty()) return;
    WithCodes(a, [&](auto element, auto swap) {
        for (const int band : bands)
            Count<decltype(element)::value, decltype(swap)::value>(a, data, count, band, tally);
    });
}

void CodeValues(const RasterArray& a, int low, int n, float* out) {
    const PlaneReader read(a);
    std::array<std::uint8_t, 2 * kChunk> bytes;
    for (int i = 0; i < n; i += kChunk) {
        const int m = std::min(kChunk, n - i);
        CodeBytes(a, low + i, m, bytes.data());
        read(bytes.data(), ElementBytes(a.element), m, out + i);
    }
}

bool RangeCounts(const RasterArray& a, const CodeTally& tally, StretchMode mode) {
    if (mode == StretchMode::Percentile) return true;
    if (tally.empty()) return false;
    float ends[2];
    CodeValues(a, tally.low, 1, &ends[0]);
    CodeValues(a, tally.high, 1, &ends[1]);
    return !(IsMeasurement(ends[0]) && IsMeasurement(ends[1]));
}

SampleRange CodeRange(const RasterArray& a, const CodeTally& tally, StretchMode mode) {
    SampleRange range;
    if (tally.empty()) return range;
    if (tally.counts.empty()) {
        // A value is stored x scale + base, rounded: that keeps the codes' order (or turns
        // it round), so with both ends measurements every code between is one too, and
        // the ends are the range.
        float ends[2];
        CodeValues(a, tally.low, 1, &ends[0]);
        CodeValues(a, tally.high, 1, &ends[1]);
        range.add(ends[0]);
        range.add(ends[1]);
        return range;
    }
    std::vector<Counted> measured;
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    std::array<float, kChunk> values;
    for (int i = 0; i < tally.span(); i += kChunk) {
        const int m = std::min(kChunk, tally.span() - i);
        CodeValues(a, tally.low + i, m, values.data());
        for (int j = 0; j < m; ++j) {
            const float v = values[static_cast<std::size_t>(j)];
            const std::uint32_t n = tally.counts[static_cast<std::size_t>(i + j)];
            if (n == 0 || !IsMeasurement(v)) continue;
            if (mode == StretchMode::Percentile) measured.push_back({v, n});
            low = std::min(low, v);
            high = std::max(high, v);
        }
    }
    if (mode == StretchMode::Percentile) return CountedPercentiles(std::move(measured));
    if (low <= high) {
        range.add(low);
        range.add(high);
    }
    return range;
}

std::size_t CodeSlot(const RasterArray& a, int code) noexcept {
    const int bias = a.element == Element::S8 ? 128 : a.element == Element::S16 ? 32768 : 0;
    const auto bits = static_cast<std::uint16_t>(code - bias);
    if (ElementBytes(a.element) == 1) return bits & 0xffu;
    return SwapOn(a.order) ? __builtin_bswap16(bits) : bits;
}

template <class T>
BandHeld LookUpBand(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
                    const T* table, std::uint8_t* out, std::size_t stride) {
    return WithCodes(a, [&](auto element, auto) {
        return LookUp<decltype(element)::value>(a, data, count, band, table, out, stride);
    });
}

template BandHeld LookUpBand(const RasterArray&, const std::uint8_t*, std::size_t, int,
                             const std::uint8_t*, std::uint8_t*, std::size_t);
template BandHeld LookUpBand(const RasterArray&, const std::uint8_t*, std::size_t, int,
                             const std::uint16_t*, std::uint8_t*, std::size_t);

} // namespace halvorin

#include "percentile.h"

#include "errors.h"
#include "pds3_label.h"
#include "rawdata.h"
#include "row_layout.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace halvorin {
namespace {

constexpr std::uint64_t kLowPerMille = 5;    // 0.5 %
constexpr std::uint64_t kHighPerMille = 995; // 99.5 %
constexpr int kFloatBins = 65536;

// The counted bins' points, as bin numbers. `values(bin)` gives a bin's lower and upper
// edge (the same value for integer bins).
struct BinPoints {
    int low = 0;
    int high = -1;
    int first = 0; // the lowest and highest bin with a count, for the flat fallback
    int last = -1;
};

BinPoints PointsOf(const std::vector<std::uint32_t>& counts) {
    std::uint64_t n = 0;
    for (const std::uint32_t c : counts) n += c;
    BinPoints p;
    if (n == 0) return p;
    const std::uint64_t lowRank = n * kLowPerMille / 1000;
    const std::uint64_t highRank = (n * kHighPerMille + 999) / 1000 - 1;
    std::uint64_t seen = 0;
    bool lowFound = false;
    p.first = -1;
    for (int bin = 0; bin < static_cast<int>(counts.size()); ++bin) {
        if (counts[bin] == 0) continue;
        if (p.first < 0) p.first = bin;
        p.last = bin;
        seen += counts[bin];
        if (!lowFound && seen > lowRank) {
            p.low = bin;
            lowFound = true;
        }
        if (p.high < 0 && seen > highRank) p.high = bin;
    }
    return p;
}

// Bins of integer values from `offset` (the type's smallest value) up.
SampleRange IntegerRange(const std::vector<std::uint32_t>& counts, int offset) {
    const BinPoints p = PointsOf(counts);
    SampleRange range;
    if (p.last < 0) return range;
    const bool flat = p.low == p.high;
    range.add((flat ? p.first : p.low) + offset);
    range.add((flat ? p.last : p.high) + offset);
    return range;
}

// Leaves the fill values' bins empty; values the type cannot hold are no concern.
void DropFill(std::vector<std::uint32_t>& counts, int offset, const FillValues& fill) {
    for (const auto& value : {fill.missing, fill.saturated}) {
        if (!value || *value != std::floor(*value)) continue;
        const double bin = *value - offset;
        if (bin >= 0 && bin < static_cast<double>(counts.size()))
            counts[static_cast<std::size_t>(bin)] = 0;
    }
}

struct TypeBins {
    int offset; // the smallest value
    int bins;
};

constexpr TypeBins BinsOf(SampleType type) {
    switch (type) {
    case SampleType::U8:
        return {0, 256};
    case SampleType::S8:
        return {-128, 256};
    case SampleType::U16BE:
    case SampleType::U16LE:
        return {0, 65536};
    case SampleType::S16BE:
    case SampleType::S16LE:
        return {-32768, 65536};
    default:
        return {0, 0};
    }
}

// Counts n bytes into 256 bins. Dark frames repeat one byte for long stretches, and
// counting each into the same bin waits for the previous count: four sets of bins
// taking turns keep those counts independent.
void CountBytes(const std::uint8_t* p, std::size_t n, std::size_t step, std::uint32_t* counts) {
    std::array<std::array<std::uint32_t, 256>, 4> part{};
    std::size_t i = 0;
    for (; i + 3 * step < n; i += 4 * step) {
        ++part[0][p[i]];
        ++part[1][p[i + step]];
        ++part[2][p[i + 2 * step]];
        ++part[3][p[i + 3 * step]];
    }
    for (; i < n; i += step) ++part[0][p[i]];
    for (int v = 0; v < 256; ++v) counts[v] += part[0][v] + part[1][v] + part[2][v] + part[3][v];
}

// Calls visit(pointer to sample) for every sample of the layout the data holds.
template <typename Visit>
void ForEachHeld(const RawData& raw, const RowLayout& layout, Visit visit) {
    const std::int64_t width = layout.sampleBytes();
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* p =
            raw.data() + layout.first + y * layout.rowStride() + layout.prefix + span.begin * width;
        visit(p, span.end - span.begin);
    }
}

template <SampleType type>
void CountIntegers(const RawData& raw, const RowLayout& layout,
                   std::vector<std::uint32_t>& counts) {
    constexpr int width = SampleBytes(type);
    constexpr int offset = BinsOf(type).offset;
    std::uint32_t* const c = counts.data();
    constexpr bool little = type == SampleType::U16LE || type == SampleType::S16LE;
    constexpr bool sign = type == SampleType::S16BE || type == SampleType::S16LE;
    ForEachHeld(raw, layout, [&](const std::uint8_t* p, int n) {
        if constexpr (type == SampleType::U8) {
            CountBytes(p, static_cast<std::size_t>(n), 1, c);
        } else if constexpr (width == 2) {
            // The bin of a signed word is its value + 32768: the word with its top bit flipped.
            for (int x = 0; x < n; ++x, p += 2) {
                const unsigned u = little ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
                ++c[sign ? u ^ 0x8000u : u];
            }
        } else {
            for (int x = 0; x < n; ++x, p += width)
                ++c[static_cast<int>(SampleValue(p, type)) - offset];
        }
    });
}

SampleRange FloatPercentiles(const RawData& raw, const RowLayout& layout, const FillValues& fill) {
    SampleRange all;
    ForEachHeld(raw, layout, [&](const std::uint8_t* p, int n) {
        for (int x = 0; x < n; ++x, p += 4) {
            const double v = SampleValue(p, layout.type);
            if (!fill.contains(v)) all.add(v);
        }
    });
    if (all.empty || !(all.max > all.min)) return all;
    const double span = all.max - all.min;
    std::vector<std::uint32_t> counts(kFloatBins, 0);
    ForEachHeld(raw, layout, [&](const std::uint8_t* p, int n) {
        for (int x = 0; x < n; ++x, p += 4) {
            const double v = SampleValue(p, layout.type);
            if (!IsMeasurement(v) || fill.contains(v)) continue;
            const auto bin = static_cast<int>((v - all.min) * (kFloatBins - 1) / span);
            ++counts[static_cast<std::size_t>(std::clamp(bin, 0, kFloatBins - 1))];
        }
    });
    const BinPoints p = PointsOf(counts);
    if (p.low == p.high) return all;
    const double binWidth = span / (kFloatBins - 1);
    SampleRange range;
    range.add(all.min + p.low * binWidth);
    range.add(std::min(all.max, all.min + (p.high + 1) * binWidth));
    return range;
}

// A real as a label writes it ("-3.4028227E+38", "-0.0", "0 <DN>"), read whole: sign,
// digits, fraction, exponent and an optional unit, nothing else.
std::optional<double> ParseReal(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    const auto trim = [&](std::string_view s) {
        while (!s.empty() && blank(s.front())) s.remove_prefix(1);
        while (!s.empty() && blank(s.back())) s.remove_suffix(1);
        return s;
    };
    std::string_view s = trim(text);
    if (!s.empty() && s.back() == '>') {
        const std::size_t unit = s.rfind('<');
        if (unit == std::string_view::npos) return std::nullopt;
        s = trim(s.substr(0, unit));
    }
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    // from_chars also takes "inf" and "nan", which no label writes as a number.
    if (s.find_first_of("iInN") != std::string_view::npos) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A fill value as the sample holds it. For float samples a radix form is the bit
// pattern of a 32-bit real (16#FF7FFFFB# is -3.4028227E+38, not 4286578683), and a real
// is rounded to float as the samples were, or -1.0E32 would never equal them; for
// integer samples a radix form is the integer it writes.
std::optional<double> FillValue(const PdsLabel& label, std::string_view keyword, bool floats) {
    const auto text = label.text(keyword);
    if (!text) return std::nullopt;
    if (text->find('#') != std::string::npos) {
        std::optional<std::int64_t> v;
        try {
            v = label.integer(keyword);
        } catch (const LabelValueError&) {
            return std::nullopt; // a fill constant that is no number declares no fill
        }
        if (!v) return std::nullopt;
        if (!floats) return static_cast<double>(*v);
        if (*v < 0 || *v > 0xFFFFFFFF) return std::nullopt;
        return static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(*v)));
    }
    const auto v = ParseReal(*text);
    // Beyond the largest float no sample can equal it (nor could it be converted).
    if (!v || !floats || !(std::fabs(*v) <= std::numeric_limits<float>::max())) return v;
    return static_cast<double>(static_cast<float>(*v));
}

} // namespace

SampleRange MeasurePercentiles(const RawData& raw, const RowLayout& layout,
                               const FillValues& fill) {
    const TypeBins bins = BinsOf(layout.type);
    if (bins.bins == 0) return FloatPercentiles(raw, layout, fill);
    std::vector<std::uint32_t> counts(static_cast<std::size_t>(bins.bins), 0);
    switch (layout.type) {
    case SampleType::U8:
        CountIntegers<SampleType::U8>(raw, layout, counts);
        break;
    case SampleType::S8:
        CountIntegers<SampleType::S8>(raw, layout, counts);
        break;
    case SampleType::U16BE:
        CountIntegers<SampleType::U16BE>(raw, layout, counts);
        break;
    case SampleType::U16LE:
        CountIntegers<SampleType::U16LE>(raw, layout, counts);
        break;
    case SampleType::S16BE:
        CountIntegers<SampleType::S16BE>(raw, layout, counts);
        break;
    case SampleType::S16LE:
        CountIntegers<SampleType::S16LE>(raw, layout, counts);
        break;
    default:
        break;
    }
    DropFill(counts, bins.offset, fill);
    return IntegerRange(counts, bins.offset);
}

SampleRange BytePercentiles(const std::uint8_t* bytes, std::size_t count, std::size_t step,
                            const FillValues& fill) {
    std::vector<std::uint32_t> counts(256, 0);
    CountBytes(bytes, count, step == 0 ? 1 : step, counts.data());
    DropFill(counts, 0, fill);
    return IntegerRange(counts, 0);
}

ByteTable PercentileTable(const SampleRange& range) noexcept {
    if (range.empty || !(range.max > range.min)) return IdentityTable();
    const LinearScale scale(range);
    ByteTable table{};
    for (int v = 0; v < 256; ++v) table[v] = scale(v);
    return table;
}

FillValues DeclaredFillValues(const PdsLabel& label, SampleType type) {
    const bool floats = type == SampleType::F32BE || type == SampleType::F32LE;
    const auto first = [&](std::initializer_list<std::string_view> keywords) {
        for (const std::string_view keyword : keywords)
            if (const auto v = FillValue(label, keyword, floats)) return v;
        return std::optional<double>();
    };
    FillValues fill;
    fill.missing = first({"MISSING_CONSTANT", "NULL", "CORE_NULL", "INVALID_CONSTANT"});
    fill.saturated = first({"SATURATED", "HIGH_REPR_SATURATION", "CORE_HIGH_REPR_SATURATION",
                            "HIGH_INSTR_SATURATION", "CORE_HIGH_INSTR_SATURATION"});
    return fill;
}

} // namespace halvorin

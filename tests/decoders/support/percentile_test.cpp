#include "bitmap.h"
#include "brightness.h"
#include "draw_image.h"
#include "pds3_label.h"
#include "percentile.h"
#include "rawdata.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace halvorin {
namespace {

using Bytes = std::vector<std::uint8_t>;

RawData Raw(const Bytes& bytes) {
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    return raw;
}

Bytes Words(const std::vector<int>& values, bool little) {
    Bytes out;
    for (const int v : values) {
        const auto u = static_cast<std::uint16_t>(v);
        const auto hi = static_cast<std::uint8_t>(u >> 8), lo = static_cast<std::uint8_t>(u);
        out.insert(out.end(), little ? std::initializer_list<std::uint8_t>{lo, hi}
                                     : std::initializer_list<std::uint8_t>{hi, lo});
    }
    return out;
}

Bytes Floats(const std::vector<float>& values) {
    Bytes out;
    for (const float f : values) {
        const auto bits = std::bit_cast<std::uint32_t>(f);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return out;
}

// n samples: 1000 + i for i < n, with `hot` samples at the end replaced by `hotValue`.
std::vector<int> Ramp(int n, int hot = 0, int hotValue = 0) {
    std::vector<int> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i >= n - hot ? hotValue : 1000 + i;
    return v;
}

struct PercentileCase {
    std::string name;
    Bytes bytes;
    SampleType type;
    int samples;
    FillValues fill;
    bool empty;
    double low, high;
};

TEST(MeasurePercentiles, PointsOfTheHistogram) {
    const Bytes ramp1000 = Words(Ramp(1000), false);
    const Bytes hot = Words(Ramp(1000, 1, 65535), false);
    // 990 samples of 1000..1989, then 10 fill samples of 0 the label declares missing.
    std::vector<int> withFill = Ramp(990);
    withFill.resize(1000, 0);
    std::vector<int> saturatedEdge = Ramp(900);
    saturatedEdge.resize(1000, 65535);
    std::vector<int> mostlyFlat(1000, 50);
    mostlyFlat[3] = 40;
    mostlyFlat[7] = 60;
    std::vector<int> negatives = Ramp(200);
    for (int& v : negatives) v -= 3000; // -2000 .. -1801
    Bytes bytes(200);
    for (int i = 0; i < 200; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    bytes[199] = 255; // one hot byte

    const PercentileCase cases[] = {
        // Rank floor(0.005 n) and ceil(0.995 n) - 1 of 1000 samples: 5 and 994.
        {"Ramp", ramp1000, SampleType::U16BE, 1000, {}, false, 1005, 1994},
        {"LittleEndianTheSame",
         Words(Ramp(1000), true),
         SampleType::U16LE,
         1000,
         {},
         false,
         1005,
         1994},
        // One hot pixel cannot reach the top point.
        {"HotPixelLeftOut", hot, SampleType::U16BE, 1000, {}, false, 1005, 1994},
        // Declared fill takes no part: the points come from the 990 others.
        {"MissingZeroLeftOut", Words(withFill, false), SampleType::U16BE, 1000,
         FillValues{0.0, std::nullopt}, false, 1004, 1985},
        // Undeclared, the same zeros are samples: the low point falls on them.
        {"UndeclaredZeroCounts",
         Words(withFill, false),
         SampleType::U16BE,
         1000,
         {},
         false,
         0,
         1984},
        {"SaturatedLeftOut", Words(saturatedEdge, false), SampleType::U16BE, 1000,
         FillValues{std::nullopt, 65535.0}, false, 1004, 1895},
        // Both points on one value: the range of every sample instead.
        {"MostlyFlatFallsBackToTheFullRange",
         Words(mostlyFlat, false),
         SampleType::U16BE,
         1000,
         {},
         false,
         40,
         60},
        {"AllEqual", Words(std::vector<int>(10, 7), false), SampleType::U16BE, 10, {}, false, 7, 7},
        {"SignedWords", Words(negatives, false), SampleType::S16BE, 200, {}, false, -1999, -1802},
        {"Bytes", bytes, SampleType::U8, 200, {}, false, 1, 198},
        {"OnlyFill", Words(std::vector<int>(10, 0), false), SampleType::U16BE, 10,
         FillValues{0.0, std::nullopt}, true, 0, 0},
        {"NoSampleHeld", Bytes{1}, SampleType::U16BE, 10, {}, true, 0, 0},
    };
    for (const PercentileCase& c : cases) {
        const RawData raw = Raw(c.bytes);
        const RowLayout layout{0, 0, 0, c.samples, 1, c.type};
        const SampleRange r = MeasurePercentiles(raw, layout, c.fill);
        EXPECT_EQ(r.empty, c.empty) << c.name;
        if (c.empty) continue;
        EXPECT_EQ(r.min, c.low) << c.name;
        EXPECT_EQ(r.max, c.high) << c.name;
    }
}

// Prefixes, padding and bytes past the data are never samples.
TEST(MeasurePercentiles, CountsOnlyTheHeldSamplesOfTheLayout) {
    Bytes bytes;
    for (int y = 0; y < 3; ++y) {
        bytes.push_back(0xFF); // a line prefix of hot bytes
        for (int x = 0; x < 4; ++x) bytes.push_back(static_cast<std::uint8_t>(10 + y * 4 + x));
    }
    bytes.resize(bytes.size() - 2); // the last row cut by two samples
    const SampleRange r = MeasurePercentiles(Raw(bytes), RowLayout{0, 0, 1, 4, 3, SampleType::U8});
    EXPECT_EQ(r.min, 10);
    EXPECT_EQ(r.max, 19);
}

TEST(MeasurePercentiles, FloatsLeaveOutNanInfinityAndFillAndFindTheirPoints) {
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> values;
    for (int i = 0; i < 1000; ++i) values.push_back(static_cast<float>(i) / 10.0f); // 0 .. 99.9
    values.push_back(std::nanf(""));
    values.push_back(inf);
    values.push_back(-inf);
    values.push_back(-5000.0f); // declared missing
    const RawData raw = Raw(Floats(values));
    const RowLayout layout{0, 0, 0, static_cast<int>(values.size()), 1, SampleType::F32BE};
    const SampleRange r = MeasurePercentiles(raw, layout, FillValues{-5000.0, std::nullopt});
    ASSERT_FALSE(r.empty);
    // Samples 5 and 994 of the sorted 1000: 0.5 and 99.4, to within a bin (99.9 / 65535).
    EXPECT_NEAR(r.min, 0.5, 0.002);
    EXPECT_NEAR(r.max, 99.4, 0.003);
}

// One marker of no measurement among 0..1000 leaves the points where they are without
// it, and so does a declared fill value; a frame of nothing else has no points.
TEST(MeasurePercentiles, FloatMarkersLeaveThePointsWhereTheyAre) {
    std::vector<float> ramp;
    for (int i = 0; i <= 1000; ++i) ramp.push_back(static_cast<float>(i));
    const auto measure = [](const std::vector<float>& values, const FillValues& fill) {
        const RawData raw = Raw(Floats(values));
        return MeasurePercentiles(
            raw, RowLayout{0, 0, 0, static_cast<int>(values.size()), 1, SampleType::F32BE}, fill);
    };
    const SampleRange plain = measure(ramp, {});
    ASSERT_FALSE(plain.empty);
    const float inf = std::numeric_limits<float>::infinity();
    for (const float marker : {-3.4028227e38f, 1e32f, std::nanf(""), inf, -inf, 5000.0f}) {
        std::vector<float> values = ramp;
        values.insert(values.begin() + 300, marker);
        const SampleRange r = measure(values, FillValues{std::nullopt, 5000.0});
        EXPECT_EQ(r.min, plain.min) << marker;
        EXPECT_EQ(r.max, plain.max) << marker;
    }
    const std::vector<float> markers = {-3.4028227e38f, 1e32f, std::nanf(""), inf, -inf};
    EXPECT_TRUE(measure(markers, {}).empty);
}

TEST(BytePercentiles, TakesEveryStepthByte) {
    Bytes bytes;
    for (int i = 0; i < 400; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(i / 2)); // the drawn bytes: 0..199
        bytes.push_back(255);                              // never drawn
    }
    const SampleRange r = BytePercentiles(bytes.data(), bytes.size(), 2);
    // 400 drawn bytes, two of each value: ranks 2 and 397.
    EXPECT_EQ(r.min, 1);
    EXPECT_EQ(r.max, 198);
    const SampleRange fill = BytePercentiles(bytes.data(), 20, 2, FillValues{0.0, std::nullopt});
    EXPECT_EQ(fill.min, 1); // the two zeros are fill
}

TEST(PercentileTable, LinearTruncatedAndClampedOrIdentityWhenFlat) {
    SampleRange r;
    r.add(10);
    r.add(200);
    const ByteTable t = PercentileTable(r);
    EXPECT_EQ(t[10], 0);
    EXPECT_EQ(t[200], 255);
    EXPECT_EQ(t[105], 127); // 127.5 truncated
    // Outside the points the greys saturate instead of wrapping around.
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[255], 255);
    SampleRange flat;
    flat.add(77);
    EXPECT_EQ(PercentileTable(flat), IdentityTable());
    EXPECT_EQ(PercentileTable(SampleRange{}), IdentityTable());
}

TEST(DeclaredFillValues, ReadsTheMissingAndSaturatedKeywords) {
    const struct {
        const char* label;
        std::optional<double> missing, saturated;
    } cases[] = {
        {"OBJECT = IMAGE\r\nMISSING_CONSTANT = 0\r\nSATURATED = 4095\r\nEND\r\n", 0.0, 4095.0},
        {"CORE_NULL = -32768\r\nCORE_HIGH_REPR_SATURATION = 32767\r\nEND\r\n", -32768.0, 32767.0},
        {"NULL = 0\r\nEND\r\n", 0.0, std::nullopt},
        {"LINES = 10\r\nEND\r\n", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const FillValues fill = DeclaredFillValues(PdsLabel::Parse(std::string(c.label)));
        EXPECT_EQ(fill.missing, c.missing) << c.label;
        EXPECT_EQ(fill.saturated, c.saturated) << c.label;
    }
}

// Labels write fill values as reals and radix forms too. For float samples a radix form
// is the bit pattern of a float and a real is the float it rounds to, so that each
// equals the sample that holds it; for integer samples a radix form is a whole number.
TEST(DeclaredFillValues, ReadsRealsAndRadixFormsAsTheSamplesHoldThem) {
    const auto bits = [](std::uint32_t b) { return static_cast<double>(std::bit_cast<float>(b)); };
    const double isisNull = bits(0xFF7FFFFBu); // -3.4028227E+38
    const struct {
        const char* label;
        SampleType type;
        std::optional<double> missing, saturated;
    } cases[] = {
        {"MISSING_CONSTANT = -3.4028227E+38\r\nEND\r\n", SampleType::F32LE, isisNull, std::nullopt},
        {"CORE_NULL = 16#FF7FFFFB#\r\nCORE_HIGH_REPR_SATURATION = 16#FF7FFFFF#\r\nEND\r\n",
         SampleType::F32BE, isisNull, bits(0xFF7FFFFFu)},
        {"CORE_NULL = 16#C2C80000#\r\nEND\r\n", SampleType::F32BE, -100.0, std::nullopt},
        // For integer samples the same form is the number it writes.
        {"CORE_NULL = 16#FF7FFFFB#\r\nEND\r\n", SampleType::U16BE, 4286578683.0, std::nullopt},
        {"NULL = 16#FFFF#\r\nEND\r\n", SampleType::U16LE, 65535.0, std::nullopt},
        {"CORE_NULL = -0.0\r\nEND\r\n", SampleType::F32LE, -0.0, std::nullopt},
        {"MISSING_CONSTANT = -1.0E32\r\nEND\r\n", SampleType::F32LE, static_cast<double>(-1.0e32f),
         std::nullopt},
        {"MISSING_CONSTANT = 0.1\r\nEND\r\n", SampleType::F32LE, static_cast<double>(0.1f),
         std::nullopt},
        {"MISSING_CONSTANT = 0.5 <DN>\r\nSATURATED = '4095.0'\r\nEND\r\n", SampleType::U16BE, 0.5,
         4095.0},
        // Beyond the largest float: kept as written, no float to round to.
        {"MISSING_CONSTANT = -1E39\r\nEND\r\n", SampleType::F32LE, -1e39, std::nullopt},
        // What is no number declares nothing: the next keyword is read.
        {"MISSING_CONSTANT = N/A\r\nNULL = +2.5E1\r\nEND\r\n", SampleType::F32LE, 25.0,
         std::nullopt},
        {"MISSING_CONSTANT = NaN\r\nSATURATED = 1.5.2\r\nEND\r\n", SampleType::F32LE, std::nullopt,
         std::nullopt},
        {"MISSING_CONSTANT = INF\r\nSATURATED = 1e5x\r\nEND\r\n", SampleType::F32LE, std::nullopt,
         std::nullopt},
        {"CORE_NULL = -16#00000001#\r\nEND\r\n", SampleType::F32LE, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const FillValues fill = DeclaredFillValues(PdsLabel::Parse(std::string(c.label)), c.type);
        EXPECT_EQ(fill.missing, c.missing) << c.label;
        EXPECT_EQ(fill.saturated, c.saturated) << c.label;
    }
    // The value as the sample holds it: -1.0E32 is never the double -1e32.
    const FillValues fill = DeclaredFillValues(
        PdsLabel::Parse("MISSING_CONSTANT = -1.0E32\r\nEND\r\n"), SampleType::F32BE);
    EXPECT_TRUE(fill.contains(static_cast<double>(-1.0e32f)));
    EXPECT_FALSE(fill.contains(-1.0e32));
}

struct GreyFixture {
    RawData raw;
    Bitmap bitmap{1, 1, PixelFormat::Grey8};
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, {}};
};

// The percentile mode reaches both kinds of picture: the stretch of 8-bit images and the
// scaling of 16-bit ones; neither moves the samples kept for a 16-bit picture.
TEST(MeasureGreyMap, PercentileModeSetsGreysButNeverTheKeptSamples) {
    GreyFixture f;
    const Bytes hot = Words(Ramp(1000, 1, 65535), false);
    f.raw.assign(hot.data(), hot.size());
    const RowLayout words{0, 0, 0, 1000, 1, SampleType::U16BE};
    f.context.keepWords = true;
    const GreyMap minMax = MeasureGreyMap(f.raw, words, f.context, false);
    EXPECT_LT(minMax.scale(1994), 4); // the hot pixel squeezes the frame into black
    f.context.stretchMode = StretchMode::Percentile;
    const GreyMap percentile = MeasureGreyMap(f.raw, words, f.context, false);
    EXPECT_EQ(percentile.scale(1005), 0);
    EXPECT_EQ(percentile.scale(1500), (1500 - 1005) * 255 / (1994 - 1005));
    EXPECT_EQ(percentile.scale(1994), 255);
    EXPECT_EQ(percentile.scale(65535), 255);
    EXPECT_TRUE(percentile.words);

    Bytes bytes(200);
    for (int i = 0; i < 200; ++i)
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i / 2);
    bytes[0] = 255; // hot
    f.raw.assign(bytes.data(), bytes.size());
    const RowLayout eight{0, 0, 0, 200, 1, SampleType::U8};
    // 8-bit samples only when the decoder stretches.
    EXPECT_EQ(MeasureGreyMap(f.raw, eight, f.context, false).table, IdentityTable());
    const GreyMap stretched = MeasureGreyMap(f.raw, eight, f.context, true);
    EXPECT_FALSE(stretched.words);
    EXPECT_EQ(stretched.table[1], 0);    // rank 1 of 200
    EXPECT_EQ(stretched.table[99], 255); // rank 198: the hot 255 is left out
}

} // namespace
} // namespace halvorin

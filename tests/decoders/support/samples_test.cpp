/*
 * Checks how raw bytes become sample values, how the range of those values is measured and how the
 * range turns into greys or 16-bit words. A SampleRange starts empty and grows with each value
 * added, leaving out what is no measurement; LinearScale and WordScale are then built from it and
 * applied value by value. MeasureSamples does the gathering over a row layout, so that labels,
 * prefixes and padding stay out. The last tests cover the byte tables that stretch 8-bit samples
 * between a darkest and a brightest value.
 */
#include "brightness.h"
#include "rawdata.h"
#include "row_layout.h"
#include "samples.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace halvorin {
namespace {

// The bytes stand in the order they have in a file, and there are as many as one sample of the
// type takes.
struct ValueCase {
    SampleType type;
    std::vector<std::uint8_t> bytes;
    double value;
};

// As a signed byte 200 is 200 - 256 = -56, and the word 0xFFFE is 65534 - 65536 = -2. The same two
// bytes 12 34 give 0x1234 or 0x3412 depending on the order.
TEST(Samples, ValuesOfEveryType) {
    const ValueCase cases[] = {
        {SampleType::U8, {200}, 200},
        {SampleType::S8, {200}, -56},
        {SampleType::U16BE, {0x12, 0x34}, 0x1234},
        {SampleType::U16LE, {0x12, 0x34}, 0x3412},
        {SampleType::S16BE, {0xFF, 0xFE}, -2},
        {SampleType::S16LE, {0xFE, 0xFF}, -2},
        {SampleType::F32BE, {0x3F, 0xC0, 0x00, 0x00}, 1.5},
        {SampleType::F32LE, {0x00, 0x00, 0xC0, 0xBF}, -1.5},
    };
    for (const ValueCase& c : cases) {
        EXPECT_EQ(static_cast<std::size_t>(SampleBytes(c.type)), c.bytes.size());
        EXPECT_EQ(SampleValue(c.bytes.data(), c.type), c.value)
            << "type " << static_cast<int>(c.type);
    }
}

// min and max are the ends of the measured range, v the value scaled with it and grey the expected
// result.
struct ScaleCase {
    double min, max, v;
    int grey;
};

// 65535 is 255 * 257, so 257 is the first value to reach grey 1. The range 0.1..0.7 checks that
// rounding in the division does not leave the maximum at 254. Infinity is black, unlike a finite
// value above the range, which is clamped to white.
TEST(Samples, LinearScaleMapsMinToBlackAndMaxToWhite) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const ScaleCase cases[] = {
        {10, 200, 10, 0},       {10, 200, 200, 255}, {10, 200, 105, 127}, // 127.5 truncated
        {10, 200, 0, 0},        {10, 200, 300, 255},                      // outside: clamped
        {0, 65535, 65535, 255}, {0, 65535, 257, 1},  {-1, 1, 0, 127},
        {0.1, 0.7, 0.7, 255},   {5, 5, 5, 0},        {5, 5, 900, 0}, // all equal: flat black
        {0, 1, nan, 0},         {0, 1, inf, 0},      {0, 1, -inf, 0},
    };
    for (const ScaleCase& c : cases) {
        SampleRange range;
        range.add(c.min);
        range.add(c.max);
        EXPECT_EQ(LinearScale(range)(c.v), c.grey) << c.min << ".." << c.max << " " << c.v;
    }
    EXPECT_EQ(LinearScale(SampleRange{})(42), 0) << "an empty range draws black";
}

// Markers of no measurement and blank values (a float product's fill) are black wherever
// they lie, in the 8-bit and the 16-bit picture alike, not white for being large; every
// other value is scaled as without them.
TEST(Samples, MarkersAndBlankValuesDrawBlackInBothScales) {
    SampleRange range;
    range.add(0);
    range.add(100);
    // Both blank values lie inside the range: without them 50 would be a middle grey and 100, the
    // maximum, white.
    const FillValues blank{50.0, 100.0};
    const LinearScale grey(range, 255, blank);
    const WordScale word(range, blank);
    for (const double marker : {1e32, -3.4028227e38, 3.4028227e38, 1e30, -1e30}) {
        EXPECT_EQ(grey(marker), 0) << marker;
        EXPECT_EQ(word(marker), 0) << marker;
        EXPECT_EQ(LinearScale(range)(marker), 0) << marker;
    }
    // Just below the bound the value is an ordinary one again, so it is clamped to white as
    // anything above 100 is.
    EXPECT_EQ(LinearScale(range)(9.9e29), 255);
    EXPECT_EQ(grey(50), 0);
    EXPECT_EQ(grey(100), 0);
    // Blank values change only their own result; the ends of the scale stay at 0 and 100.
    EXPECT_EQ(grey(75), LinearScale(range)(75));
    EXPECT_EQ(word(50), 0);
    EXPECT_EQ(word(100), 0);
    EXPECT_EQ(word(75), WordScale(range)(75));
    EXPECT_EQ(word(std::numeric_limits<double>::quiet_NaN()), 0);
}

// The NaN comes first, so it must not become the starting minimum or maximum that later values are
// compared with.
TEST(Samples, RangeSkipsNonFiniteValues) {
    SampleRange range;
    for (double v :
         {std::numeric_limits<double>::quiet_NaN(), 3.0, std::numeric_limits<double>::infinity(),
          -2.0, -std::numeric_limits<double>::infinity()})
        range.add(v);
    EXPECT_FALSE(range.empty);
    EXPECT_EQ(range.min, -2.0);
    EXPECT_EQ(range.max, 3.0);
}

// The bound between measurements and markers: 1e30 and beyond is no measurement, on
// either side of zero, and nothing below it is.
TEST(Samples, RangeSkipsMagnitudesOfTheNoDataBound) {
    const struct {
        double v;
        bool counts;
    } cases[] = {
        {-3.4028227e38, false}, {3.4028235e38, false}, {1e32, false},   {-1e32, false},
        {1e30, false},          {-1e30, false},        {9.99e29, true}, {-9.99e29, true},
        {65535, true},          {-0.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsMeasurement(c.v), c.counts) << c.v;
        // A fresh range for each value, so that empty tells whether this very value was taken.
        SampleRange range;
        range.add(c.v);
        EXPECT_EQ(range.empty, !c.counts) << c.v;
    }
}

// Two rows of two 16-bit samples behind a 1-byte prefix each, after a 3-byte label whose
// bytes, like the prefixes, hold values beyond every sample.
TEST(Samples, RangeCoversTheImageSamplesOnly) {
    const std::vector<std::uint8_t> bytes = {0xFF, 0xFF, 0xFF,             // label
                                             0xFF, 0x00, 0x05, 0x01, 0x00, // row 0
                                             0xFF, 0x00, 0x07, 0x00, 0x09, // row 1
                                             0xFF, 0xFF};                  // padding
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    // Each row takes 1 + 2 * 2 = 5 bytes, so the samples lie at offsets 4 to 7 and 9 to 12. They
    // read 5, 256, 7 and 9; the largest is the one whose high byte is set.
    const RowLayout layout{3, 0, 1, 2, 2, SampleType::U16BE};
    const SampleRange range = MeasureSamples(raw, layout);
    EXPECT_EQ(range.min, 5);
    EXPECT_EQ(range.max, 256);
}

TEST(Samples, RangeOfACutOffImageCoversWhatIsThere) {
    const std::vector<std::uint8_t> bytes = {9, 4, 7, 1};
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    // Row 0 holds 9, 4 and 7 and row 1 only the 1, which still counts as the minimum.
    const SampleRange range = MeasureSamples(raw, RowLayout{0, 0, 0, 3, 3, SampleType::U8});
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 9);
    // A layout starting behind the data finds no sample, and the range stays empty rather than
    // becoming 0..0.
    EXPECT_TRUE(MeasureSamples(raw, RowLayout{10, 0, 0, 3, 3, SampleType::U8}).empty);
}

TEST(Samples, FloatRangeIgnoresNaNSamples) {
    const std::vector<std::uint8_t> bytes = {0x00, 0x00, 0xC0, 0x7F,  // NaN
                                             0x00, 0x00, 0x80, 0x3F,  // 1
                                             0x00, 0x00, 0x00, 0x40}; // 2
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    const SampleRange range = MeasureSamples(raw, RowLayout{0, 0, 0, 3, 1, SampleType::F32LE});
    EXPECT_EQ(range.min, 1);
    EXPECT_EQ(range.max, 2);
}

// Writes each float with its lowest byte first on any machine: 1.0f becomes 00 00 80 3F, as
// SampleType::F32LE expects.
std::vector<std::uint8_t> FloatsLsb(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    return bytes;
}

// 0..1000 with one marker among them measures 0..1000 as without it; a declared fill
// value takes no part in a float range, but integer ranges count every sample.
TEST(Samples, FloatRangeLeavesOutMarkersAndFill) {
    const float inf = std::numeric_limits<float>::infinity();
    // The -7 is an ordinary number, left out only because it is passed as the fill value below;
    // the others are skipped on their own account.
    for (const float marker : {-3.4028227e38f, 1e32f, std::nanf(""), inf, -inf, -7.0f}) {
        std::vector<float> values;
        for (int i = 0; i <= 1000; ++i) values.push_back(static_cast<float>(i));
        // Put in the middle, so that valid samples stand on both sides of it; the row then has
        // 1002 samples.
        values.insert(values.begin() + 500, marker);
        RawData raw;
        const auto bytes = FloatsLsb(values);
        raw.assign(bytes.data(), bytes.size());
        const RowLayout layout{0, 0, 0, static_cast<int>(values.size()), 1, SampleType::F32LE};
        const SampleRange range = MeasureSamples(raw, layout, FillValues{-7.0, std::nullopt});
        EXPECT_EQ(range.min, 0) << marker;
        EXPECT_EQ(range.max, 1000) << marker;
    }
    const std::vector<std::uint8_t> words = {0x00, 0x00, 0x00, 0x05, 0x00, 0x09};
    RawData raw;
    raw.assign(words.data(), words.size());
    // 0 is declared as fill here and is still the minimum, since the samples are integers.
    const SampleRange integers = MeasureSamples(raw, RowLayout{0, 0, 0, 3, 1, SampleType::U16BE},
                                                FillValues{0.0, std::nullopt});
    EXPECT_EQ(integers.min, 0);
}

// With the range 10..200, byte 105 gives 95 * 255 / 190 = 127.5, truncated to 127.
TEST(Samples, StretchTablesFollowTheBrightnessRange) {
    EXPECT_EQ(IdentityTable()[77], 77);
    BrightnessRange range;
    range.Minbyte = 10;
    range.Maxbyte = 200;
    const ByteTable table = StretchTable(range);
    EXPECT_EQ(table[10], 0);
    EXPECT_EQ(table[105], 127);
    EXPECT_EQ(table[200], 255);
}

TEST(Samples, MeasureStretchCoversTheImageBytesOnly) {
    // Label byte 0 and prefix bytes 255 lie outside the image's 20..120.
    const std::vector<std::uint8_t> bytes = {0, 255, 20, 70, 255, 120, 60};
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    BrightnessRange range;
    // The range is an output: the call stores the darkest and brightest image byte in it and
    // returns the table stretched between them. The rows are 255 20 70 and 255 120 60, each led by
    // its prefix byte.
    const ByteTable table = MeasureStretch(raw, RowLayout{1, 0, 1, 2, 2, SampleType::U8}, range);
    EXPECT_EQ(range.Minbyte, 20);
    EXPECT_EQ(range.Maxbyte, 120);
    EXPECT_EQ(table[20], 0);
    EXPECT_EQ(table[120], 255);
    // The table has one entry per byte value, so a layout of 16-bit samples is refused.
    EXPECT_THROW(MeasureStretch(raw, RowLayout{0, 0, 0, 1, 1, SampleType::U16BE}, range),
                 std::invalid_argument);
}

} // namespace
} // namespace halvorin

#include "bitmap.h"
#include "rawdata.h"
#include "row_layout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// Bytes 0, 1, 2, ... (mod 251, so that no two rows look alike).
RawData Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<std::uint8_t>(k % 251);
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    return raw;
}

struct CopyCase {
    std::string name;
    std::size_t count; // bytes of data: 0, 1, 2, ...
    RowLayout layout;
    int rows;
    bool complete;
    // Expected grey of pixel (x, y): the byte at first + y * stride + prefix + x when the
    // data holds it, else black (8-bit identity cases only).
};

class CopyRowsCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRowsCases, DrawsWhatTheDataHoldsAndBlackElsewhere) {
    const CopyCase& c = GetParam();
    const RawData raw = Counting(c.count);
    Bitmap bitmap(c.layout.samples + 2, c.layout.lines + 1, PixelFormat::Grey8);
    for (int y = 0; y < bitmap.height(); ++y)
        std::fill(bitmap.row(y), bitmap.row(y) + bitmap.width(), 0xAA); // a previous file
    const DecodeResult result = CopyRows(raw, c.layout, GreyMap{}, bitmap);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.complete, c.complete);
    for (int y = 0; y < c.layout.lines; ++y) {
        for (int x = 0; x < c.layout.samples; ++x) {
            const std::int64_t b = c.layout.first + y * c.layout.rowStride() + c.layout.prefix + x;
            const std::int64_t want =
                b >= 0 && b < static_cast<std::int64_t>(c.count) ? b % 251 : 0;
            ASSERT_EQ(bitmap.row(y)[x], want) << "x " << x << " y " << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, CopyRowsCases,
    ::testing::Values(CopyCase{"Tight", 12, {0, 0, 0, 4, 3, SampleType::U8}, 3, true},
                      CopyCase{"BehindALabel", 20, {5, 0, 0, 5, 3, SampleType::U8}, 3, true},
                      CopyCase{"PrefixAndStride", 40, {2, 12, 3, 6, 3, SampleType::U8}, 3, true},
                      CopyCase{"EndsInsideARow", 10, {0, 0, 0, 4, 3, SampleType::U8}, 3, false},
                      CopyCase{"EndsAtARowStart", 8, {0, 0, 0, 4, 3, SampleType::U8}, 2, false},
                      CopyCase{"EndsInsideAPrefix", 14, {0, 10, 6, 4, 3, SampleType::U8}, 1, false},
                      CopyCase{
                          "StartsBeforeTheData", 12, {-6, 0, 0, 4, 3, SampleType::U8}, 3, false},
                      CopyCase{"NoDataAtAll", 5, {10, 0, 0, 4, 3, SampleType::U8}, 0, false},
                      CopyCase{"EmptyData", 0, {0, 0, 0, 4, 3, SampleType::U8}, 0, false}),
    [](const ::testing::TestParamInfo<CopyCase>& param) { return param.param.name; });

TEST(CopyRows, ScalesWideSamplesAndDropsAHalfSample) {
    // 16-bit big-endian 0, 100, 200 and a last sample cut after its first byte.
    const std::vector<std::uint8_t> bytes = {0, 0, 0, 100, 0, 200, 0};
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    const RowLayout layout{0, 0, 0, 2, 2, SampleType::U16BE};
    GreyMap map;
    map.scale = LinearScale(MeasureSamples(raw, layout));
    Bitmap bitmap(2, 2, PixelFormat::Grey8);
    const DecodeResult result = CopyRows(raw, layout, map, bitmap);
    EXPECT_EQ(result.rows, 2);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(bitmap.row(0)[0], 0);
    EXPECT_EQ(bitmap.row(0)[1], 127);
    EXPECT_EQ(bitmap.row(1)[0], 255);
    EXPECT_EQ(bitmap.row(1)[1], 0);
}

TEST(CopyRows, ByteTableAppliesToEightBitSamples) {
    const RawData raw = Counting(4);
    GreyMap map;
    for (int v = 0; v < 256; ++v) map.table[v] = static_cast<std::uint8_t>(255 - v);
    Bitmap bitmap(4, 1, PixelFormat::Grey8);
    CopyRows(raw, RowLayout{0, 0, 0, 4, 1, SampleType::U8}, map, bitmap);
    EXPECT_EQ(bitmap.row(0)[0], 255);
    EXPECT_EQ(bitmap.row(0)[3], 252);
}

TEST(CopyRows, RefusesABitmapItCannotDrawInto) {
    const RawData raw = Counting(16);
    const RowLayout layout{0, 0, 0, 4, 4, SampleType::U8};
    Bitmap small(3, 4, PixelFormat::Grey8);
    Bitmap colour(4, 4, PixelFormat::Rgb24);
    EXPECT_THROW(CopyRows(raw, layout, GreyMap{}, small), std::invalid_argument);
    EXPECT_THROW(CopyRows(raw, layout, GreyMap{}, colour), std::invalid_argument);
    Bitmap fine(4, 4, PixelFormat::Grey8);
    EXPECT_THROW(CopyRows(raw, RowLayout{0, -1, 0, 4, 4, SampleType::U8}, GreyMap{}, fine),
                 std::invalid_argument);
}

TEST(RowLayout, AtEndPutsTheLastRowAtTheDataEnd) {
    const RowLayout layout = AtEnd(RowLayout{0, 10, 2, 4, 3, SampleType::U16LE}, 100);
    EXPECT_EQ(layout.imageBytes(), 30);
    EXPECT_EQ(layout.first, 70);
    EXPECT_EQ(AtEnd(layout, 12).first, -18) << "a file shorter than its image";
}

TEST(RowLayout, CoverageCountsBegunAndCompleteRows) {
    const RawData raw = Counting(10);
    const Coverage c = MeasureCoverage(raw, RowLayout{0, 0, 0, 4, 4, SampleType::U8});
    EXPECT_EQ(c.rowsBegun, 3);
    EXPECT_EQ(c.completeRows, 2);
    EXPECT_FALSE(c.complete);
    EXPECT_TRUE(MeasureCoverage(raw, RowLayout{0, 0, 0, 5, 2, SampleType::U8}).complete);
}

TEST(RowLayout, HeldSamplesOfARowStartingBeforeTheData) {
    // Row starts at -3 with 2-byte samples: the sample at -1..0 is not whole, 1..2 is.
    const SampleSpan span = HeldSamples(RowLayout{-3, 0, 0, 4, 1, SampleType::U16BE}, 0, 6);
    EXPECT_EQ(span.begin, 2);
    EXPECT_EQ(span.end, 4);
}

} // namespace
} // namespace halvorin

/*
 * Checks how rows of samples lying in a file's bytes become a picture. A RowLayout tells where the
 * rows start, how far apart they are and what their samples look like; CopyRows uses it with a
 * GreyMap to fill a Bitmap, drawing black where the data has no sample. Scales are measured on the
 * data first and then handed to the copy through the map. Further tests compare the answers about
 * which rows and samples the data holds with a row-by-row count, including layouts that start
 * before the data or run past its end.
 */
#include "bitmap.h"
#include "rawdata.h"
#include "row_layout.h"

#include <bit>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// Bytes 0, 1, 2, ... (mod 251, so that no two rows look alike).
RawData Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // Byte 250 holds 250 and byte 251 holds 0 again, so the expected value of any offset is simply
    // the offset mod 251.
    for (std::size_t k = 0; k < n; ++k) bytes[k] = static_cast<std::uint8_t>(k % 251);
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    return raw;
}

// The layout's values are, in order, the first row's offset, the stride, the prefix bytes before
// the samples, the samples per row, the lines and the sample type. A stride of 0 makes the rows
// follow one another closely, each as long as its prefix and samples.
struct CopyCase {
    std::string name;
    std::size_t count; // bytes of data: 0, 1, 2, ...
    RowLayout layout;
    // Counts up to the last row with a sample in the data, so empty rows before it are included.
    int rows;
    bool complete;
    // Expected grey of pixel (x, y): the byte at first + y * stride + prefix + x when the
    // data holds it, else black (8-bit identity cases only).
};

class CopyRowsCases : public ::testing::TestWithParam<CopyCase> {};

TEST_P(CopyRowsCases, DrawsWhatTheDataHoldsAndBlackElsewhere) {
    const CopyCase& c = GetParam();
    const RawData raw = Counting(c.count);
    // Two columns and one row larger than the image, so that the border around it is checked for
    // black as well.
    Bitmap bitmap(c.layout.samples + 2, c.layout.lines + 1, PixelFormat::Grey8);
    for (int y = 0; y < bitmap.height(); ++y)
        std::fill(bitmap.row(y), bitmap.row(y) + bitmap.width(), 0xAA); // a previous file
    const DecodeResult result = CopyRows(raw, c.layout, GreyMap{}, bitmap);
    EXPECT_EQ(result.rows, c.rows);
    EXPECT_EQ(result.complete, c.complete);
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            // For PrefixAndStride the pixel (0, 1) comes from byte 2 + 1 * 12 + 3 + 0 = 17. The
            // sum is signed because a layout may start before the data, which gives a negative
            // offset.
            const std::int64_t b = c.layout.first + y * c.layout.rowStride() + c.layout.prefix + x;
            const bool image = x < c.layout.samples && y < c.layout.lines;
            const std::int64_t want =
                image && b >= 0 && b < static_cast<std::int64_t>(c.count) ? b % 251 : 0;
            ASSERT_EQ(bitmap.row(y)[x], want) << "x " << x << " y " << y;
        }
    }
}

// EndsInsideAPrefix has 14 bytes: row 1 starts at 10 but its samples only at 16, so a prefix alone
// does not count as a begun row and the result is 1. StartsBeforeTheData has row 0 at -6 to -3,
// wholly outside, yet rows is 3 because the last row is held; only complete tells that something
// is missing.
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
    // The scale has to be measured before the copy, over the same layout, since CopyRows takes the
    // map as it is given.
    map.scale = LinearScale(MeasureSamples(raw, layout));
    Bitmap bitmap(2, 2, PixelFormat::Grey8);
    const DecodeResult result = CopyRows(raw, layout, map, bitmap);
    // Row 1 counts as begun because its first sample is whole; the lone byte behind it makes no
    // sample and is drawn black.
    EXPECT_EQ(result.rows, 2);
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(bitmap.row(0)[0], 0);
    // 100 in the range 0..200 is 100 * 255 / 200 = 127.5, which is truncated.
    EXPECT_EQ(bitmap.row(0)[1], 127);
    EXPECT_EQ(bitmap.row(1)[0], 255);
    EXPECT_EQ(bitmap.row(1)[1], 0);
}

// 16-bit images go through a table of the scale's range where that is cheaper: it must
// give what scaling each sample would, for either byte order and signedness, for values
// inside and outside the scale's range (a range not measured on this image), blank
// values, a flat scale and images smaller than the range.
TEST(CopyRows, WordImagesMatchSampleBySampleScaling) {
    // Each entry builds its scale from the range measured on the generated image; some use the
    // range and others ignore it. The lambdas capture nothing, which is what lets them convert to
    // a plain function pointer.
    struct Scale {
        const char* name;
        LinearScale (*make)(const SampleRange& measured);
    };
    // The last member of SampleRange is its empty flag, so false is needed for the given ends to
    // count. In the blank case the largest sample itself is a blank value, and so black instead of
    // white.
    const Scale scales[] = {
        {"measured", [](const SampleRange& m) { return LinearScale(m); }},
        {"256 levels", [](const SampleRange& m) { return LinearScale(m, 256); }},
        {"narrower, fractional ends",
         [](const SampleRange&) {
             return LinearScale(SampleRange{100.5, 900.25, false});
         }},
        {"blank values",
         [](const SampleRange& m) {
             return LinearScale(m, 255, FillValues{m.min + 7, m.max});
         }},
        {"flat",
         [](const SampleRange& m) {
             return LinearScale(SampleRange{m.min, m.min, false});
         }},
        {"beyond the type", [](const SampleRange&) {
             return LinearScale(SampleRange{-70000, 70000, false});
         }}};
    // An image of side 5 has 25 samples, far fewer than the 65536 values of a word, while side 256
    // has exactly that many, so small and large images are both compared.
    for (SampleType type :
         {SampleType::U16BE, SampleType::U16LE, SampleType::S16BE, SampleType::S16LE})
        for (const int side : {5, 256})
            for (const unsigned mask : {0xffffu, 0x0fffu}) // every word; 12-bit data
                for (const Scale& scale : scales) {
                    std::vector<std::uint8_t> bytes(2 * side * side);
                    // The seed is fixed and set anew for each combination, so a failure can be
                    // repeated.
                    std::uint32_t seed = 12345;
                    for (std::size_t i = 0; i < bytes.size(); i += 2) {
                        // The unsigned product wraps around by definition. The shift drops the
                        // lowest bits, which repeat after short periods in a generator of this
                        // kind. The mask 0x0fff leaves values from 0 to 4095.
                        const unsigned word = ((seed = seed * 1103515245 + 12345) >> 8) & mask;
                        const bool big = type == SampleType::U16BE || type == SampleType::S16BE;
                        // The word 0x0ABC is stored as 0A BC for the big-endian types and as BC 0A
                        // for the others.
                        bytes[i + (big ? 0 : 1)] = static_cast<std::uint8_t>(word >> 8);
                        bytes[i + (big ? 1 : 0)] = static_cast<std::uint8_t>(word);
                    }
                    RawData raw;
                    raw.assign(bytes.data(), bytes.size());
                    const RowLayout layout{0, 0, 0, side, side, type};
                    GreyMap map;
                    map.scale = scale.make(MeasureSamples(raw, layout));
                    Bitmap bitmap(side, side, PixelFormat::Grey8);
                    ASSERT_TRUE(CopyRows(raw, layout, map, bitmap).complete);
                    // The expected grey comes from the same scale object, applied to each sample
                    // read straight from the bytes, so a difference can only stem from the way
                    // CopyRows applies it.
                    for (int y = 0; y < side; ++y)
                        for (int x = 0; x < side; ++x)
                            ASSERT_EQ(
                                bitmap.row(y)[x],
                                map.scale(SampleValue(bytes.data() + 2 * (y * side + x), type)))
                                << static_cast<int>(type) << " side " << side << " mask " << mask
                                << " " << scale.name << " x " << x << " y " << y;
                }
}

// The samples kept for a 16-bit picture, exactly: words as they are (signed ones + 32768),
// floats spread over 0..65535 of their finite range; samples the data lacks are 0.
TEST(CopyRows, KeepsTheSamplesForA16BitPicture) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Shifting the bit pattern gives the most significant byte first, whatever the byte order of
    // the machine running the test.
    const auto be32 = [](float f) {
        const auto b = std::bit_cast<std::uint32_t>(f);
        return std::vector<std::uint8_t>{
            static_cast<std::uint8_t>(b >> 24), static_cast<std::uint8_t>(b >> 16),
            static_cast<std::uint8_t>(b >> 8), static_cast<std::uint8_t>(b)};
    };
    std::vector<std::uint8_t> floats;
    // The finite values span -1 to 3, so 0 lies a quarter of the way up: 65535 / 4 = 16383.75,
    // kept as 16383. The NaN must not widen that range.
    for (float f : {-1.0f, 0.0f, 3.0f, nan}) {
        const auto b = be32(f);
        floats.insert(floats.end(), b.begin(), b.end());
    }
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes; // 2 x 2 samples, or less
        SampleType type;
        // Expected words row by row: entry i belongs to pixel (i % 2, i / 2).
        std::vector<std::uint16_t> words;
    } cases[] = {
        {"U16BE",
         {0x00, 0x01, 0xFF, 0xFF, 0x12, 0x34, 0x80, 0x00},
         SampleType::U16BE,
         {0x0001, 0xFFFF, 0x1234, 0x8000}},
        {"U16LE",
         {0x01, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x00, 0x80},
         SampleType::U16LE,
         {0x0001, 0xFFFF, 0x1234, 0x8000}},
        // -32768, -1, 0, 32767
        {"S16BE",
         {0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x7F, 0xFF},
         SampleType::S16BE,
         {0, 32767, 32768, 65535}},
        {"S16LE",
         {0x00, 0x80, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0x7F},
         SampleType::S16LE,
         {0, 32767, 32768, 65535}},
        // -1..3 over 0..65535, truncated; NaN is 0.
        {"F32BE", floats, SampleType::F32BE, {0, 16383, 65535, 0}},
        // The last sample cut after one byte, and a row that never began: 0.
        {"CutOff", {0x12, 0x34, 0x56}, SampleType::U16BE, {0x1234, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        RawData raw;
        raw.assign(c.bytes.data(), c.bytes.size());
        const RowLayout layout{0, 0, 0, 2, 2, c.type};
        GreyMap map;
        map.scale = LinearScale(MeasureSamples(raw, layout));
        // Asks CopyRows to keep 16-bit words beside the grey bytes; the word scale is what spreads
        // float samples over them.
        map.words = true;
        map.wordScale = WordScale(MeasureSamples(raw, layout));
        Bitmap bitmap(2, 2, PixelFormat::Grey8);
        CopyRows(raw, layout, map, bitmap);
        // An assertion that ends the test, so that word() is not called on a bitmap that holds no
        // words.
        ASSERT_TRUE(bitmap.hasWords()) << c.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bitmap.word(i % 2, i / 2), c.words[static_cast<std::size_t>(i)])
                << c.name << " sample " << i;
    }
    // 8-bit samples have nothing more to keep: the picture stays 8-bit.
    const RawData bytes = Counting(4);
    GreyMap map;
    map.words = true;
    Bitmap bitmap(4, 1, PixelFormat::Grey8);
    CopyRows(bytes, RowLayout{0, 0, 0, 4, 1, SampleType::U8}, map, bitmap);
    EXPECT_FALSE(bitmap.hasWords());
}

TEST(CopyRows, ByteTableAppliesToEightBitSamples) {
    const RawData raw = Counting(4);
    GreyMap map;
    // An inverting table, with all 256 entries set: byte 0 becomes 255 and byte 3 becomes 252.
    for (int v = 0; v < 256; ++v) map.table[v] = static_cast<std::uint8_t>(255 - v);
    Bitmap bitmap(4, 1, PixelFormat::Grey8);
    CopyRows(raw, RowLayout{0, 0, 0, 4, 1, SampleType::U8}, map, bitmap);
    EXPECT_EQ(bitmap.row(0)[0], 255);
    EXPECT_EQ(bitmap.row(0)[3], 252);
}

TEST(CopyRows, RefusesABitmapItCannotDrawInto) {
    const RawData raw = Counting(16);
    const RowLayout layout{0, 0, 0, 4, 4, SampleType::U8};
    // One column narrower than the 4 samples of a row; the next bitmap has the right size but the
    // wrong pixel format.
    Bitmap small(3, 4, PixelFormat::Grey8);
    Bitmap colour(4, 4, PixelFormat::Rgb24);
    EXPECT_THROW(CopyRows(raw, layout, GreyMap{}, small), std::invalid_argument);
    EXPECT_THROW(CopyRows(raw, layout, GreyMap{}, colour), std::invalid_argument);
    Bitmap fine(4, 4, PixelFormat::Grey8);
    // This bitmap fits the image, so the refusal can only come from the negative stride.
    EXPECT_THROW(CopyRows(raw, RowLayout{0, -1, 0, 4, 4, SampleType::U8}, GreyMap{}, fine),
                 std::invalid_argument);
}

// The image takes 3 rows of 10 bytes, so it starts at 100 - 30 = 70. The second call passes a
// layout already moved to 70 and gets 12 - 30 = -18: the old start is replaced, not added to, and
// may become negative.
TEST(RowLayout, AtEndPutsTheLastRowAtTheDataEnd) {
    const RowLayout layout = AtEnd(RowLayout{0, 10, 2, 4, 3, SampleType::U16LE}, 100);
    EXPECT_EQ(layout.imageBytes(), 30);
    EXPECT_EQ(layout.first, 70);
    EXPECT_EQ(AtEnd(layout, 12).first, -18) << "a file shorter than its image";
}

// With 10 bytes and rows of 4, rows 0 and 1 are whole and row 2 holds 2 samples, so three are
// begun and two complete. Rows of 5 use the same 10 bytes up exactly.
TEST(RowLayout, CoverageCountsBegunAndCompleteRows) {
    const RawData raw = Counting(10);
    const Coverage c = MeasureCoverage(raw, RowLayout{0, 0, 0, 4, 4, SampleType::U8});
    EXPECT_EQ(c.rowsBegun, 3);
    EXPECT_EQ(c.completeRows, 2);
    EXPECT_FALSE(c.complete);
    EXPECT_TRUE(MeasureCoverage(raw, RowLayout{0, 0, 0, 5, 2, SampleType::U8}).complete);
}

// Coverage and the rows held, row by row from HeldSamples, against what the two answer
// for layouts that start before, at and after the data and data that ends anywhere: a
// whole image is told by its first and last rows, which must never pass a gap between.
TEST(RowLayout, CoverageAndHeldRowsAgreeWithEveryRowsSpan) {
    for (const std::int64_t first : {-5, -1, 0, 3})
        for (const std::int64_t stride : {0, 7, 12})
            for (const std::int64_t prefix : {0, 2})
                for (const int samples : {0, 1, 3})
                    for (const int lines : {0, 1, 4})
                        for (const SampleType type : {SampleType::U8, SampleType::U16BE})
                            for (std::size_t count = 0; count <= 60; count += 3) {
                                const RowLayout layout{first, stride, prefix, samples, lines, type};
                                int begun = 0, whole = 0;
                                for (int y = 0; y < lines; ++y) {
                                    const SampleSpan span = HeldSamples(layout, y, count);
                                    if (span.empty()) continue;
                                    // Set to the row's number rather than counted up, so that rows
                                    // lying before the data are included once a later row is held.
                                    begun = y + 1;
                                    // A row is whole only when its span reaches from the first
                                    // sample to the last; end is exclusive.
                                    whole += span.begin == 0 && span.end == samples;
                                }
                                const RawData raw = Counting(count);
                                const Coverage c = MeasureCoverage(raw, layout);
                                const DecodeResult held = HeldRows(raw, layout);
                                // Names the combination in any failure message, which the nested
                                // loops would otherwise leave unknown.
                                SCOPED_TRACE(::testing::Message()
                                             << first << " " << stride << " " << prefix << " "
                                             << samples << " " << lines << " " << count);
                                EXPECT_EQ(c.rowsBegun, begun);
                                EXPECT_EQ(c.completeRows, whole);
                                // With no lines both sides are 0 and the image is complete even
                                // without data; with lines but no samples no row is ever whole, so
                                // it is not.
                                EXPECT_EQ(c.complete, whole == lines);
                                EXPECT_EQ(held.rows, begun);
                                EXPECT_EQ(held.complete, whole == lines);
                            }
}

TEST(RowLayout, HeldSamplesOfARowStartingBeforeTheData) {
    // Row starts at -3 with 2-byte samples: the sample at -1..0 is not whole, 1..2 is.
    const SampleSpan span = HeldSamples(RowLayout{-3, 0, 0, 4, 1, SampleType::U16BE}, 0, 6);
    // Sample 2 lies at bytes 1..2 and sample 3 at 3..4, both inside the 6 bytes, so the span runs
    // from 2 up to, but not including, 4.
    EXPECT_EQ(span.begin, 2);
    EXPECT_EQ(span.end, 4);
}

} // namespace
} // namespace halvorin

/*
 * Checks DecodePathfinder against small products built in a temporary directory: a text label
 * padded to a chosen size, then 16-bit samples stored high byte first. Decode runs the decoder on
 * such a file, and the tests compare the bitmap it returns with LinearGrey worked out from the
 * same samples. Some successful runs are also checked for the label copy in a .lbl file beside the
 * input, and the refused ones for its absence. Outside the damaged cases, the size given to
 * LabelText must match the start the decoder derives from the keywords, or padding would be read
 * as samples.
 */
#include "errors.h"
#include "pds_decoders.h"
#include "pds_fixtures.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Decoded;

// Samples 100 + (k * 37) % 4097: the range is 100..4196 once the image is large enough.
std::vector<std::uint16_t> Ramp(std::size_t n) {
    std::vector<std::uint16_t> words(n);
    // 37 and 4097 share no factor, so no value repeats within 4097 samples. The top is first
    // reached at k = 1218, where 45066 % 4097 = 4096 gives 4196; a shorter ramp has a smaller
    // maximum, for example 100 + 19 * 37 = 803 for 20 samples.
    for (std::size_t k = 0; k < n; ++k)
        words[k] = static_cast<std::uint16_t>(100 + (k * 37) % 4097);
    return words;
}

// Runs with stretch off. DecodeFile hands the decoder a 7 by 7 bitmap, so a correct width
// afterwards shows that the decoder sized it itself. Exceptions pass through, which the failure
// tests rely on.
Decoded Decode(const fs::path& input) {
    return test::DecodeFile(DecodePathfinder, input);
}

TEST(Pathfinder, TwoRecordLabelAndFullFrame) {
    test::TempDir dir;
    // With no ^IMAGE pointer, the start comes from the record keywords: 2 * 1024 = 2048, the size
    // the text is padded to.
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 1024", "LABEL_RECORDS = 2", "OBJECT = IMAGE",
         "  LINES = 256", "  LINE_SAMPLES = 256", "END_OBJECT = IMAGE", "END"},
        2048);
    const auto words = Ramp(256 * 256);
    const auto file = test::Join(label, test::WordsMsb(words));
    test::WriteBytes(dir / "i0001.img", file);

    const Decoded d = Decode(dir / "i0001.img");
    EXPECT_EQ(d.result.rows, 256);
    EXPECT_TRUE(d.result.complete);
    // An ASSERT, because the loops below index each row up to x = 255 and must not run on a
    // narrower bitmap.
    ASSERT_EQ(d.bitmap.width(), 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(d.bitmap.row(y)[x], test::LinearGrey(words[y * 256 + x], 100, 4196))
                << x << "," << y;
    // 100 is black, 4196 white, 2147 (127.4) truncates to 127.
    EXPECT_EQ(test::LinearGrey(2147, 100, 4196), 127);
    // The side file has to hold the label byte for byte, including the blanks that pad it, and
    // stop before the first sample.
    const auto side = test::ReadBytes(dir / "i0001.lbl");
    EXPECT_EQ(side, std::vector<std::uint8_t>(file.begin(), file.begin() + 2048));
}

// One label layout and the sample start and frame size it must lead to. The label may leave
// keywords out, so the expected numbers are stated separately.
struct StartCase {
    const char* name;
    std::vector<std::string> label;
    std::size_t labelBytes; // where the samples begin
    int width, height;
};

class PathfinderStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(PathfinderStart, SamplesBeginWhereTheLabelSays) {
    const StartCase& c = GetParam();
    test::TempDir dir;
    const auto words = Ramp(static_cast<std::size_t>(c.width) * c.height);
    test::WriteBytes(dir / "i2.img",
                     test::Join(test::LabelText(c.label, c.labelBytes), test::WordsMsb(words)));
    const Decoded d = Decode(dir / "i2.img");
    ASSERT_EQ(d.bitmap.width(), c.width);
    ASSERT_EQ(d.result.rows, c.height);
    // These ramps can be too short to reach 4196, so the expected range is taken from the samples:
    // the 8 by 4 case ends at 100 + 31 * 37 = 1247.
    const auto [lo, hi] = std::minmax_element(words.begin(), words.end());
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x)
            ASSERT_EQ(d.bitmap.row(y)[x], test::LinearGrey(words[y * c.width + x], *lo, *hi));
    EXPECT_EQ(test::ReadBytes(dir / "i2.lbl").size(), c.labelBytes);
}

// The starts follow from different rules: 11264 bytes when no record keyword is given, 3 * 100 =
// 300 from the record count, 257 - 1 = 256 from a byte pointer counted from 1, and (3 - 1) * 100 =
// 200 from a record pointer. The last case has no LINES or LINE_SAMPLES and falls back to 256 by
// 256.
INSTANTIATE_TEST_SUITE_P(
    Labels, PathfinderStart,
    ::testing::Values(StartCase{"NoRecordKeywordsMeansElevenKilobytes",
                                {" LINES = 4", " LINE_SAMPLES = 8"},
                                11264,
                                8,
                                4},
                      StartCase{"AlignedEquals",
                                {"RECORD_BYTES    = 100", "LABEL_RECORDS   = 3",
                                 "LINES           = 5", "LINE_SAMPLES    = 6"},
                                300,
                                6,
                                5},
                      StartCase{"PointerInBytes",
                                {"RECORD_BYTES = 100", "^IMAGE = 257 <BYTES>", "LINES = 2",
                                 "LINE_SAMPLES = 3"},
                                256,
                                3,
                                2},
                      StartCase{"PointerInRecords",
                                {"RECORD_BYTES = 100", "LABEL_RECORDS = 2", "^IMAGE = 3",
                                 "LINES = 2", "LINE_SAMPLES = 3"},
                                200,
                                3,
                                2},
                      StartCase{"NoGeometryMeansTheUsualFrame",
                                {"RECORD_BYTES = 64", "LABEL_RECORDS = 1"},
                                64,
                                256,
                                256}),
    [](const ::testing::TestParamInfo<StartCase>& c) { return std::string(c.param.name); });

TEST(Pathfinder, RangeIgnoresBytesBehindTheImage) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 64", "LABEL_RECORDS = 2", "LINES = 2", "LINE_SAMPLES = 2"}, 128);
    auto data = test::WordsMsb({10, 20, 30, 40});
    // If these two extremes entered the range, 40 would map to 40 * 255 / 65535, which truncates
    // to 0, and the whole image would turn black.
    const auto tail = test::WordsMsb({0, 65535});
    data.insert(data.end(), tail.begin(), tail.end());
    test::WriteBytes(dir / "i3.img", test::Join(label, data));
    const Decoded d = Decode(dir / "i3.img");
    EXPECT_EQ(d.bitmap.pixel(0, 0), GreyColor(0));
    // The range is 10..40, so 20 gives 10 * 255 / 30 = 85. It is the second sample, hence x = 1 in
    // row 0.
    EXPECT_EQ(d.bitmap.pixel(1, 0), GreyColor(85));
    EXPECT_EQ(d.bitmap.pixel(0, 1), GreyColor(170));
    EXPECT_EQ(d.bitmap.pixel(1, 1), GreyColor(255));
}

TEST(Pathfinder, FileEndingInsideLineTenDrawsElevenRows) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 512", "LABEL_RECORDS = 1", "LINES = 256", "LINE_SAMPLES = 256"}, 512);
    // Ten full rows and 100 samples of an eleventh. A partly filled row counts in result.rows, but
    // the image is not complete.
    const auto words = Ramp(256 * 10 + 100);
    auto data = test::WordsMsb(words);
    data.push_back(0xFF); // half a sample: not drawn
    test::WriteBytes(dir / "i4.img", test::Join(label, data));
    const Decoded d = Decode(dir / "i4.img");
    EXPECT_EQ(d.result.rows, 11);
    EXPECT_FALSE(d.result.complete);
    const auto [lo, hi] = std::minmax_element(words.begin(), words.end());
    // The last sample is k = 2659, value 155, which maps to grey 3. That differs from the 0
    // expected behind it, so a row cut one sample early would show.
    EXPECT_EQ(d.bitmap.row(10)[99], test::LinearGrey(words.back(), *lo, *hi));
    for (int x = 100; x < 256; ++x) ASSERT_EQ(d.bitmap.row(10)[x], 0) << x;
}

// With minimum equal to maximum the linear mapping would divide by zero; the expected answer is
// grey 0 everywhere, with the rows still counted.
TEST(Pathfinder, AllSamplesEqualGiveFlatBlack) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 128", "LABEL_RECORDS = 1", "LINES = 3", "LINE_SAMPLES = 3"}, 128);
    test::WriteBytes(dir / "i5.img",
                     test::Join(label, test::WordsMsb(std::vector<std::uint16_t>(9, 777))));
    const Decoded d = Decode(dir / "i5.img");
    EXPECT_EQ(d.result.rows, 3);
    EXPECT_TRUE(test::AllBlack(d.bitmap));
}

TEST(Pathfinder, StretchSettingChangesNothing) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 128", "LABEL_RECORDS = 1", "LINES = 4", "LINE_SAMPLES = 5"}, 128);
    test::WriteBytes(dir / "i6.img", test::Join(label, test::WordsMsb(Ramp(20))));
    // The first run passes stretch = true, the second goes through Decode with false; the pixels
    // must be identical.
    EXPECT_EQ(test::DecodeFile(DecodePathfinder, dir / "i6.img", true).bitmap.pixels(),
              Decode(dir / "i6.img").bitmap.pixels());
}

struct FailCase {
    const char* name;
    std::vector<std::string> label;
    std::size_t labelBytes;
    std::size_t dataBytes;
    // When null, any DecodeError satisfies the case.
    const char* refused = nullptr; // the keyword named where the label reader refuses its value
};

class PathfinderFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(PathfinderFails, WithItsReasonAndNoSideFile) {
    const FailCase& c = GetParam();
    test::TempDir dir;
    test::WriteBytes(dir / "i7.img", test::Join(test::LabelText(c.label, c.labelBytes),
                                                test::Pattern(c.dataBytes)));
    if (c.refused) {
        // Another exception type is not caught here and fails the test, so the refusal has to come
        // as a LabelValueError with its keyword.
        try {
            Decode(dir / "i7.img");
            ADD_FAILURE() << "decoded";
        } catch (const LabelValueError& e) {
            EXPECT_EQ(e.keyword(), c.refused);
        }
    } else {
        EXPECT_THROW(Decode(dir / "i7.img"), DecodeError);
    }
    // Holds for both branches: a decode that throws must not leave a label copy behind.
    EXPECT_FALSE(fs::exists(dir / "i7.lbl"));
}

// Two cases leave less than one 16-bit sample. The next two point past a file of 164 bytes: 99 *
// 512 = 50688 and (900 - 1) * 512 = 460288. In AbsurdSize each dimension fits an int, so no
// keyword is named, but the product is about 4.2e15 samples.
INSTANTIATE_TEST_SUITE_P(
    Damaged, PathfinderFails,
    ::testing::Values(
        FailCase{"NothingBehindTheLabel", {"RECORD_BYTES = 64", "LABEL_RECORDS = 1"}, 64, 0},
        FailCase{"HalfASample", {"RECORD_BYTES = 64", "LABEL_RECORDS = 1"}, 64, 1},
        FailCase{"LabelLongerThanFile", {"RECORD_BYTES = 512", "LABEL_RECORDS = 99"}, 64, 100},
        FailCase{"PointerBeyondFile", {"RECORD_BYTES = 512", "^IMAGE = 900"}, 64, 100},
        FailCase{"NegativeLines",
                 {"RECORD_BYTES = 128", "LABEL_RECORDS = 1", "LINES = -5"},
                 128,
                 100,
                 "LINES"},
        FailCase{"AbsurdSize",
                 {"RECORD_BYTES = 128", "LABEL_RECORDS = 1", "LINES = 65000000",
                  "LINE_SAMPLES = 65000000"},
                 128,
                 100}),
    [](const ::testing::TestParamInfo<FailCase>& c) { return std::string(c.param.name); });

// The real frame (pixels only in the archive's example) behind a label of our own: its
// catalogue gives 248 lines of 256 samples ranging 145..4095.
TEST(Pathfinder, RealFrame) {
    const fs::path raw = test::SamplesDir() / "pathfinder/i943630r.raw";
    if (!fs::exists(raw)) GTEST_SKIP() << "no samples";
    const auto pixels = test::ReadBytes(raw);
    test::TempDir dir;
    // The pointer and the record count agree: (3 - 1) * 512 and 2 * 512 both give 1024, the padded
    // size.
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID               = PDS3", "RECORD_BYTES                 = 512",
         "LABEL_RECORDS                = 2", "^IMAGE                       = 3",
         "OBJECT                       = IMAGE", "  LINES                      = 248",
         "  LINE_SAMPLES               = 256",
         "  SAMPLE_TYPE                = MSB_UNSIGNED_INTEGER", "  SAMPLE_BITS                = 16",
         "END_OBJECT                   = IMAGE", "END"},
        1024);
    test::WriteBytes(dir / "i943630r.img", test::Join(label, pixels));
    const Decoded d = Decode(dir / "i943630r.img");
    EXPECT_EQ(d.result.rows, 248);
    EXPECT_TRUE(d.result.complete);
    ASSERT_EQ(d.bitmap.width(), 256);
    for (int y = 0; y < 248; ++y)
        for (int x = 0; x < 256; ++x) {
            // Byte offset of a two-byte sample: x = 3, y = 1 gives 2 * (256 + 3) = 518. The high
            // byte is at k and the low byte at k + 1.
            const std::size_t k = 2 * (static_cast<std::size_t>(y) * 256 + x);
            ASSERT_EQ(d.bitmap.row(y)[x],
                      test::LinearGrey(pixels[k] * 256 + pixels[k + 1], 145, 4095));
        }
    EXPECT_EQ(test::PixelCrc(d.bitmap), 0x91053492u); // GDAL's samples, mapped min..max onto 0..255
}

} // namespace
} // namespace halvorin

/*
 * Checks how MESSENGER frames become grey pictures: small files are built in a temporary
 * directory, decoded with DecodeMessenger, and the pixels, row count, complete flag and .lbl side
 * file compared with known values. The layout comes by one of two paths, either the ladder, which
 * works from the file size and a float mode that CN names switch on, or the label at the head of
 * the file. Samples wider than a byte are expected stretched over their measured range, 8-bit ones
 * unchanged. One test goes through ConvertTree instead, to see what a whole run keeps, deletes and
 * reports.
 */
#include "errors.h"
#include "pds_decoders.h"
#include "pds_fixtures.h"
#include "run.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <mutex>
#include <string_view>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Decoded;

// Turns text into bytes so that it can be compared directly with what ReadBytes returns. No
// terminating zero is added.
std::vector<std::uint8_t> Of(std::string_view text) {
    return {text.begin(), text.end()};
}

Decoded Decode(const fs::path& input) {
    return test::DecodeFile(DecodeMessenger, input);
}

// One file size and the layout the ladder must give for it. The size is that of the whole file,
// label included; bytes is the width of one sample and is not looked at when side is 0.
struct LadderCase {
    std::uint64_t size;
    bool floatMode;
    int side; // 0: no rung
    int bytes;
};

class MessengerLadderRungs : public ::testing::TestWithParam<LadderCase> {};

// The ladder returns an empty optional where no rung fits, so that case is settled first. The
// ASSERT then guards the two dereferences below it.
TEST_P(MessengerLadderRungs, StrictThresholds) {
    const LadderCase& c = GetParam();
    const auto layout = MessengerLadder(c.size, c.floatMode);
    if (c.side == 0) {
        EXPECT_FALSE(layout) << c.size;
        return;
    }
    ASSERT_TRUE(layout) << c.size;
    EXPECT_EQ(layout->side, c.side) << c.size;
    EXPECT_EQ(layout->bytes, c.bytes) << c.size;
}

// Each threshold is tried on both sides. A rung begins one byte above side * side samples: 16384
// bytes give nothing, 16385 give 128 x 128 in 8 bits. The step to 16 bits comes one byte before
// the doubled size, so 32766 is still 8-bit while 32767 (2 * 16384 - 1) is 16-bit. In float mode
// only 4-byte rungs exist: 65536 bytes are refused and 65537 give side 128, whereas the same 65537
// without float mode mean side 256 in 8 bits.
INSTANTIATE_TEST_SUITE_P(
    Table, MessengerLadderRungs,
    ::testing::Values(LadderCase{0, false, 0, 0}, LadderCase{16384, false, 0, 0},
                      LadderCase{16385, false, 128, 1}, LadderCase{32766, false, 128, 1},
                      LadderCase{32767, false, 128, 2}, LadderCase{65536, false, 128, 2},
                      LadderCase{65537, false, 256, 1}, LadderCase{131070, false, 256, 1},
                      LadderCase{131071, false, 256, 2}, LadderCase{262144, false, 256, 2},
                      LadderCase{262145, false, 512, 1}, LadderCase{524286, false, 512, 1},
                      LadderCase{524287, false, 512, 2}, LadderCase{1048576, false, 512, 2},
                      LadderCase{1048577, false, 1024, 1}, LadderCase{2097150, false, 1024, 1},
                      LadderCase{2097151, false, 1024, 2}, LadderCase{50000000, false, 1024, 2},
                      LadderCase{65536, true, 0, 0}, LadderCase{65537, true, 128, 4},
                      LadderCase{262144, true, 128, 4}, LadderCase{262145, true, 256, 4},
                      LadderCase{1048576, true, 256, 4}, LadderCase{1048577, true, 512, 4},
                      LadderCase{4194304, true, 512, 4}, LadderCase{4194305, true, 1024, 4},
                      LadderCase{4198400, true, 1024, 4}));

// Writes each float as four bytes, lowest first. Shifting the bit pattern, rather than copying
// memory, keeps the result the same whatever the byte order of the machine running the tests.
std::vector<std::uint8_t> FloatsLsb(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes;
    for (float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * k)));
    }
    return bytes;
}

// 16 + 16384 = 16400 bytes fall on the 8-bit rung of side 128. The picture must be the last 16384
// bytes, and the 16 bytes before them must land in the .lbl file.
TEST(Messenger, LadderEightBitDrawnAsStored) {
    test::TempDir dir;
    const std::string label(16, 'L');
    const auto pixels = test::Pattern(128 * 128);
    test::WriteBytes(dir / "EN1.IMG", test::Join(label, pixels));
    const Decoded d = Decode(dir / "EN1.IMG");
    ASSERT_EQ(d.bitmap.width(), 128);
    EXPECT_EQ(d.result.rows, 128);
    EXPECT_EQ(d.bitmap.pixels(), pixels);
    EXPECT_EQ(test::ReadBytes(dir / "EN1.lbl"), std::vector<std::uint8_t>(16, 'L'));
}

// The file has 100 + 32768 = 32868 bytes, which is the 16-bit rung of side 128. The 100 blanks are
// the label part, so a wrong start would shift the samples and spoil the comparison.
TEST(Messenger, LadderSixteenBitLeastSignificantByteFirst) {
    test::TempDir dir;
    std::vector<std::uint16_t> words(128 * 128);
    // The ramp ends at 300 + 16383 * 3 = 49449, which still fits in 16 bits, so no word wraps
    // round and the range is simply first to last.
    for (std::size_t k = 0; k < words.size(); ++k)
        words[k] = static_cast<std::uint16_t>(300 + k * 3);
    test::WriteBytes(dir / "EN2.IMG", test::Join(std::string(100, ' '), test::WordsLsb(words)));
    const Decoded d = Decode(dir / "EN2.IMG");
    const double hi = 300 + (128 * 128 - 1) * 3.0;
    // ASSERT stops at the first wrong pixel; EXPECT could print thousands of failures for a single
    // mistake.
    for (std::size_t k = 0; k < words.size(); ++k)
        ASSERT_EQ(d.bitmap.pixels()[k], test::LinearGrey(words[k], 300, hi)) << k;
    EXPECT_EQ(fs::file_size(dir / "EN2.lbl"), 100u);
}

// The file has 4096 + 65536 = 69632 bytes. Without float mode that size would be the 8-bit rung of
// side 256, so a width of 128 proves that the name chose the mode, in capitals and in small
// letters alike.
TEST(Messenger, FloatModeByNameWithNonFiniteSamplesBlack) {
    for (const char* name : {"CN1.IMG", "cn1.img"}) {
        test::TempDir dir;
        std::vector<float> values(128 * 128);
        // The values run from -2 in steps of 1/64 and start again every 512 samples. Overwriting
        // the first three therefore does not move the ends of the range: sample 512 is -2 again.
        // Multiples of 1/64 are exact in a float, so the expected range has no rounding in it.
        for (std::size_t k = 0; k < values.size(); ++k)
            values[k] = -2.0f + static_cast<float>(k % 512) / 64.0f;
        values[0] = std::numeric_limits<float>::quiet_NaN();
        values[1] = std::numeric_limits<float>::infinity();
        values[2] = -std::numeric_limits<float>::infinity();
        test::WriteBytes(dir / name, test::Join(std::string(4096, ' '), FloatsLsb(values)));
        const Decoded d = Decode(dir / name);
        ASSERT_EQ(d.bitmap.width(), 128) << name;
        const double lo = -2.0, hi = -2.0 + 511 / 64.0;
        EXPECT_EQ(d.bitmap.pixels()[0], 0);
        EXPECT_EQ(d.bitmap.pixels()[1], 0);
        EXPECT_EQ(d.bitmap.pixels()[2], 0);
        for (std::size_t k = 3; k < values.size(); ++k)
            ASSERT_EQ(d.bitmap.pixels()[k], test::LinearGrey(values[k], lo, hi))
                << name << " " << k;
        EXPECT_EQ(fs::file_size(fs::path(dir / name).replace_extension(".lbl")), 4096u);
    }
}

// There is no room for a label here: 32767 bytes are fewer than the 32768 the samples need, so the
// image starts at byte 0 and the side file comes out empty.
TEST(Messenger, SixteenBitFileOneByteShortIsDrawnAsFarAsItGoes) {
    test::TempDir dir;
    std::vector<std::uint16_t> words(128 * 128, 1000);
    words[5] = 2000;
    auto bytes = test::WordsLsb(words);
    bytes.pop_back(); // 32767 bytes: 16-bit by the size test, one byte short of the samples
    test::WriteBytes(dir / "EN3.IMG", bytes);
    const Decoded d = Decode(dir / "EN3.IMG");
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.result.rows, 128);
    // The cut last sample is not drawn and takes no part in the range.
    EXPECT_EQ(d.bitmap.pixels()[5], 255);
    // These pixels also guard the range. Were the lone low byte of 1000 (0x03E8) read as a sample
    // of 232, the minimum would drop from 1000 to 232 and the samples of 1000 would turn grey
    // instead of black.
    EXPECT_EQ(d.bitmap.pixels()[0], 0);
    // The last whole sample, next to the cut one.
    EXPECT_EQ(d.bitmap.pixels()[128 * 128 - 2], 0);
    EXPECT_EQ(d.bitmap.pixels().back(), 0);
    EXPECT_EQ(fs::file_size(dir / "EN3.lbl"), 0u);
}

// The range has no width when minimum and maximum are both 4000, so a plain linear stretch would
// divide by zero. The expected answer is black, with all rows still counted.
TEST(Messenger, AllEqualSamplesGiveFlatBlack) {
    test::TempDir dir;
    test::WriteBytes(dir / "EN4.IMG", test::WordsLsb(std::vector<std::uint16_t>(128 * 128, 4000)));
    const Decoded d = Decode(dir / "EN4.IMG");
    EXPECT_EQ(d.result.rows, 128);
    EXPECT_TRUE(test::AllBlack(d.bitmap));
}

// The archive's own EN5.LBL beside the image is never replaced by our copy: the picture is
// still made, and the kept file is reported. Our own copy from an earlier run is no conflict.
TEST(Messenger, ALabelFileNotOursIsKeptAndReported) {
    test::TempDir dir;
    // The decoder's own label copy would be these 20 letters, which differ from the text already
    // in EN5.LBL; that difference is what makes the conflict.
    test::WriteBytes(dir / "EN5.IMG", test::Join(std::string(20, 'A'), test::Pattern(128 * 128)));
    test::WriteText(dir / "EN5.LBL", "old content");
    const Decoded kept = Decode(dir / "EN5.IMG");
    EXPECT_EQ(kept.result.rows, 128);
    EXPECT_EQ(test::ReadBytes(dir / "EN5.LBL"), Of("old content"));
    EXPECT_FALSE(fs::exists(dir / "EN5.lbl"));
    // ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(kept.sideFileError);
    EXPECT_EQ(kept.sideFileError->path(), dir / "EN5.LBL");

    fs::remove(dir / "EN5.LBL");
    EXPECT_FALSE(Decode(dir / "EN5.IMG").sideFileError);
    // The second decode meets the EN5.lbl that the first one has just written, holding the same
    // bytes.
    EXPECT_FALSE(Decode(dir / "EN5.IMG").sideFileError);
    EXPECT_EQ(test::ReadBytes(dir / "EN5.lbl"), std::vector<std::uint8_t>(20, 'A'));
}

// The same through a whole run that may delete raw files: the picture is written, the kept
// label named as a file problem, and the raw file stays, as does the label byte for byte.
TEST(Messenger, ARunKeepsTheRawFileBesideALabelNotOurs) {
    test::TempDir dir;
    // Padded to 256 bytes, so that ^IMAGE = 2 with records of 256 bytes points just behind the
    // label: (2 - 1) * 256 = 256.
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 256", "^IMAGE = 2", "MISSION_NAME = MESSENGER",
         "INSTRUMENT_ID = MDIS-NAC", "OBJECT = IMAGE", "LINES = 1", "LINE_SAMPLES = 4",
         "SAMPLE_TYPE = MSB_UNSIGNED_INTEGER", "SAMPLE_BITS = 16", "END_OBJECT = IMAGE", "END"},
        256);
    const auto raw = test::Join(label, test::WordsMsb({985, 2009, 1497, 985}));
    test::WriteBytes(dir / "EN0001.IMG", raw);
    // A separate label that points at the image file. Its text is not that of the label inside
    // EN0001.IMG, so the two cannot pass for the same copy.
    const std::string archive = "PDS_VERSION_ID = PDS3\r\n^IMAGE = \"EN0001.IMG\"\r\nEND\r\n";
    test::WriteText(dir / "EN0001.LBL", archive);

    // Collects the reported problems for the checks after the run. With two jobs the reports may
    // come from different threads, hence the lock; the list is read without it only once
    // ConvertTree has returned.
    struct Problems : RunObserver {
        std::mutex mutex;
        std::vector<FileProblem> seen;
        void fileProblem(const FileProblem& p) override {
            std::lock_guard lock(mutex);
            seen.push_back(p);
        }
    } problems;
    RunControl control;
    RunOptions options;
    options.png = true;
    // Deletion has to be switched on, or the raw file would stay anyway and the test would show
    // nothing about the label conflict.
    options.deleteRaw = true;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 2;
    const RunSummary summary =
        ConvertTree(*FindCommand("messenger"), dir.path(), settings, control, problems);

    EXPECT_TRUE(fs::exists(dir / "EN0001.png"));
    EXPECT_EQ(test::ReadBytes(dir / "EN0001.IMG"), raw);
    EXPECT_EQ(test::ReadBytes(dir / "EN0001.LBL"), Of(archive));
    EXPECT_FALSE(fs::exists(dir / "EN0001.lbl"));
    EXPECT_EQ(summary.deleted, 0u);
    // Looked up by path and kind rather than by position, so that the test does not depend on the
    // order or number of reports.
    const auto named = std::find_if(problems.seen.begin(), problems.seen.end(), [&](auto& p) {
        return p.path == dir / "EN0001.LBL" && p.problem == Problem::CannotWrite;
    });
    ASSERT_NE(named, problems.seen.end());
    EXPECT_EQ(named->detail, "exists with other contents; kept");
    // The second report is about the raw file itself. Its detail must name the label, so that a
    // user can tell why the file was not deleted.
    const auto kept = std::find_if(problems.seen.begin(), problems.seen.end(), [&](auto& p) {
        return p.path == dir / "EN0001.IMG" && p.problem == Problem::Kept;
    });
    ASSERT_NE(kept, problems.seen.end());
    EXPECT_NE(kept->detail.find("EN0001.LBL"), std::string::npos) << kept->detail;
}

class MessengerTooSmall : public ::testing::TestWithParam<std::pair<const char*, std::size_t>> {};

// The label gives LINES but no LINE_SAMPLES, so it cannot describe a picture and only the ladder
// is left. A failed decode must not leave a side file behind.
TEST_P(MessengerTooSmall, FailsWithoutALabelThatDescribesIt) {
    test::TempDir dir;
    const auto& [name, size] = GetParam();
    test::WriteBytes(dir / name, test::Join(test::LabelText({"LINES = 3"}), test::Pattern(size)));
    EXPECT_THROW(Decode(dir / name), DecodeError);
    EXPECT_FALSE(fs::exists(fs::path(dir / name).replace_extension(".lbl")));
}

// The 11 taken off is the length of the one-line label, which brings the files to exactly 16384
// and 65536 bytes, the largest sizes without a rung. The CN name matters in the last case: 65536
// bytes without float mode would be drawn as 128 x 128 in 16 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, MessengerTooSmall,
                         ::testing::Values(std::pair{"EN6.IMG", std::size_t{0}},
                                           std::pair{"EN6.IMG", std::size_t{16384 - 11}},
                                           std::pair{"CN6.IMG", std::size_t{65536 - 11}}));

// One sample type with its raw bytes and the grey values expected from them. The name becomes part
// of the test's name, so it must be unique and made of letters and digits.
struct LabelCase {
    const char* name;
    const char* sampleType;
    int bits;
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> want; // 3 x 2 picture
};

class MessengerLabels : public ::testing::TestWithParam<LabelCase> {};

// These files hold a few hundred bytes, far below the lowest rung, so a picture can only come from
// the label. The pointer puts the image at byte 256.
TEST_P(MessengerLabels, DescribeTheImage) {
    const LabelCase& c = GetParam();
    test::TempDir dir;
    const std::string label =
        test::LabelText({"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 256", "^IMAGE = 2",
                         "OBJECT = IMAGE", "  LINES        = 2", "  LINE_SAMPLES = 3",
                         std::string("  SAMPLE_TYPE  = ") + c.sampleType,
                         "  SAMPLE_BITS  = " + std::to_string(c.bits), "END_OBJECT = IMAGE", "END"},
                        256);
    auto data = c.data;
    // Counting back from the end of the file would start three bytes late. The surplus must not
    // make the picture incomplete either.
    data.insert(data.end(), {9, 9, 9}); // stray bytes behind the image
    test::WriteBytes(dir / "EW7.IMG", test::Join(label, data));
    const Decoded d = Decode(dir / "EW7.IMG");
    ASSERT_EQ(d.bitmap.width(), 3);
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bitmap.pixels(), c.want);
    EXPECT_EQ(fs::file_size(dir / "EW7.lbl"), 256u);
}

// Same values with the highest byte first, made by turning round each group of four.
std::vector<std::uint8_t> FloatsMsb(const std::vector<float>& values) {
    auto bytes = FloatsLsb(values);
    for (std::size_t k = 0; k < bytes.size(); k += 4)
        std::reverse(bytes.begin() + k, bytes.begin() + k + 4);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    SampleTypes, MessengerLabels,
    ::testing::Values(LabelCase{"MsbUnsigned",
                                "MSB_UNSIGNED_INTEGER",
                                16,
                                test::WordsMsb({0, 10, 20, 30, 40, 50}),
                                {0, 51, 102, 153, 204, 255}},
                      LabelCase{"LsbUnsigned",
                                "LSB_UNSIGNED_INTEGER",
                                16,
                                test::WordsLsb({0, 10, 20, 30, 40, 50}),
                                {0, 51, 102, 153, 204, 255}},
                      LabelCase{"PcSigned",
                                "PC_INTEGER",
                                16,
                                test::WordsLsb({0xFFF6, 0, 10, 20, 30, 40}),
                                {0, 51, 102, 153, 204, 255}},
                      LabelCase{"PlainUnsignedBytes",
                                "UNSIGNED_INTEGER",
                                8,
                                {7, 8, 9, 10, 11, 200},
                                {7, 8, 9, 10, 11, 200}},
                      LabelCase{"IeeeReal",
                                "IEEE_REAL",
                                32,
                                FloatsMsb({0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}),
                                {0, 51, 102, 153, 204, 255}},
                      LabelCase{"PcRealWithNaN",
                                "PC_REAL",
                                32,
                                FloatsLsb({0.0f, 0.5f, std::numeric_limits<float>::quiet_NaN(),
                                           1.5f, 2.0f, 2.5f}),
                                {0, 51, 0, 153, 204, 255}},
                      // The null pixel of ISIS, undeclared, and a stray 1e32: black, and
                      // out of the range.
                      LabelCase{"PcRealWithSpecialValues",
                                "PC_REAL",
                                32,
                                FloatsLsb({0.0f, 0.5f, std::bit_cast<float>(0xFF7FFFFBu), 1.5f,
                                           1e32f, 2.5f}),
                                {0, 51, 0, 153, 0, 255}}),
    [](const ::testing::TestParamInfo<LabelCase>& c) { return std::string(c.param.name); });

// A float frame's declared fill, written as a real or as the bit pattern of a float,
// takes no part in the range and draws black, in both stretch modes.
TEST(Messenger, DeclaredFloatFillIsBlackAndOutOfTheRange) {
    // All three spell the same value: 0xC2C80000 is the bit pattern of the float -100, and the
    // last one carries a unit behind the number. If -100 counted in the range, the sample 0.0
    // would come out near 248 instead of 0.
    for (const char* fill : {"MISSING_CONSTANT = -100.0", "CORE_NULL = 16#C2C80000#",
                             "INVALID_CONSTANT = -1.0E2 <DN>"}) {
        for (const StretchMode mode : {StretchMode::MinMax, StretchMode::Percentile}) {
            SCOPED_TRACE(testing::Message() << fill << ", mode " << static_cast<int>(mode));
            test::TempDir dir;
            const std::string label = test::LabelText(
                {"^IMAGE = 2", "RECORD_BYTES = 256", "OBJECT = IMAGE", "  LINES = 1",
                 "  LINE_SAMPLES = 6", "  SAMPLE_TYPE = IEEE_REAL", "  SAMPLE_BITS = 32",
                 std::string("  ") + fill, "END_OBJECT = IMAGE", "END"},
                256);
            test::WriteBytes(dir / "CN9.IMG",
                             test::Join(label, FloatsMsb({0.0f, 0.5f, -100.0f, 1.5f, 2.0f, 2.5f})));
            RawData raw;
            // Starts with a size that is not the picture's, so the comparison below holds only if
            // the decoder sets the size itself.
            Bitmap bitmap(7, 7, PixelFormat::Grey8);
            BrightnessRange range;
            CompanionBuffers companions;
            // The context is built by hand because the stretch mode has to be set on it before
            // decoding.
            DecodeContext context{raw, bitmap, range, false, dir / "CN9.IMG", &companions};
            context.stretchMode = mode;
            EXPECT_TRUE(DecodeMessenger(dir / "CN9.IMG", context).complete);
            // Six samples: the percentile points are the extremes of the five measured.
            EXPECT_EQ(bitmap.pixels(), (std::vector<std::uint8_t>{0, 51, 0, 153, 204, 255}));
        }
    }
}

// An object before the image's with sizes and a sample type of its own describes no
// image: the image object's keywords are read.
TEST(Messenger, ImageObjectWinsOverAnEarlierObject) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID = PDS3", "RECORD_BYTES = 512", "^IMAGE = 2",
         "OBJECT = SUBFRAME1_PARAMETERS", "  LINES = 1", "  LINE_SAMPLES = 6",
         "  SAMPLE_TYPE = UNSIGNED_INTEGER", "  SAMPLE_BITS = 8",
         "END_OBJECT = SUBFRAME1_PARAMETERS", "OBJECT = IMAGE", "  LINES = 2", "  LINE_SAMPLES = 3",
         "  SAMPLE_TYPE = MSB_UNSIGNED_INTEGER", "  SAMPLE_BITS = 16", "END_OBJECT = IMAGE", "END"},
        512);
    test::WriteBytes(dir / "EW9.IMG", test::Join(label, test::WordsMsb({0, 10, 20, 30, 40, 50})));
    const Decoded d = Decode(dir / "EW9.IMG");
    ASSERT_EQ(d.bitmap.width(), 3);
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bitmap.pixels(), (std::vector<std::uint8_t>{0, 51, 102, 153, 204, 255}));
}

// By size alone this non-CN file would reach the 8-bit rung of side 256. It must fail all the
// same: a label that gives the sizes but a type that cannot be drawn does not fall back to the
// ladder.
TEST(Messenger, UndrawableSampleTypeFails) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"LINES = 128", "LINE_SAMPLES = 128", "SAMPLE_TYPE = VAX_REAL", "SAMPLE_BITS = 32"});
    test::WriteBytes(dir / "EN8.IMG", test::Join(label, test::Pattern(128 * 128 * 4)));
    EXPECT_THROW(Decode(dir / "EN8.IMG"), DecodeError);
}

TEST(Messenger, RealFrame) {
    const fs::path sample = test::SamplesDir() / "messenger/EN0001426030M_truncated.IMG";
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples";
    test::TempDir dir;
    // Decoding writes a .lbl file beside its input, so the work is done on a copy and the samples
    // directory stays as it is.
    fs::copy_file(sample, dir / "EN0001426030M.IMG");
    const Decoded d = Decode(dir / "EN0001426030M.IMG");
    ASSERT_EQ(d.bitmap.width(), 128);
    EXPECT_EQ(d.result.rows, 1);
    EXPECT_TRUE(d.result.complete);
    // GDAL reads 16-bit samples 985..2009; the first four are 2009, 1993, 1985, 1977.
    EXPECT_EQ(test::PixelCrc(d.bitmap), 0xd97f9d15u);
    // 2009 is the top of the range and so white; 1993 lies 1008 / 1024 of the way up, about 251.
    EXPECT_EQ(d.bitmap.pixels()[0], 255);
    EXPECT_EQ(d.bitmap.pixels()[1], test::LinearGrey(1993, 985, 2009));
    EXPECT_EQ(d.bitmap.pixels()[3], test::LinearGrey(1977, 985, 2009));
    EXPECT_EQ(fs::file_size(dir / "EN0001426030M.lbl"), 6656u);
}

} // namespace
} // namespace halvorin

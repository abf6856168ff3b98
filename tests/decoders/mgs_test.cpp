/*
 * Checks how DecodeMgs finds and draws the 8-bit image in a Mars Global Surveyor file. Files are
 * made of a padded label followed by pixel bytes, then decoded, and the picture is compared with
 * those bytes. The sizes come from LINES and LINE_SAMPLES; the start comes from the ^IMAGE pointer
 * or, without one, from counting back from the end of the file. What stands before the image is
 * expected in a .lbl file beside it, and a failed decode must leave no such file.
 */
#include "errors.h"
#include "pds_decoders.h"
#include "pds_fixtures.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Decoded;

// Pixels are compared as stored unless a test asks for the stretch.
Decoded Decode(const fs::path& input, bool stretch = false) {
    return test::DecodeFile(DecodeMgs, input, stretch);
}

// The start is the file size less 512 * 512 = 262144 bytes, here 3000. Those first 3000 bytes,
// padding included, must be the side file.
TEST(Mgs, WithoutPointerTheImageIsTheFilesLastBytes) {
    test::TempDir dir;
    const std::string label = test::LabelText({"LINES = 512", "LINE_SAMPLES = 512"}, 3000);
    const auto pixels = test::Pattern(512 * 512);
    const auto file = test::Join(label, pixels);
    test::WriteBytes(dir / "m.img", file);
    const Decoded d = Decode(dir / "m.img");
    EXPECT_EQ(d.result.rows, 512);
    EXPECT_TRUE(d.result.complete);
    ASSERT_EQ(d.bitmap.width(), 512);
    EXPECT_EQ(d.bitmap.pixels(), pixels);
    EXPECT_EQ(test::ReadBytes(dir / "m.lbl"),
              std::vector<std::uint8_t>(file.begin(), file.begin() + 3000));
}

struct LabelCase {
    const char* name;
    std::vector<std::string> label;
    int width, height;
};

class MgsLabels : public ::testing::TestWithParam<LabelCase> {};

// The label is padded to 400 bytes to suit PointerInRecords, whose image starts at (5 - 1) * 100 =
// 400. Changing the padding means changing that case too.
TEST_P(MgsLabels, GiveTheImageSize) {
    const LabelCase& c = GetParam();
    test::TempDir dir;
    const auto pixels = test::Pattern(static_cast<std::size_t>(c.width) * c.height);
    test::WriteBytes(dir / "m.img", test::Join(test::LabelText(c.label, 400), pixels));
    const Decoded d = Decode(dir / "m.img");
    ASSERT_EQ(d.bitmap.width(), c.width);
    EXPECT_EQ(d.result.rows, c.height);
    EXPECT_EQ(d.bitmap.pixels(), pixels);
}

// The keyword must match as a whole, so FILE_LINES = 99 does not count as LINES, and a number
// inside a comment is not part of the value. The last case has no IMAGE object at all: the sizes
// outside any object hold, and the LINES = 9 of an object whose name merely begins with IMAGE is
// passed over.
INSTANTIATE_TEST_SUITE_P(
    Keywords, MgsLabels,
    ::testing::Values(
        LabelCase{"OneBlank", {"LINES = 5", "LINE_SAMPLES = 7"}, 7, 5},
        LabelCase{
            "AlignedEquals",
            {"LINES                        = 1     ", "LINE_SAMPLES                 = 3840  "},
            3840,
            1},
        LabelCase{"LongerKeywordFirst", {"FILE_LINES = 99", "LINES = 4", "LINE_SAMPLES = 6"}, 6, 4},
        LabelCase{"ValueThenComment", {"LINES = 3 /* rows */", "LINE_SAMPLES = 9 /* 2 */"}, 9, 3},
        LabelCase{"PointerInRecords",
                  {"RECORD_BYTES = 100", "^IMAGE = 5", "LINES = 2", "LINE_SAMPLES = 8"},
                  8,
                  2},
        // Another object's sizes before the image's are not the image's.
        LabelCase{"HistogramObjectFirst",
                  {"OBJECT = IMAGE_HISTOGRAM", "  LINES = 1", "  LINE_SAMPLES = 256",
                   "END_OBJECT = IMAGE_HISTOGRAM", "OBJECT = IMAGE", "  LINES = 3",
                   "  LINE_SAMPLES = 5", "END_OBJECT = IMAGE", "END"},
                  5,
                  3},
        LabelCase{"ProjectionObjectWithoutImageObject",
                  {"LINES = 4", "LINE_SAMPLES = 6", "OBJECT = IMAGE_MAP_PROJECTION", "  LINES = 9",
                   "END_OBJECT", "END"},
                  6,
                  4}),
    [](const ::testing::TestParamInfo<LabelCase>& c) { return std::string(c.param.name); });

// Stray bytes after the image (as in the archive's FHA01118.IMG) must not shift the rows.
TEST(Mgs, PointerKeepsRowsInPlaceDespiteStrayBytes) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 256", "LABEL_RECORDS = 2", "^IMAGE = 3", "LINES = 4", "LINE_SAMPLES = 10"},
        512);
    auto data = test::Pattern(40);
    // Copied before the stray bytes are added, so this is the picture alone.
    const auto pixels = data;
    data.insert(data.end(), {1, 2, 3});
    test::WriteBytes(dir / "m.img", test::Join(label, data));
    const Decoded d = Decode(dir / "m.img");
    EXPECT_EQ(d.bitmap.pixels(), pixels);
    EXPECT_EQ(test::ReadBytes(dir / "m.lbl").size(), 512u);
}

// With the range 50..150 the middle sample is 50 / 100 * 255 = 127.5, which comes out as 127.
TEST(Mgs, StretchMeasuresTheImageBytesOnly) {
    test::TempDir dir;
    // The label holds bytes below 50 and above 150 (blanks, letters): they take no part.
    const std::string label = test::LabelText({"LINES = 1", "LINE_SAMPLES = 3"}, 100);
    test::WriteBytes(dir / "m.img", test::Join(label, {50, 100, 150}));
    const Decoded d = Decode(dir / "m.img", true);
    EXPECT_EQ(d.bitmap.pixels(), (std::vector<std::uint8_t>{0, 127, 255}));
}

// 15 of 30 bytes are there: one full row and half of the second. The begun row counts, so rows is
// 2, and its missing half stays black. The pointer is needed here, since counting 30 bytes back
// from the end would start inside the label.
TEST(Mgs, CutImageDrawsTheRowsThereAre) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"RECORD_BYTES = 100", "^IMAGE = 2", "LINES = 3", "LINE_SAMPLES = 10"}, 100);
    const auto data = test::Pattern(15);
    test::WriteBytes(dir / "m.img", test::Join(label, data));
    const Decoded d = Decode(dir / "m.img");
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_FALSE(d.result.complete);
    EXPECT_EQ(d.bitmap.row(1)[4], data[14]);
    EXPECT_EQ(d.bitmap.row(1)[5], 0);
}

// A label and an amount of data that cannot give a picture. The label is padded to 200 bytes, so
// the file has 200 + dataBytes.
struct FailCase {
    const char* name;
    std::vector<std::string> label;
    std::size_t dataBytes;
    const char* refused = nullptr; // the keyword named where the label reader refuses its value
};

class MgsFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(MgsFails, WithNoPictureAndNoSideFile) {
    const FailCase& c = GetParam();
    test::TempDir dir;
    test::WriteBytes(dir / "m.img",
                     test::Join(test::LabelText(c.label, 200), test::Pattern(c.dataBytes)));
    // EXPECT_THROW cannot look into the exception, so the keyword is checked in a catch block.
    // ADD_FAILURE is needed because a decode that does not throw would otherwise go unnoticed at
    // this point.
    if (c.refused) {
        try {
            Decode(dir / "m.img");
            ADD_FAILURE() << "decoded";
        } catch (const LabelValueError& e) {
            EXPECT_EQ(e.keyword(), c.refused);
        }
    } else {
        EXPECT_THROW(Decode(dir / "m.img"), DecodeError);
    }
    EXPECT_FALSE(fs::exists(dir / "m.lbl"));
}

// 50000 * 50000 is 2500000000, beyond the 2147483647 of a signed 32-bit int, though each factor
// fits; a wrapped product could pass the size check. 99999999999 does not fit in 32 bits by itself
// and is refused at LINES, before any product. The last pointer leads to (9 - 1) * 1000 = 8000 in
// a file of 210 bytes.
INSTANTIATE_TEST_SUITE_P(
    Damaged, MgsFails,
    ::testing::Values(
        FailCase{"LargerThanTheFile", {"LINES = 512", "LINE_SAMPLES = 512"}, 1000},
        FailCase{"NoLines", {"LINE_SAMPLES = 512"}, 1000},
        FailCase{"NoSamples", {"LINES = 2"}, 1000},
        FailCase{"ProductBeyond32Bits",
                 {"LINES = 99999999999", "LINE_SAMPLES = 99999999999"},
                 10,
                 "LINES"},
        FailCase{"ProductOverflowingSignedInt", {"LINES = 50000", "LINE_SAMPLES = 50000"}, 10},
        FailCase{"ZeroLines", {"LINES = 0", "LINE_SAMPLES = 5"}, 10},
        FailCase{"PointerBeyondTheFile",
                 {"RECORD_BYTES = 1000", "^IMAGE = 9", "LINES = 1", "LINE_SAMPLES = 5"},
                 10}),
    [](const ::testing::TestParamInfo<FailCase>& c) { return std::string(c.param.name); });

struct SampleCase {
    const char* file;
    int width, height;
    std::uint32_t crc; // of the pixels GDAL reads
    std::size_t labelBytes;
};

// Skipped when the samples are not installed. Each file is copied first, because decoding writes
// its label file into the same directory.
TEST(Mgs, RealFiles) {
    if (!fs::exists(test::SamplesDir() / "mgs")) GTEST_SKIP() << "no samples";
    const SampleCase cases[] = {
        {"FHA01118.IMG", 1024, 3200, 0xc89d6180u, 2048},
        {"ab102401_cropped.img", 640, 5, 0x774da8e4u, 1154},
        {"mc02_truncated.img", 3840, 1, 0x8c4050bfu, 3840},
    };
    for (const SampleCase& c : cases) {
        test::TempDir dir;
        fs::copy_file(test::SamplesDir() / "mgs" / c.file, dir / c.file);
        // copy_file carries over the permissions of the source, so a read-only sample would give a
        // read-only copy.
        fs::permissions(dir / c.file, fs::perms::owner_read | fs::perms::owner_write);
        const Decoded d = Decode(dir / c.file);
        EXPECT_EQ(d.bitmap.width(), c.width) << c.file;
        EXPECT_EQ(d.result.rows, c.height) << c.file;
        EXPECT_TRUE(d.result.complete) << c.file;
        // The checksum stands in for a full reference picture, so any changed pixel shows up here
        // without saying which one.
        EXPECT_EQ(test::PixelCrc(d.bitmap), c.crc) << c.file;
        const fs::path side = fs::path(dir / c.file).replace_extension(".lbl");
        EXPECT_EQ(fs::file_size(side), c.labelBytes) << c.file;
    }
}

} // namespace
} // namespace halvorin

// Viking DTM files built from the layout: a record-form label (length-prefixed records up
// to END), a gap, then the image block at the very end of the file.
#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "viking.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

using Bytes = std::vector<std::uint8_t>;

// Each record: its length (low byte first), its text, a pad byte when the length is odd.
Bytes RecordLabel(const std::vector<std::string>& records) {
    Bytes out;
    for (const std::string& text : records) {
        out.push_back(static_cast<std::uint8_t>(text.size() % 256));
        out.push_back(static_cast<std::uint8_t>(text.size() / 256));
        out.insert(out.end(), text.begin(), text.end());
        if (text.size() % 2 == 1) out.push_back(0);
    }
    return out;
}

// The label as a reader would want it: each record on a line of its own, odd ones with a
// trailing blank (the pad byte), the first line empty.
std::string LabelText(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& text : records) out += "\r\n" + text + (text.size() % 2 ? " " : "");
    return out;
}

std::vector<std::string> Records(const std::string& lines, const std::string& samples,
                                 const std::string& bits) {
    std::vector<std::string> r = {"PDS_VERSION_ID = PDS3", "RECORD_TYPE = UNDEFINED",
                                  "OBJECT = IMAGE"};
    if (!lines.empty()) r.push_back("  LINES = " + lines);
    if (!samples.empty()) r.push_back("  LINE_SAMPLES = " + samples);
    if (!bits.empty()) r.push_back("  SAMPLE_BITS = " + bits);
    r.push_back("END_OBJECT = IMAGE");
    r.push_back("END");
    return r;
}

Bytes Pattern(std::size_t n, unsigned seed = 7) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 37 + i / 251 + seed) % 256);
    return bytes;
}

// label, a gap the image does not use, then the block.
Bytes DtmFile(const std::vector<std::string>& records, std::size_t gap, const Bytes& block) {
    Bytes file = RecordLabel(records);
    const Bytes filler(gap, 0xEE);
    file.insert(file.end(), filler.begin(), filler.end());
    file.insert(file.end(), block.begin(), block.end());
    return file;
}

struct Decoding {
    RawData raw;
    Bitmap bitmap{16, 16, PixelFormat::Rgb24};
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, {}};

    DecodeResult run(const fs::path& input, bool stretch = false) {
        context.stretch = stretch;
        return DecodeVikingDtm(input, context);
    }
};

// Pixel j is the byte at first + j * step of the file.
void ExpectPixels(const Bitmap& bitmap, const Bytes& file, std::size_t first, std::size_t step,
                  std::size_t pixels) {
    ASSERT_EQ(bitmap.format(), PixelFormat::Grey8);
    const auto width = static_cast<std::size_t>(bitmap.width());
    for (std::size_t j = 0; j < pixels; ++j) {
        const auto y = static_cast<int>(j / width);
        const auto x = j % width;
        ASSERT_EQ(bitmap.row(y)[x], file[first + j * step]) << "pixel " << x << "," << y;
    }
    for (std::size_t j = pixels; j < width * static_cast<std::size_t>(bitmap.height()); ++j)
        ASSERT_EQ(bitmap.row(static_cast<int>(j / width))[j % width], 0) << "undrawn " << j;
}

struct GeometryCase {
    const char* name;
    std::string lines, samples, bits; // empty: keyword left out
    int width, height, step;
};

class VikingDtmGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(VikingDtmGeometry, DrawsTheFirstByteOfEverySampleOfTheBlock) {
    const GeometryCase& c = GetParam();
    TempDir dir;
    const auto records = Records(c.lines, c.samples, c.bits);
    const std::size_t block = static_cast<std::size_t>(c.width) * c.height * c.step;
    const Bytes file = DtmFile(records, 33, Pattern(block));
    WriteBytes(dir / "m123.img", file);

    Decoding d;
    const DecodeResult result = d.run(dir / "m123.img");
    EXPECT_EQ(result.rows, c.height);
    EXPECT_TRUE(result.complete);
    ASSERT_EQ(d.bitmap.width(), c.width);
    ASSERT_EQ(d.bitmap.height(), c.height);
    ExpectPixels(d.bitmap, file, file.size() - block, c.step,
                 static_cast<std::size_t>(c.width) * c.height);

    const Bytes side = ReadBytes(dir / "m123.lbl");
    const std::string text = LabelText(records);
    EXPECT_EQ(std::string(side.begin(), side.end()), text);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, VikingDtmGeometry,
    ::testing::Values(GeometryCase{"EightBit", "10", "20", "8", 20, 10, 1},
                      // The archive's 16-bit samples: the high byte of each is drawn.
                      GeometryCase{"SixteenBit", "100", "200", "16", 200, 100, 2},
                      // A remainder of bits is dropped: 12 bits are one byte a sample.
                      GeometryCase{"TwelveBitsAreOneByte", "3", "5", "12", 5, 3, 1},
                      GeometryCase{"NoSampleBitsMeansEight", "4", "6", "", 6, 4, 1},
                      GeometryCase{"DefaultGeometry", "", "", "8", 1182, 1056, 1}),
    [](const auto& param) { return std::string(param.param.name); });

// In the record form, a length byte of 48..57 right behind "LINES = 10" reads as a
// further digit; the keywords are read once the records are lines of text.
TEST(VikingDtm, ARecordLengthThatLooksLikeADigitDoesNotExtendAValue) {
    TempDir dir;
    std::vector<std::string> records = {"OBJECT = IMAGE", "  LINES = 10",
                                        std::string(50, 'C'), // length byte '2'
                                        "  LINE_SAMPLES = 12", "END"};
    ASSERT_EQ(records[1].size() % 2, 0u);
    const Bytes block = Pattern(10 * 12);
    const Bytes file = DtmFile(records, 0, block);
    WriteBytes(dir / "s1.img", file);
    Decoding d;
    EXPECT_EQ(d.run(dir / "s1.img").rows, 10);
    EXPECT_EQ(d.bitmap.width(), 12);
    ExpectPixels(d.bitmap, file, file.size() - block.size(), 1, block.size());
}

TEST(VikingDtm, StretchRunsOverEveryByteOfTheBlock) {
    TempDir dir;
    // 16-bit samples: high bytes 100..103, low bytes 20 and 240, which are never drawn
    // but still set the range.
    Bytes block;
    for (int j = 0; j < 8; ++j) {
        block.push_back(static_cast<std::uint8_t>(100 + j % 4));
        block.push_back(j == 0 ? 20 : 240);
    }
    const Bytes file = DtmFile(Records("2", "4", "16"), 3, block);
    WriteBytes(dir / "m2.img", file);
    Decoding d;
    d.run(dir / "m2.img", true);
    EXPECT_EQ(d.range.Minbyte, 20);
    EXPECT_EQ(d.range.Maxbyte, 240);
    for (int j = 0; j < 8; ++j) {
        const int v = 100 + j % 4;
        EXPECT_EQ(d.bitmap.row(j / 4)[j % 4], (v - 20) * 255 / 220) << j;
    }
}

// For a 16-bit PNG the whole words are kept, signed ones (SAMPLE_TYPE = MSB_INTEGER)
// shifted by 32768; the 8-bit picture still shows the high bytes.
TEST(VikingDtm, SixteenBitSamplesAreKeptWhole) {
    const Bytes block = {0x01, 0x02, 0xFF, 0xFE, 0x80, 0x00, 0x7F, 0xFF, 0x00, 0x00, 0x12, 0x34};
    const struct {
        const char* type; // empty: no SAMPLE_TYPE
        std::vector<std::uint16_t> words;
    } cases[] = {
        {"", {0x0102, 0xFFFE, 0x8000, 0x7FFF, 0x0000, 0x1234}},
        {"MSB_UNSIGNED_INTEGER", {0x0102, 0xFFFE, 0x8000, 0x7FFF, 0x0000, 0x1234}},
        {"MSB_INTEGER", {0x8102, 0x7FFE, 0x0000, 0xFFFF, 0x8000, 0x9234}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        TempDir dir;
        std::vector<std::string> records = Records("2", "3", "16");
        if (*c.type) records.insert(records.end() - 2, std::string("  SAMPLE_TYPE = ") + c.type);
        WriteBytes(dir / "m3.img", DtmFile(records, 5, block));
        Decoding d;
        d.context.keepWords = true;
        EXPECT_TRUE(d.run(dir / "m3.img").complete);
        ASSERT_TRUE(d.bitmap.hasWords());
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(d.bitmap.word(j % 3, j / 3), c.words[static_cast<std::size_t>(j)]) << j;
            EXPECT_EQ(d.bitmap.row(j / 3)[j % 3], block[static_cast<std::size_t>(2 * j)]) << j;
        }
    }
    // An 8-bit DTM has nothing more to keep.
    TempDir dir;
    WriteBytes(dir / "m4.img", DtmFile(Records("2", "3", "8"), 5, Pattern(6)));
    Decoding d;
    d.context.keepWords = true;
    d.run(dir / "m4.img");
    EXPECT_FALSE(d.bitmap.hasWords());
}

// The percentile stretch counts the drawn bytes only: the never-drawn low bytes that
// widen the min/max range do not count.
TEST(VikingDtm, PercentileStretchCountsTheDrawnBytes) {
    TempDir dir;
    Bytes block;
    for (int j = 0; j < 200; ++j) {
        block.push_back(static_cast<std::uint8_t>(50 + j / 2)); // drawn: 50..149
        block.push_back(j == 0 ? 0 : 255);
    }
    block[2 * 199] = 250; // one hot pixel
    WriteBytes(dir / "m5.img", DtmFile(Records("10", "20", "16"), 3, block));
    Decoding d;
    d.context.stretchMode = StretchMode::Percentile;
    d.run(dir / "m5.img", true);
    // 200 drawn bytes: the points are ranks 1 and 198, 50 and 149.
    EXPECT_EQ(d.bitmap.row(0)[0], 0);
    EXPECT_EQ(d.bitmap.row(9)[18], 255);
    EXPECT_EQ(d.bitmap.row(5)[0], (100 - 50) * 255 / 99);
    EXPECT_EQ(d.bitmap.row(9)[19], 255); // the hot pixel saturates
}

// The file ends before the block it claims: draw from offset 0 as far as the data goes,
// as high as the rows begun, and say the image is incomplete.
TEST(VikingDtm, AFileShorterThanItsBlockDrawsFromTheStart) {
    struct Case {
        const char* bits;
        std::size_t step;
    };
    for (const Case c : {Case{"8", 1}, Case{"16", 2}}) {
        SCOPED_TRACE(c.bits);
        TempDir dir;
        const Bytes label = RecordLabel(Records("1000", "40", c.bits));
        Bytes file = label;
        const Bytes data = Pattern(40 * 3 * c.step + 7 * c.step, 3);
        file.insert(file.end(), data.begin(), data.end());
        WriteBytes(dir / "m3.img", file);
        Decoding d;
        const DecodeResult result = d.run(dir / "m3.img");
        const std::size_t pixels = file.size() / c.step;
        EXPECT_FALSE(result.complete);
        EXPECT_EQ(result.rows, static_cast<int>((pixels + 39) / 40));
        ASSERT_EQ(d.bitmap.height(), result.rows);
        ExpectPixels(d.bitmap, file, 0, c.step, pixels);
    }
}

TEST(VikingDtm, SampleBitsBelowEightFailTheFile) {
    for (const char* bits : {"4", "0", "7"}) {
        SCOPED_TRACE(bits);
        TempDir dir;
        WriteBytes(dir / "m4.img", DtmFile(Records("2", "2", bits), 0, Pattern(4)));
        Decoding d;
        try {
            d.run(dir / "m4.img");
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find("SAMPLE_BITS " + std::string(bits)),
                      std::string::npos)
                << e.what();
        }
    }
}

TEST(VikingDtm, FilesWithNothingToDrawFail) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"less than a line", DtmFile(Records("4", "5000", "8"), 0, Pattern(100))},
        {"absurd size", DtmFile(Records("900000", "900000", "8"), 0, Pattern(64))},
        {"zero lines", DtmFile(Records("0", "10", "8"), 0, Pattern(64))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "m5.img", c.file);
        Decoding d;
        EXPECT_THROW(d.run(dir / "m5.img"), DecodeError);
        EXPECT_FALSE(fs::exists(dir / "m5.lbl")); // no label copy without an image
    }
}

TEST(VikingDtm, AnExistingSideFileStaysAsItIs) {
    TempDir dir;
    WriteBytes(dir / "m6.img", DtmFile(Records("2", "3", "8"), 0, Pattern(6)));
    test::WriteText(dir / "M6.LBL", "mine");
    Decoding d;
    d.run(dir / "m6.img");
    EXPECT_EQ(ReadBytes(dir / "M6.LBL"), (Bytes{'m', 'i', 'n', 'e'}));
    EXPECT_FALSE(fs::exists(dir / "m6.lbl"));
}

// Without an END record the label length is 5; decoding goes on with what was found.
TEST(VikingDtm, ALabelWithoutEndStillDecodes) {
    TempDir dir;
    auto records = Records("2", "3", "8");
    records.pop_back();
    const Bytes block = Pattern(6);
    const Bytes file = DtmFile(records, 0, block);
    WriteBytes(dir / "m7.img", file);
    Decoding d;
    EXPECT_EQ(d.run(dir / "m7.img").rows, 2);
    ExpectPixels(d.bitmap, file, file.size() - 6, 1, 6);
    EXPECT_EQ(ReadBytes(dir / "m7.lbl").size(), 5u);
}

TEST(VikingDtm, CommandRow) {
    const Command* c = FindCommand("viking-dtm");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, "&DTM Viking");
    EXPECT_EQ(c->target, Target::Mars);
    EXPECT_EQ(c->masks, (std::vector<std::string>{"m*.img", "s*.img"}));
    EXPECT_FALSE(c->outputBase);
    EXPECT_FALSE(c->skipPathsContainingExtension);
}

} // namespace
} // namespace halvorin

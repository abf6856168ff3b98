#include "bitmap.h"
#include "brightness.h"
#include "draw_image.h"
#include "errors.h"
#include "rawdata.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

struct Fixture {
    RawData raw;
    Bitmap bitmap{4, 4, PixelFormat::Rgb24};
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, {}};

    explicit Fixture(const std::vector<std::uint8_t>& bytes) {
        raw.assign(bytes.data(), bytes.size());
    }
};

struct DrawCase {
    std::string name;
    std::vector<std::uint8_t> bytes;
    RowLayout layout;
    bool stretch;
    std::vector<std::uint8_t> grey; // the picture, row after row
    bool complete;
};

TEST(DrawImage, SizesMeasuresAndDraws) {
    const DrawCase cases[] = {
        {"BytesAsStored",
         {9, 50, 100, 200},
         {0, 0, 0, 2, 2, SampleType::U8},
         false,
         {9, 50, 100, 200},
         true},
        {"BytesStretched",
         {9, 50, 100, 200},
         {0, 0, 0, 2, 2, SampleType::U8},
         true,
         {0, 54, 121, 255},
         true},
        {"WordsScaledFromTheirOwnRange",
         {0xFF, 0x00, 0x64, 0x00, 0xC8, 0xFF, 0x01, 0x2C}, // prefix byte 0xFF is not a sample
         {0, 4, 1, 1, 2, SampleType::U16BE},
         false,
         {0, 255},
         true},
        {"AllEqualIsFlatBlack",
         {7, 7, 7, 7},
         {0, 0, 0, 2, 2, SampleType::U8},
         false,
         {7, 7, 7, 7},
         true},
        {"AllEqualWordsAreFlatBlack",
         {1, 2, 1, 2},
         {0, 0, 0, 2, 1, SampleType::U16LE},
         false,
         {0, 0},
         true},
        {"CutOff", {1, 2, 3}, {0, 0, 0, 2, 2, SampleType::U8}, false, {1, 2, 3, 0}, false},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.bytes);
        const DecodeResult result = DrawImage("/v/a.img", c.layout, f.context, c.stretch);
        EXPECT_EQ(result.complete, c.complete);
        EXPECT_EQ(result.rows, c.layout.lines);
        ASSERT_EQ(f.bitmap.format(), PixelFormat::Grey8);
        ASSERT_EQ(f.bitmap.width(), c.layout.samples);
        ASSERT_EQ(f.bitmap.height(), c.layout.lines);
        EXPECT_EQ(f.bitmap.pixels(), c.grey);
    }
}

TEST(DrawImage, RefusesBeforeTouchingTheBitmap) {
    Fixture f({1, 2, 3});
    EXPECT_THROW(
        DrawImage("/v/a.img", RowLayout{0, 0, 0, 60000, 60000, SampleType::U8}, f.context, false),
        DecodeError);
    EXPECT_THROW(DrawImage("/v/a.img", RowLayout{0, 0, 0, 4, 1, SampleType::U8}, f.context, false),
                 DecodeError);
    EXPECT_EQ(f.bitmap.width(), 4);
    EXPECT_EQ(f.bitmap.format(), PixelFormat::Rgb24);
}

} // namespace
} // namespace halvorin

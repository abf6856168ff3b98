/*
 * Runs DrawImage on small byte arrays and compares the picture, the completeness flag and, for
 * floats, the 16-bit words with expected values. The fixture owns the data, bitmap and range that
 * the decode context works on. Byte and word pictures go through one table; float pictures go
 * through DrawFloats, which encodes the values, draws them as one line and copies the results out
 * before its fixture ends. A refused layout must leave the bitmap as it was.
 */
#include "bitmap.h"
#include "brightness.h"
#include "draw_image.h"
#include "errors.h"
#include "rawdata.h"

#include <bit>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// The bitmap starts as 4 x 4 colour, unlike the grey pictures drawn, so a test can tell a redrawn
// bitmap from an untouched one.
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
    // The stretch maps the smallest byte to 0 and the largest to 255, rounding down: with 9..200,
    // 50 gives 41 * 255 / 191 = 54.7, stored as 54, and 100 gives 121. Equal bytes without stretch
    // keep their value 7, while equal words have no range to scale and give 0.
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
        // Holds for the cut-off case too: three bytes of a 2 x 2 picture still report two rows,
        // with the absent pixel 0.
        EXPECT_EQ(result.rows, c.layout.lines);
        ASSERT_EQ(f.bitmap.format(), PixelFormat::Grey8);
        ASSERT_EQ(f.bitmap.width(), c.layout.samples);
        ASSERT_EQ(f.bitmap.height(), c.layout.lines);
        EXPECT_EQ(f.bitmap.pixels(), c.grey);
    }
}

std::vector<std::uint8_t> FloatsMsb(const std::vector<float>& values) {
    std::vector<std::uint8_t> bytes;
    for (const float v : values) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        // Highest byte first whatever the host's order: 1.0f is 0x3F800000 and gives 3F 80 00 00.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(bits >> shift));
    }
    return bytes;
}

// A one-line float picture: its greys, and its 16-bit words when it keeps them.
struct FloatPicture {
    std::vector<std::uint8_t> grey;
    std::vector<std::uint16_t> words;
    DecodeResult result;
};

FloatPicture DrawFloats(const std::vector<float>& values, StretchMode mode,
                        const FillValues& fill = {}) {
    Fixture f(FloatsMsb(values));
    f.context.stretchMode = mode;
    f.context.fill = fill;
    f.context.keepWords = true;
    const RowLayout layout{0, 0, 0, static_cast<int>(values.size()), 1, SampleType::F32BE};
    FloatPicture picture;
    picture.result = DrawImage("/v/a.img", layout, f.context, false);
    picture.grey = f.bitmap.pixels();
    for (int x = 0; x < layout.samples; ++x) picture.words.push_back(f.bitmap.word(x, 0));
    return picture;
}

// A frame of 0..1000 with one value that is no measurement, or that the label declares
// fill, draws exactly as without it, that pixel black, in both stretch modes and in the
// 16-bit picture.
TEST(DrawImage, FloatMarkersAndFillLeaveThePictureAsWithoutThem) {
    const float inf = std::numeric_limits<float>::infinity();
    // Both fill values lie outside 0..1000, so counting either as a measurement would widen the
    // range and shift the other greys.
    const FillValues fill{-50.0, 5000.0};
    std::vector<float> ramp;
    for (int i = 0; i <= 1000; ++i) ramp.push_back(static_cast<float>(i));
    constexpr std::size_t at = 500;
    for (const StretchMode mode : {StretchMode::MinMax, StretchMode::Percentile}) {
        const FloatPicture plain = DrawFloats(ramp, mode, fill);
        // Shows that the ramp really uses the full range; two blank pictures would also compare
        // equal.
        ASSERT_EQ(plain.grey.front(), 0);
        ASSERT_EQ(plain.grey.back(), 255);
        for (const float marker :
             {-3.4028227e38f, 1e32f, std::nanf(""), inf, -inf, -50.0f, 5000.0f}) {
            SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(mode) << ", " << marker);
            std::vector<float> values = ramp;
            values.insert(values.begin() + at, marker);
            FloatPicture picture = DrawFloats(values, mode, fill);
            EXPECT_TRUE(picture.result.complete);
            EXPECT_EQ(picture.grey[at], 0);
            EXPECT_EQ(picture.words[at], 0);
            // Removing the marker's pixel moves the value 500 from index 501 back to 500, so both
            // pictures line up again.
            picture.grey.erase(picture.grey.begin() + at);
            picture.words.erase(picture.words.begin() + at);
            EXPECT_EQ(picture.grey, plain.grey);
            EXPECT_EQ(picture.words, plain.words);
        }
    }
}

TEST(DrawImage, FloatsWithoutAMeasurementAreFlatBlack) {
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> values = {-3.4028227e38f, 3.4028235e38f, 1e32f, std::nanf(""), inf,
                                       -inf,           -50.0f};
    for (const StretchMode mode : {StretchMode::MinMax, StretchMode::Percentile}) {
        const FloatPicture picture = DrawFloats(values, mode, FillValues{-50.0, std::nullopt});
        // Complete refers to the bytes present, not to usable values: the whole line is there
        // though nothing in it can be measured.
        EXPECT_TRUE(picture.result.complete);
        EXPECT_EQ(picture.grey, std::vector<std::uint8_t>(values.size(), 0));
        EXPECT_EQ(picture.words, std::vector<std::uint16_t>(values.size(), 0));
    }
}

TEST(DrawImage, RefusesBeforeTouchingTheBitmap) {
    // The first layout below claims 3.6 thousand million pixels; the second needs four bytes for
    // its one row and has three. That row is also four wide, so the format check is what shows
    // that the bitmap was not prepared for it.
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

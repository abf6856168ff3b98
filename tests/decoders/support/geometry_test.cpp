/*
 * Covers the checks on a picture's claimed size and the bitmap prepared for it. CheckSides judges
 * the sides and their product alone, CheckLayout judges the rows against the bytes really present,
 * and both refuse with DecodeError. PrepareGrey reshapes a bitmap that may still hold another
 * picture's size, format and 16-bit samples.
 */
#include "bitmap.h"
#include "errors.h"
#include "geometry.h"
#include "rawdata.h"
#include "row_layout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

struct SidesCase {
    long long samples, lines;
    bool accepted;
    std::string reason; // a part of the error text
};

TEST(Geometry, SidesAndPixelsAreCappedBeforeAnyAllocation) {
    // 65535 x 1024 is 67107840 pixels, just under the limit of 67108864. The last case breaks both
    // limits and must name the side.
    const SidesCase cases[] = {
        {800, 800, true, ""},
        {1, 1, true, ""},
        {65535, 1024, true, ""},
        {0, 800, false, "no usable image size (0 x 800)"},
        {800, -5, false, "no usable image size"},
        {65536, 1, false, "largest side of 65535"},
        {65000, 65000, false, "limit of 67108864 pixels"},
        {1000000000, 1000000000, false, "largest side"},
    };
    for (const SidesCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " x " + std::to_string(c.lines));
        if (c.accepted) {
            EXPECT_NO_THROW(CheckSides("/v/a.img", c.samples, c.lines));
            continue;
        }
        try {
            CheckSides("/v/a.img", c.samples, c.lines);
            ADD_FAILURE() << "accepted";
        } catch (const DecodeError& e) {
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_EQ(e.path(), "/v/a.img");
        }
    }
    // Caps passed by the caller replace the default ones, under which 100 x 100 would be accepted.
    EXPECT_THROW(CheckSides("/v/a.img", 100, 100, GeometryCaps{64, 1 << 20}), DecodeError);
}

struct LayoutCase {
    std::string name;
    std::size_t count;
    RowLayout layout;
    bool accepted;
};

TEST(Geometry, LayoutMustFitTheData) {
    // One full row is enough for acceptance: 15 bytes hold a ten-byte row, 9 do not, and ten
    // 16-bit samples would need 20. The start may be negative: ten rows from -75 begin at -75, -65
    // and so on, so the rows at 5 and 15 lie wholly within the 25 bytes.
    const LayoutCase cases[] = {
        {"WholeImage", 1000, {0, 0, 0, 10, 100, SampleType::U8}, true},
        {"CutOffAfterOneRow", 15, {0, 0, 0, 10, 100, SampleType::U8}, true},
        {"LessThanOneRow", 9, {0, 0, 0, 10, 100, SampleType::U8}, false},
        {"NineteenBytesClaimingHugeImage", 19, {10, 0, 0, 60000, 1000, SampleType::U8}, false},
        {"WideSamplesNeedTwiceTheBytes", 15, {0, 0, 0, 10, 1, SampleType::U16BE}, false},
        {"NothingBehindTheLabel", 100, {100, 0, 0, 10, 10, SampleType::U8}, false},
        {"EmptyFile", 0, {0, 0, 0, 1, 1, SampleType::U8}, false},
        {"OverlappingRows", 1000, {0, 5, 0, 10, 10, SampleType::U8}, false},
        {"NegativePrefix", 1000, {0, 0, -4, 10, 10, SampleType::U8}, false},
        {"OnlyTheLastRowsAtTheEnd", 25, {-75, 0, 0, 10, 10, SampleType::U8}, true},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes(c.count, 7);
        RawData raw;
        raw.assign(bytes.data(), bytes.size());
        if (c.accepted)
            EXPECT_NO_THROW(CheckLayout("/v/a.img", c.layout, raw));
        else
            EXPECT_THROW(CheckLayout("/v/a.img", c.layout, raw), DecodeError);
    }
}

TEST(Geometry, PrepareGreyGivesAGreyBitmapOfTheImagesSize) {
    Bitmap bitmap(3, 3, PixelFormat::Grey8);
    // Gives the bitmap 16-bit samples first, so that the hasWords check below has something to
    // find if they are not dropped.
    bitmap.enableWords();
    PrepareGrey(bitmap, 5, 2);
    EXPECT_EQ(bitmap.format(), PixelFormat::Grey8);
    EXPECT_EQ(bitmap.width(), 5);
    EXPECT_EQ(bitmap.height(), 2);
    EXPECT_EQ(bitmap.pixels().size(), 10u);
    EXPECT_FALSE(bitmap.hasWords()) << "the samples of the file before";
    Bitmap colour(2, 2, PixelFormat::Rgb24);
    PrepareGrey(colour, 4, 4);
    EXPECT_EQ(colour.format(), PixelFormat::Grey8);
    EXPECT_EQ(colour.pixels().size(), 16u);
}

} // namespace
} // namespace halvorin

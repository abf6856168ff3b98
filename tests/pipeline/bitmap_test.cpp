/*
 * Checks what a Bitmap keeps and what it drops when its size or format changes, for the pixels and
 * for the optional 16-bit samples beside them. The tests write a few marked values, resize and
 * read them back: what stays inside survives, what is cut off comes back as zero. Writes outside
 * the picture must leave no trace.
 */
#include "bitmap.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace halvorin {
namespace {

TEST(Bitmap, SettingTheHeightKeepsTheRowsAbove) {
    Bitmap bitmap(4, 3, PixelFormat::Grey8);
    bitmap.setPixel(1, 0, GreyColor(10));
    bitmap.setPixel(2, 2, GreyColor(20));
    bitmap.setHeight(1);
    EXPECT_EQ(bitmap.height(), 1);
    EXPECT_EQ(bitmap.pixel(1, 0), GreyColor(10));
    // Growing back must not bring the cut row's old value 20 to light again.
    bitmap.setHeight(3);
    EXPECT_EQ(bitmap.pixel(2, 2), 0u) << "rows added later are black";
}

TEST(Bitmap, SettingTheWidthKeepsEachRowsLeftPart) {
    Bitmap bitmap(3, 2, PixelFormat::Rgb24);
    // Three different bytes, so that a mix-up of the channels would show as well.
    bitmap.setPixel(0, 1, 0x030201);
    bitmap.setPixel(2, 1, 0x060504);
    bitmap.setWidth(2);
    EXPECT_EQ(bitmap.pixel(0, 1), 0x030201u);
    bitmap.setWidth(3);
    EXPECT_EQ(bitmap.pixel(2, 1), 0u);
}

TEST(Bitmap, DrawingOutsideIsIgnored) {
    Bitmap bitmap(2, 2, PixelFormat::Grey8);
    bitmap.setPixel(-1, 0, GreyColor(255));
    bitmap.setPixel(2, 0, GreyColor(255));
    bitmap.setPixel(0, 2, GreyColor(255));
    // Looks at the whole buffer, since a write at x = 2 that was not stopped might land in another
    // row.
    for (std::uint8_t v : bitmap.pixels()) EXPECT_EQ(v, 0);
}

// The 16-bit samples belong to the picture drawn with them: they follow its size changes,
// and every fresh start drops them, so that no file's samples reach another's PNG.
TEST(Bitmap, SixteenBitSamplesFollowTheSizeAndGoWithEveryReset) {
    Bitmap bitmap(3, 2, PixelFormat::Grey8);
    EXPECT_FALSE(bitmap.hasWords());
    bitmap.setWord(0, 0, 7); // without samples: nothing happens
    EXPECT_EQ(bitmap.word(0, 0), 0);
    bitmap.enableWords();
    bitmap.setWord(2, 1, 0xABCD);
    bitmap.setWord(3, 1, 1); // outside
    EXPECT_EQ(bitmap.word(2, 1), 0xABCD);
    // Two bytes per sample put x = 2 at bytes 4 and 5 of the row.
    EXPECT_EQ(bitmap.wordRow(1)[4], 0xAB); // stored most significant byte first
    EXPECT_EQ(bitmap.wordRow(1)[5], 0xCD);

    bitmap.setHeight(4);
    EXPECT_EQ(bitmap.word(2, 1), 0xABCD);
    EXPECT_EQ(bitmap.word(2, 3), 0);
    bitmap.setWidth(5);
    EXPECT_EQ(bitmap.word(2, 1), 0xABCD);
    EXPECT_EQ(bitmap.word(4, 1), 0);
    bitmap.setHeight(1);
    EXPECT_EQ(bitmap.word(2, 1), 0);

    bitmap.setHeight(2);
    SetGreyPalette(bitmap);
    EXPECT_FALSE(bitmap.hasWords());
    bitmap.enableWords();
    bitmap.reset(3, 2);
    EXPECT_FALSE(bitmap.hasWords());
    Bitmap colour(2, 2, PixelFormat::Rgb24);
    EXPECT_THROW(colour.enableWords(), std::logic_error);
}

TEST(SetGreyPalette, MakesAColourBitmapGrey) {
    Bitmap bitmap(800, 800, PixelFormat::Rgb24);
    SetGreyPalette(bitmap);
    EXPECT_EQ(bitmap.format(), PixelFormat::Grey8);
    // One byte per pixel; at three bytes a row would need at least 2400.
    EXPECT_EQ(bitmap.stride(), 800u);
}

} // namespace
} // namespace halvorin

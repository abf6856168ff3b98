/*
 * Converts small bitmaps built in memory with ToQImage and reads the result back through QImage's
 * own accessors, so that format, palette and pixel positions are checked together for grey, colour
 * and empty input.
 */
#include "bitmap.h"
#include "picture_image.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

// Widths that are not a multiple of 4 catch a copy that ignores QImage's row padding.
TEST(ToQImage, GreyBitmapBecomesIndexedWithTheGreyPalette) {
    Bitmap bitmap(5, 3, PixelFormat::Grey8);
    // The values run from 0 to 84 (40 * 2 + 4) and none repeats, so a shifted or swapped row
    // shows.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) bitmap.row(y)[x] = static_cast<std::uint8_t>(40 * y + x);
    const QImage image = ToQImage(bitmap);
    ASSERT_EQ(image.format(), QImage::Format_Indexed8);
    ASSERT_EQ(image.colorCount(), 256);
    EXPECT_EQ(image.color(200), qRgb(200, 200, 200));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(image.pixelIndex(x, y), 40 * y + x);
}

TEST(ToQImage, ColourBitmapBecomesRgb) {
    Bitmap bitmap(3, 2, PixelFormat::Rgb24);
    bitmap.setPixel(2, 1, 0x00030201); // red 1, green 2, blue 3
    const QImage image = ToQImage(bitmap);
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(image.pixel(2, 1), qRgb(1, 2, 3));
    // Never set above, so a new Bitmap has to start out black.
    EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
}

TEST(ToQImage, EmptyBitmapGivesANullImage) {
    EXPECT_TRUE(ToQImage(Bitmap()).isNull());
}

} // namespace
} // namespace halvorin

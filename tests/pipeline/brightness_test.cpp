/*
 * Checks how grey values are clamped and how a measured byte range is stretched to 0 to 255,
 * including ranges that are flat, empty or reach past the data.
 */
#include "bitmap.h"
#include "brightness.h"
#include "rawdata.h"

#include <gtest/gtest.h>
#include <vector>

namespace halvorin {
namespace {

TEST(GreyColor, ClampsToTheByteRange) {
    EXPECT_EQ(GreyColor(-5), 0u);
    EXPECT_EQ(GreyColor(300), 0xFFFFFFu);
    EXPECT_EQ(GreyColor(128), 0x808080u);
}

TEST(StretchValue, MapsTheMeasuredRangeAndWrapsOutsideIt) {
    BrightnessRange range;
    range.Minbyte = 10;
    range.Maxbyte = 200;
    // The range spans 190, so 105 gives 95 * 255 / 190 = 127.5, cut to 127. Outside it the result
    // wraps by 256: 0 gives -13, thus 243, and 255 gives 328, thus 72.
    const std::pair<int, int> cases[] = {{10, 0}, {200, 255}, {105, 127}, {0, 243}, {255, 72}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(range.StretchValue(static_cast<std::uint8_t>(in)), out) << in;
}

TEST(MeasureRange, EqualBytesLeaveValuesUnchanged) {
    RawData raw;
    const std::vector<std::uint8_t> bytes(50, 77);
    raw.assign(bytes.data(), bytes.size());
    BrightnessRange range;
    range.MeasureRange(raw, 0, 49);
    EXPECT_EQ(range.Minbyte, 77);
    EXPECT_EQ(range.Maxbyte, 77);
    EXPECT_EQ(range.StretchValue(5), 5);
}

TEST(MeasureRange, EmptyRangeInverts) {
    RawData raw;
    BrightnessRange range;
    // The last position lies before the first, so no byte is measured and the limits stay crossed;
    // stretching then gives 255 - v.
    range.MeasureRange(raw, 10, 9);
    EXPECT_EQ(range.Minbyte, 255);
    EXPECT_EQ(range.Maxbyte, 0);
    EXPECT_EQ(range.StretchValue(0), 255);
    EXPECT_EQ(range.StretchValue(200), 55);
}

TEST(MeasureRange, PositionsPastTheFileCountAsZero) {
    RawData raw;
    const std::vector<std::uint8_t> bytes = {50, 60, 70};
    raw.assign(bytes.data(), bytes.size());
    BrightnessRange range;
    range.MeasureRange(raw, 1, 1000000);
    EXPECT_EQ(range.Minbyte, 0);
    EXPECT_EQ(range.Maxbyte, 70);
}

} // namespace
} // namespace halvorin

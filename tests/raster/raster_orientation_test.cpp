// Pictures face as their rasters say: the first stored line at the bottom (FITS, PDS4
// "Bottom to Top"), the first stored sample at the right (PDS4 "Right to Left").
#include "raster_plane.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace halvorin {
namespace {

struct FacingCase {
    bool bottomUp, rightToLeft;
    Storage storage;
    std::vector<float> band1; // the picture's values, row by row
};

class RasterFacing : public testing::TestWithParam<FacingCase> {};

// 3 samples x 2 lines x 2 bands of bytes: band 0 holds 1..6, band 1 holds 11..16.
TEST_P(RasterFacing, ValuesLandWhereThePictureShowsThem) {
    const FacingCase& c = GetParam();
    RasterArray a;
    a.samples = 3;
    a.lines = 2;
    a.bands = 2;
    a.storage = c.storage;
    a.bottomUp = c.bottomUp;
    a.rightToLeft = c.rightToLeft;
    std::vector<std::uint8_t> data(12);
    for (int b = 0; b < 2; ++b)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) {
                RasterArray stored = a;
                stored.bottomUp = stored.rightToLeft = false;
                data[ValuePosition(stored, b, y, x)] =
                    static_cast<std::uint8_t>(b * 10 + y * 3 + x + 1);
            }
    const RasterPlane plane = ReadBand(a, data.data(), data.size(), 0);
    EXPECT_EQ(plane.values, c.band1);
    EXPECT_TRUE(plane.complete);
}

INSTANTIATE_TEST_SUITE_P(
    All, RasterFacing,
    testing::Values(FacingCase{false, false, Storage::BandSequential, {1, 2, 3, 4, 5, 6}},
                    FacingCase{true, false, Storage::BandSequential, {4, 5, 6, 1, 2, 3}},
                    FacingCase{false, true, Storage::BandSequential, {3, 2, 1, 6, 5, 4}},
                    FacingCase{true, true, Storage::LineInterleaved, {6, 5, 4, 3, 2, 1}},
                    FacingCase{false, true, Storage::SampleInterleaved, {3, 2, 1, 6, 5, 4}}));

// A file cut short keeps every value it holds, whichever way its lines run.
TEST(RasterFacing, ShortFileKeepsWhatItHolds) {
    RasterArray a;
    a.samples = 3;
    a.lines = 2;
    a.rightToLeft = true;
    a.bottomUp = true;
    const std::vector<std::uint8_t> data{1, 2, 3, 4};
    const RasterPlane plane = ReadBand(a, data.data(), data.size(), 0);
    ASSERT_EQ(plane.values.size(), 6u);
    EXPECT_TRUE(std::isnan(plane.values[0]) && std::isnan(plane.values[1]));
    EXPECT_EQ(plane.values[2], 4);
    EXPECT_EQ((std::vector<float>(plane.values.begin() + 3, plane.values.end())),
              (std::vector<float>{3, 2, 1}));
    EXPECT_FALSE(plane.complete);
}

} // namespace
} // namespace halvorin

/*
 * Runs the Magellan decoder on files written to a temporary folder and checks the bitmap, the row
 * count, the complete flag and the copied label. Every test goes through Decode, which hands
 * DecodeMagellan to a shared test helper, and the label copy lands beside the input. Without a PDS
 * pointer the pixels start at byte 2048 and fill up to 1024 rows of 1024 bytes.
 */
#include "errors.h"
#include "pds_decoders.h"
#include "pds_fixtures.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Decoded;

Decoded Decode(const fs::path& input, bool stretch = false) {
    return test::DecodeFile(DecodeMagellan, input, stretch);
}

TEST(Magellan, ShortTileDrawsTheRowsItHolds) {
    test::TempDir dir;
    // 1500 pixel bytes make one full row and 1500 - 1024 = 476 bytes of the next, so row 1 counts
    // as a row and must be 0 from column 476 on.
    const auto file = test::Pattern(2048 + 1500);
    test::WriteBytes(dir / "ff02.img", file);
    const Decoded d = Decode(dir / "ff02.img");
    EXPECT_EQ(d.result.rows, 2);
    EXPECT_FALSE(d.result.complete);
    ASSERT_EQ(d.bitmap.width(), 1024);
    for (int x = 0; x < 1024; ++x) ASSERT_EQ(d.bitmap.row(0)[x], file[2048 + x]);
    for (int x = 0; x < 476; ++x) ASSERT_EQ(d.bitmap.row(1)[x], file[2048 + 1024 + x]);
    for (int x = 476; x < 1024; ++x) ASSERT_EQ(d.bitmap.row(1)[x], 0) << x;
    EXPECT_EQ(test::ReadBytes(dir / "ff02.lbl"),
              std::vector<std::uint8_t>(file.begin(), file.begin() + 2048));
}

TEST(Magellan, LongerFileDrawsTheTileAndStretchesOverItAlone) {
    test::TempDir dir;
    std::vector<std::uint8_t> file(2048, 'x');
    // k % 51 runs from 0 to 50, so the tile holds 100 to 150, and column x of row 0 holds 100 + x
    // for the first 51 columns.
    for (int k = 0; k < 1024 * 1024; ++k) file.push_back(static_cast<std::uint8_t>(100 + k % 51));
    file.insert(file.end(), {0, 255, 0, 255}); // behind the tile: not drawn, not measured
    test::WriteBytes(dir / "c01.img", file);
    const Decoded d = Decode(dir / "c01.img", true);
    EXPECT_EQ(d.result.rows, 1024);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bitmap.row(0)[0], 0);    // 100 is the darkest tile byte
    EXPECT_EQ(d.bitmap.row(0)[50], 255); // 150 the brightest
    EXPECT_EQ(d.bitmap.row(0)[25], 127); // (125 - 100) * 255 / 50 = 127.5
}

TEST(Magellan, ExistingLabelCopyIsKept) {
    test::TempDir dir;
    test::WriteBytes(dir / "ff03.img", test::Pattern(2048 + 1024));
    test::WriteText(dir / "FF03.LBL", "mine");
    Decode(dir / "ff03.img");
    EXPECT_EQ(test::ReadBytes(dir / "FF03.LBL").size(), 4u);
    EXPECT_FALSE(fs::exists(dir / "ff03.lbl"));
}

TEST(Magellan, PdsPointerMovesTheStart) {
    test::TempDir dir;
    // Records count from 1, so the image starts at (2 - 1) * 1024 = 1024; read from 2048, the tile
    // would lack its last 1024 bytes.
    const std::string label = test::LabelText({"RECORD_BYTES = 1024", "^IMAGE = 2", "END"}, 1024);
    const auto pixels = test::Pattern(1024 * 1024);
    test::WriteBytes(dir / "ff04.img", test::Join(label, pixels));
    const Decoded d = Decode(dir / "ff04.img");
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(d.bitmap.pixels(), pixels);
}

class MagellanFails : public ::testing::TestWithParam<std::size_t> {};

TEST_P(MagellanFails, FileWithoutAPixel) {
    test::TempDir dir;
    test::WriteBytes(dir / "ff05.img", test::Pattern(GetParam()));
    EXPECT_THROW(Decode(dir / "ff05.img"), DecodeError);
    EXPECT_FALSE(fs::exists(dir / "ff05.lbl"));
}

// The first three sizes end inside the 2048 bytes ahead of the pixels, and the last ends right
// behind them.
INSTANTIATE_TEST_SUITE_P(Sizes, MagellanFails, ::testing::Values(0u, 1u, 2047u, 2048u));

TEST(Magellan, RealTile) {
    const fs::path sample = test::SamplesDir() / "magellan/FF01.IMG";
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples";
    test::TempDir dir;
    // The label copy is written beside the input, so decoding a copy leaves the samples folder as
    // it was.
    fs::copy_file(sample, dir / "FF01.IMG");
    const Decoded d = Decode(dir / "FF01.IMG");
    EXPECT_EQ(d.result.rows, 1024);
    EXPECT_TRUE(d.result.complete);
    EXPECT_EQ(test::PixelCrc(d.bitmap), 0x073d220du); // the bytes GDAL reads behind the label
    EXPECT_EQ(d.bitmap.row(0)[0], 127);
    EXPECT_EQ(fs::file_size(dir / "FF01.lbl"), 2048u);
}

} // namespace
} // namespace halvorin

#include "errors.h"
#include "rawdata.h"
#include "side_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

TEST(SideFiles, NamedFromTheOutputBase) {
    EXPECT_EQ(SidePath("/v/ABCDEFGsun", ".lbl"), fs::path("/v/ABCDEFGsun.lbl"));
    EXPECT_EQ(SidePath("/v/mme_0123001", ".lbl"), fs::path("/v/mme_0123001.lbl"));
    EXPECT_EQ(SidePath("/v/a.b", ".lbl"), fs::path("/v/a.b.lbl")) << "nothing of the base is cut";
}

TEST(SideFiles, WrittenUnlessOneExistsInAnySpelling) {
    test::TempDir dir;
    EXPECT_TRUE(WriteSideFileUnlessExists(dir / "c1.lbl", Bytes("first")));
    EXPECT_FALSE(WriteSideFileUnlessExists(dir / "c1.lbl", Bytes("second")));
    EXPECT_EQ(test::ReadBytes(dir / "c1.lbl"), Bytes("first"));

    test::WriteText(dir / "C2.LBL", "archive");
    EXPECT_FALSE(WriteSideFileUnlessExists(dir / "c2.lbl", Bytes("ours")));
    EXPECT_FALSE(fs::exists(dir / "c2.lbl"));
}

TEST(SideFiles, ReplacedWhateverTheSpelling) {
    test::TempDir dir;
    ReplaceSideFile(dir / "c1.lbl", Bytes("first"));
    ReplaceSideFile(dir / "c1.lbl", Bytes("second"));
    EXPECT_EQ(test::ReadBytes(dir / "c1.lbl"), Bytes("second"));

    test::WriteText(dir / "C2.LBL", "old");
    ReplaceSideFile(dir / "c2.lbl", Bytes("new"));
    EXPECT_EQ(test::ReadBytes(dir / "C2.LBL"), Bytes("new"));
    EXPECT_FALSE(fs::exists(dir / "c2.lbl")) << "no second copy in another spelling";
}

TEST(SideFiles, WriteFailuresNameThePath) {
    test::TempDir dir;
    test::WriteText(dir / "file", "a file where a folder should be");
    EXPECT_THROW(ReplaceSideFile(dir / "file" / "c.lbl", Bytes("x")), IoError);
    EXPECT_THROW(WriteSideFileUnlessExists(dir / "file" / "c.lbl", Bytes("x")), IoError);
    const std::string tooLong(300, 'n');
    EXPECT_THROW(ReplaceSideFile(dir / (tooLong + ".lbl"), Bytes("x")), IoError);
}

TEST(SideFiles, LabelBytesStopAtTheData) {
    const std::vector<std::uint8_t> bytes = Bytes("LABEL");
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    EXPECT_EQ(LabelBytes(raw, 3).size(), 3u);
    EXPECT_EQ(LabelBytes(raw, 99).size(), 5u);
}

} // namespace
} // namespace halvorin

/*
 * Checks how a decoder leaves files beside the picture: where their names come from, when they are
 * written and what happens when they cannot be. Each write goes through a DecodeContext, which
 * keeps the first problem in sideFileError while the call itself answers false. The tests run in
 * temporary folders and compare both the bytes on disk and that record, since false alone does not
 * tell a harmless repeat from a conflict.
 */
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "errors.h"
#include "rawdata.h"
#include "side_files.h"
#include "temp_dir.h"

#include <cerrno>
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

// The member order matters: context is built from the other three members, so they must be
// declared before it.
struct DiskContext {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, {}};
};

TEST(SideFiles, WrittenUnlessOneExistsInAnySpelling) {
    test::TempDir dir;
    DiskContext d;
    EXPECT_TRUE(WriteSideFile(d.context, dir / "c1.lbl", Bytes("first")));
    EXPECT_FALSE(WriteSideFile(d.context, dir / "C1.LBL", Bytes("first")));
    EXPECT_FALSE(d.context.sideFileError) << "our own copy from before is no conflict";
    EXPECT_EQ(test::ReadBytes(dir / "c1.lbl"), Bytes("first"));
    EXPECT_FALSE(fs::exists(dir / "C1.LBL"));
}

// Neither kept files nor failed writes cost the picture: the decoder goes on, and the first
// problem travels with the context for the run to report.
TEST(SideFiles, AFileNotOursIsKeptAndRecordedNotThrown) {
    test::TempDir dir;
    test::WriteText(dir / "C2.LBL", "archive");
    test::WriteText(dir / "file", "a file where a folder should be");
    DiskContext d;
    EXPECT_FALSE(WriteSideFile(d.context, dir / "c2.lbl", Bytes("ours")));
    // A second, different failure on the same context. The checks below still find C2.LBL, so a
    // later problem does not replace the first.
    EXPECT_FALSE(WriteSideFile(d.context, dir / "file" / "c3.lbl", Bytes("ours")));
    EXPECT_EQ(test::ReadBytes(dir / "C2.LBL"), Bytes("archive"));
    EXPECT_FALSE(fs::exists(dir / "c2.lbl"));
    ASSERT_TRUE(d.context.sideFileError);
    EXPECT_EQ(d.context.sideFileError->path(), dir / "C2.LBL");
    EXPECT_EQ(d.context.sideFileError->reason(), "exists with other contents; kept");
    EXPECT_EQ(d.context.sideFileError->direction(), IoDirection::Write);

    // A fresh context, because the one above already holds an error and would hide this one.
    DiskContext failed;
    EXPECT_FALSE(WriteSideFile(failed.context, dir / "file" / "c3.lbl", Bytes("ours")));
    ASSERT_TRUE(failed.context.sideFileError);
    EXPECT_EQ(failed.context.sideFileError->path(), dir / "file" / "c3.lbl");
    // "file" is a regular file, so a path leading through it fails with ENOTDIR.
    EXPECT_EQ(failed.context.sideFileError->error(), ENOTDIR);
}

TEST(SideFiles, LabelFileIsTheDataStartByTheSameRule) {
    test::TempDir dir;
    const std::vector<std::uint8_t> bytes = Bytes("LABELimage");
    RawData raw;
    raw.assign(bytes.data(), bytes.size());
    DiskContext d;
    WriteLabelFile(d.context, raw, dir / "a.img", 5);
    WriteLabelFile(d.context, raw, dir / "a.img", 5);
    EXPECT_EQ(test::ReadBytes(dir / "a.lbl"), Bytes("LABEL"));
    EXPECT_FALSE(d.context.sideFileError);
    // Four bytes give "LABE", which differs from the "LABEL" on disk, so this call is a conflict
    // where the repeat with 5 was not.
    WriteLabelFile(d.context, raw, dir / "a.img", 4);
    EXPECT_EQ(test::ReadBytes(dir / "a.lbl"), Bytes("LABEL"));
    EXPECT_TRUE(d.context.sideFileError);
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

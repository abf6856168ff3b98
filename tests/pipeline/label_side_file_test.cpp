/*
 * Tests that WriteLabelFile puts the first bytes of a buffer beside the input, under the input's
 * name with .lbl, and leaves alone what is already there. Refusals surface as IoError, and the
 * disk is checked afterwards.
 */
#include "errors.h"
#include "label_side_file.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

RawData FromText(const std::string& text) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return raw;
}

TEST(WriteLabelFile, WritesOnceAndNeverReplaces) {
    test::TempDir dir;
    const auto input = dir / "C1234567.IMQ";
    RawData raw = FromText("first label");
    // The 5 is a byte count: only "first" is written, and the repeat passes because the file
    // already holds those same bytes.
    WriteLabelFile(raw, input, 5);
    EXPECT_NO_THROW(WriteLabelFile(raw, input, 5)) << "our own copy";
    raw = FromText("other label");
    EXPECT_THROW(WriteLabelFile(raw, input, 11), IoError);
    EXPECT_EQ(test::ReadBytes(dir / "C1234567.lbl"),
              std::vector<std::uint8_t>({'f', 'i', 'r', 's', 't'}));
}

TEST(WriteLabelFile, ExistingSideFileInOtherCaseCounts) {
    test::TempDir dir;
    test::WriteText(dir / "C1234567.LBL", "theirs");
    const RawData raw = FromText("ours");
    // On a case-sensitive disk the lower-case name is still free, so the folder has to be searched
    // without regard to case.
    EXPECT_THROW(WriteLabelFile(raw, dir / "C1234567.IMQ", 4), IoError);
    EXPECT_FALSE(std::filesystem::exists(dir / "C1234567.lbl"));
    EXPECT_EQ(test::ReadBytes(dir / "C1234567.LBL"),
              std::vector<std::uint8_t>({'t', 'h', 'e', 'i', 'r', 's'}));
}

TEST(WriteLabelFile, DoesNotFollowAPlantedLink) {
    test::TempDir dir;
    const auto victim = dir / "victim.txt";
    test::WriteText(victim, "keep");
    // A link planted where the side file goes must never be written through.
    std::filesystem::create_symlink(dir / "missing", dir / "x.lbl");
    const RawData raw = FromText("label");
    // The link's target does not exist, so a check that follows links would call the name free,
    // and opening it for writing would create "missing".
    EXPECT_THROW(WriteLabelFile(raw, dir / "x.img", 5), IoError) << "kept, and said so";
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "x.lbl"));
    EXPECT_EQ(test::ReadBytes(victim), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
}

TEST(WriteLabelFile, UnwritableSideFileNamesThePath) {
    test::TempDir dir;
    test::WriteText(dir / "file", "");
    const RawData raw = FromText("label");
    try {
        WriteLabelFile(raw, dir / "file" / "x.img", 5); // a file where a folder should be
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The error must name the side file, not the input x.img it was derived from.
        EXPECT_NE(std::string(e.what()).find("x.lbl"), std::string::npos);
    }
}

} // namespace
} // namespace halvorin

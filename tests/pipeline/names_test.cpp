/*
 * Tests the helpers that derive, look up and search for file names: changing an extension, finding
 * or removing a name in any case, matching wildcard masks, and walking a folder tree. The lookups
 * and searches run on real files in a temporary folder. FindFiles adds to the list it is given,
 * and the expected vectors pin the order as well as the names.
 */
#include "find_files.h"
#include "names.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

TEST(ReplaceExtension, ReplacesFromTheLastDotOrAppends) {
    EXPECT_EQ(ReplaceExtension("/a/b.c/x.tar.gz", ".png"), "/a/b.c/x.tar.png");
    // The dot in b.c belongs to the folder, so the file has no extension and the new one is
    // appended.
    EXPECT_EQ(ReplaceExtension("/a/b.c/noext", ".lbl"), "/a/b.c/noext.lbl");
    EXPECT_EQ(ReplaceExtension("C1234567.IMQ", ".xxx"), "C1234567.xxx");
}

TEST(FindNoCase, ExactNameFirstThenAnySpelling) {
    test::TempDir dir;
    test::WriteText(dir / "C1.IMQ", "");
    test::WriteText(dir / "c1.imq", "");
    test::WriteText(dir / "F2.LBL", "");
    // C1.IMQ matches too when case is ignored, so the exact spelling has to win; this needs a disk
    // that tells the two names apart.
    EXPECT_EQ(FindNoCase(dir / "c1.imq"), dir / "c1.imq");
    EXPECT_EQ(FindNoCase(dir / "f2.lbl"), dir / "F2.LBL");
    EXPECT_FALSE(FindNoCase(dir / "f3.lbl"));
    // A missing folder gives an empty result, not an exception.
    EXPECT_FALSE(FindNoCase(dir / "nofolder" / "x"));
    EXPECT_TRUE(RemoveNoCase(dir / "f2.Lbl"));
    EXPECT_FALSE(std::filesystem::exists(dir / "F2.LBL"));
}

struct MaskCase {
    const char* name;
    const char* mask;
    bool matches;
};

class Mask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Mask, FollowsTheWildcardRules) {
    EXPECT_EQ(MatchesMask(GetParam().name, GetParam().mask), GetParam().matches)
        << GetParam().name << " ~ " << GetParam().mask;
}

// A ? may stand for no character but not for two, which is why 1234 fits five of them and 123456
// does not. The mask must cover the whole name, so a.img.bak fails *.img.
INSTANTIATE_TEST_SUITE_P(Names, Mask,
                         ::testing::Values(MaskCase{"12345.img", "?????.img", true},
                                           MaskCase{"1234.img", "?????.img", true},
                                           MaskCase{"123456.img", "?????.img", false},
                                           MaskCase{"12345.IMG", "?????.img", true},
                                           MaskCase{"C1234567.IMQ", "c*.imq", true},
                                           MaskCase{"xc1.imq", "c*.imq", false},
                                           MaskCase{"1234567.bb", "???????.bb?", true},
                                           MaskCase{"1234567.bbx", "???????.bb?", true},
                                           MaskCase{"1234567.bbxy", "???????.bb?", false},
                                           MaskCase{"N1489034146_2.IMG", "N*.img", true},
                                           MaskCase{"a.img.bak", "*.img", false}));

TEST(FindFiles, FolderFilesFirstSortedWithoutCaseHiddenIncluded) {
    test::TempDir dir;
    for (const char* name : {"b.img", "A.IMG", ".hidden.img", "z/c.img", "Y/.h/d.img", "note.txt"})
        test::WriteText(dir / name, "");
    std::vector<std::filesystem::path> list;
    FindFiles(dir.path(), "*.img", list);
    const std::vector<std::filesystem::path> want = {
        dir / ".hidden.img", dir / "A.IMG", dir / "b.img", dir / "Y/.h/d.img", dir / "z/c.img"};
    EXPECT_EQ(list, want);
}

TEST(FindFiles, LinksToFoldersAreNotFollowed) {
    test::TempDir dir;
    test::WriteText(dir / "sub/a.img", "");
    // The link leads back to the top folder, so following it would find a.img again under
    // sub/loop/sub, and so on.
    std::filesystem::create_directory_symlink(dir.path(), dir / "sub/loop");
    std::vector<std::filesystem::path> list;
    FindFiles(dir.path(), "*.img", list);
    EXPECT_EQ(list, std::vector<std::filesystem::path>{dir / "sub/a.img"});
}

// A shard's search holds only its own files: the rest are left out as they are found.
TEST(FindFiles, FilesTheHookRefusesAreLeftOut) {
    test::TempDir dir;
    for (const char* name : {"a1.img", "b2.img", "sub/c3.img", "sub/d4.img"})
        test::WriteText(dir / name, "");
    SearchHooks hooks;
    std::vector<std::filesystem::path> seen;
    hooks.keep = [&](const std::filesystem::path& file) {
        seen.push_back(file);
        return file.filename() != "b2.img" && file.filename() != "c3.img";
    };
    std::vector<std::filesystem::path> list;
    FindFiles(dir.path(), {"*.img"}, list, hooks);
    EXPECT_EQ(list, (std::vector<std::filesystem::path>{dir / "a1.img", dir / "sub" / "d4.img"}));
    // The hook is asked about the refused files too, once for each of the four.
    EXPECT_EQ(seen.size(), 4u);
}

TEST(FindFiles, MasksAppendInOrder) {
    test::TempDir dir;
    test::WriteText(dir / "c01.img", "");
    test::WriteText(dir / "ff01.img", "");
    std::vector<std::filesystem::path> list;
    // Sorting stays within one call: sorted as a whole, c01 would come before ff01.
    FindFiles(dir.path(), "ff*.img", list);
    FindFiles(dir.path(), "c*.img", list);
    EXPECT_EQ(list, (std::vector<std::filesystem::path>{dir / "ff01.img", dir / "c01.img"}));
}

} // namespace
} // namespace halvorin

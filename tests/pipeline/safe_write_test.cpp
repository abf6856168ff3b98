/*
 * Checks the functions that put whole files on disk, mostly by looking at what is left in a fresh
 * temporary folder. WriteFileReplacing overwrites an existing file, while WriteNewFile and
 * PlaceNewFile return false when the name is already taken. Failures arrive as an IoError that
 * carries the path and the system's error number. Counting the folder's entries after a call shows
 * whether a temporary file was left behind.
 */
#include "errors.h"
#include "safe_write.h"
#include "temp_dir.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {
namespace {

const std::vector<std::uint8_t> kBytes = {'n', 'e', 'w'};

TEST(WriteFileReplacing, ReplacesAndLeavesNoTemporaryBehind) {
    test::TempDir dir;
    test::WriteText(dir / "x.png", "old content");
    WriteFileReplacing(dir / "x.png", kBytes);
    EXPECT_EQ(test::ReadBytes(dir / "x.png"), kBytes);
    // One entry means that only x.png is there; a leftover temporary file would make it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

// A file where the folder should be: fails for root too.
TEST(WriteFileReplacing, FailureNamesThePathAndLeavesNothing) {
    test::TempDir dir;
    test::WriteText(dir / "file", "x");
    try {
        WriteFileReplacing(dir / "file" / "x.png", kBytes);
        FAIL();
    } catch (const IoError& e) {
        // A path that runs through a regular file gives ENOTDIR. The error must name the file
        // asked for, not a temporary one.
        EXPECT_EQ(e.error(), ENOTDIR);
        EXPECT_EQ(e.path(), dir / "file" / "x.png");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileReplacing, MissingFolderIsAnError) {
    test::TempDir dir;
    try {
        WriteFileReplacing(dir / "no" / "x.png", kBytes);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_NE(std::string(e.what()).find("x.png"), std::string::npos);
    }
}

TEST(WriteNewFile, NeverReplacesNorFollowsLinks) {
    test::TempDir dir;
    test::WriteText(dir / "target", "keep");
    std::filesystem::create_symlink(dir / "target", dir / "link");
    // The link is itself an entry with that name, so the answer is false and the target's bytes
    // stay as they were.
    EXPECT_FALSE(WriteNewFile(dir / "link", kBytes));
    EXPECT_EQ(test::ReadBytes(dir / "target"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(WriteNewFile(dir / "fresh", kBytes));
    // The empty content would show up as an emptied file if the refused call had touched it.
    EXPECT_FALSE(WriteNewFile(dir / "fresh", {}));
    EXPECT_EQ(test::ReadBytes(dir / "fresh"), kBytes);
}

TEST(PlaceNewFile, CreatesWholeButNeverReplaces) {
    test::TempDir dir;
    EXPECT_TRUE(PlaceNewFile(dir / "x.png", kBytes, Flush::No));
    EXPECT_EQ(test::ReadBytes(dir / "x.png"), kBytes);
    EXPECT_FALSE(PlaceNewFile(dir / "x.png", {}, Flush::Yes)) << "exists: already done";
    std::filesystem::create_directory(dir / "folder.png");
    EXPECT_FALSE(PlaceNewFile(dir / "folder.png", kBytes));
    std::filesystem::create_symlink(dir / "nowhere", dir / "link.png");
    EXPECT_FALSE(PlaceNewFile(dir / "link.png", kBytes)) << "a dangling link is an entry too";
    // Had the link been followed, the file it points to would have been created here.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    EXPECT_EQ(test::ReadBytes(dir / "x.png"), kBytes);
    // The three entries are x.png, the folder and the link.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3)
        << "no temporary file left behind";
}

// Temporary names do not depend on the final name, so every legal name can be written.
TEST(PlaceNewFile, TheLongestLegalNameWorksAndATooLongOneNamesIt) {
    test::TempDir dir;
    // 255 bytes is the usual limit for one name. A temporary name made by adding to it would be
    // too long, although the final name is legal.
    const std::string longest(255, 'p');
    EXPECT_TRUE(PlaceNewFile(dir / longest, kBytes, Flush::No));
    try {
        PlaceNewFile(dir / (longest + "x"), kBytes, Flush::No);
        FAIL();
    } catch (const IoError& e) {
        EXPECT_EQ(e.error(), ENAMETOOLONG);
        EXPECT_EQ(e.direction(), IoDirection::Write);
        EXPECT_EQ(e.path(), dir / (longest + "x"));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(SyncFolder, SyncsAFolderAndNamesOneThatIsNot) {
    test::TempDir dir;
    EXPECT_NO_THROW(SyncFolder(dir.path()));
    test::WriteText(dir / "file", "x");
    // A regular file must be reported as an error and not quietly synced.
    EXPECT_THROW(SyncFolder(dir / "file"), IoError);
}

// The mode comes from the umask as the system applies it, never from changing the umask.
TEST(CreatedFiles, TakeTheUmaskOffAndLeaveItAsItWas) {
    test::TempDir dir;
    // The umask belongs to the whole process, so the old one is kept for putting back.
    const mode_t before = ::umask(027);
    WriteFileReplacing(dir / "replaced", kBytes, Flush::No);
    PlaceNewFile(dir / "placed", kBytes, Flush::No);
    WriteNewFile(dir / "new", kBytes, Flush::No);
    // umask can only be read by setting it, so this one call restores the old value and returns
    // the one the writers left in force.
    const mode_t during = ::umask(before);
    EXPECT_EQ(during, 027);
    for (const char* name : {"replaced", "placed", "new"}) {
        struct stat st {};
        ASSERT_EQ(::stat((dir / name).c_str(), &st), 0) << name;
        // New files ask for 0666; taking off 027 leaves 0640.
        EXPECT_EQ(st.st_mode & 07777, 0640u) << name;
    }
}

} // namespace
} // namespace halvorin

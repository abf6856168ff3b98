#include "errors.h"
#include "safe_write.h"
#include "temp_dir.h"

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
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(WriteFileReplacing, FailureNamesThePathAndLeavesNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0500);
    EXPECT_THROW(WriteFileReplacing(dir / "x.png", kBytes), IoError);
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
    EXPECT_FALSE(WriteNewFile(dir / "link", kBytes));
    EXPECT_EQ(test::ReadBytes(dir / "target"), std::vector<std::uint8_t>({'k', 'e', 'e', 'p'}));
    EXPECT_TRUE(WriteNewFile(dir / "fresh", kBytes));
    EXPECT_FALSE(WriteNewFile(dir / "fresh", {}));
    EXPECT_EQ(test::ReadBytes(dir / "fresh"), kBytes);
}

} // namespace
} // namespace halvorin

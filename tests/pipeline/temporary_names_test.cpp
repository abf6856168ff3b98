/*
 * Checks which names count as temporary names and which files bearing them are removed as left
 * behind. Helpers set up the conditions: a process id that has just ended, a name whose machine
 * tag is altered, a file dated two days back. The name test compares strings, while the removal
 * tests put real files in a temporary folder, then look at both the answer and the disk.
 */
#include "temp_dir.h"
#include "temporary_names.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// The child leaves by _exit, so it neither flushes the test's copied output buffers nor runs exit
// handlers. Waiting reaps it; an unreaped child would remain in the process table and its id would
// still seem alive.
pid_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// Our name for pid as another machine sharing the folder would write it.
std::string OtherMachinesName(long pid, std::uint32_t random) {
    std::string name = TemporaryName(pid, random);
    char& digit = name[std::string(".halvorin.").size()];
    // The first digit of the tag becomes '0', or '1' if it was '0'. It stays a lower-case hex
    // digit, so the name still fits the pattern and differs in the machine alone.
    digit = digit == '0' ? '1' : '0';
    return name;
}

void MakeOld(const fs::path& path) {
    struct timespec times[2] = {};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Two days is 172800 seconds, well past the one day after which age alone decides.
    times[0].tv_sec -= 2 * 24 * 3600;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

TEST(TemporaryNames, NewNamesNameTheMachineAndMatchExactly) {
    const std::string name = TemporaryName(4321, 0x00c0ffee);
    // That is 10 + 16 + 1 + 4 + 1 + 8 = 40 characters; the first 26 are the prefix and the
    // machine's tag.
    ASSERT_EQ(name.size(), std::string(".halvorin.").size() + 16 + 1 + 4 + 1 + 8) << name;
    EXPECT_TRUE(name.starts_with(".halvorin."));
    EXPECT_TRUE(name.ends_with(".4321.00c0ffee"));
    EXPECT_EQ(TemporaryName(4321, 1).substr(0, 26), name.substr(0, 26)) << "one machine, one tag";
    EXPECT_TRUE(IsTemporaryName(name));
    EXPECT_TRUE(IsTemporaryName(".halvorin.4321.00c0ffee")) << "the form older runs wrote";
    for (const std::string& lookAlike : std::vector<std::string>{
             name + ".png", name.substr(0, name.size() - 1), ".halvorin.123.abc",
             ".halvorin.123.0123abcd.png", ".halvorin.123.0123ABCD", ".halvorin.0123.0123abcd",
             ".halvorin.-12.0123abcd", ".halvorin..0123abcd", ".halvorin.x.1", ".halvorin.",
             ".Halvorin.123.0123abcd", "x.halvorin.123.0123abcd",
             ".halvorin.0123456789abcde.1.0123abcd", ".halvorin.0123456789ABCDEF.1.0123abcd"})
        EXPECT_FALSE(IsTemporaryName(lookAlike)) << lookAlike;
}

// Only what is provably ours and dead goes; everything else that merely looks like it stays.
TEST(RemoveIfStaleTemporary, OnlyExactNamesOfOurDeadProcessesOrOfAnAge) {
    const long dead = DeadProcessId();
    const std::string old = ".halvorin." + std::to_string(dead) + ".0badf00d";
    struct Case {
        std::string name;
        bool aged;
        bool removed;
        const char* why;
    };
    // The files share one folder, so each name must differ; hence the varying random parts.
    const std::vector<Case> cases = {
        {TemporaryName(dead, 0x0badf00d), false, true, "this machine's, its process gone"},
        {TemporaryName(::getpid(), 1), false, false, "this process may be writing it"},
        {TemporaryName(1, 2), false, false, "init never dies"},
        {TemporaryName(1, 3), true, true, "nothing writes one file for a day"},
        {OtherMachinesName(dead, 5), false, false, "another machine's process table"},
        {OtherMachinesName(dead, 6), true, true, "another machine's, of an age"},
        {old, false, false, "the old form names no machine"},
        {".halvorin." + std::to_string(dead) + ".0badf00e", true, true, "old form, of an age"},
        {".halvorin." + std::to_string(dead) + ".abc", true, false, "not our pattern"},
        {old + ".png", true, false, "something after our pattern"},
        {TemporaryName(dead, 4) + ".png", false, false, "something after our pattern"},
        {".halvorin." + std::to_string(dead) + ".0BADF00D", true, false, "upper case"},
        {"a.png", true, false, "not a temporary name at all"},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        test::WriteText(dir / c.name, "half a picture");
        if (c.aged) MakeOld(dir / c.name);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + ": " + c.why);
        EXPECT_EQ(RemoveIfStaleTemporary(dir / c.name), c.removed);
        EXPECT_EQ(fs::exists(dir / c.name), !c.removed);
    }
}

TEST(RemoveIfStaleTemporary, OnlyRegularFilesOfTheCurrentUser) {
    test::TempDir dir;
    const long dead = DeadProcessId();
    // Both names carry this machine's tag and a dead process, so nothing but the file type keeps
    // them.
    const fs::path folder = dir / TemporaryName(dead, 1);
    fs::create_directory(folder);
    const fs::path link = dir / TemporaryName(dead, 2);
    test::WriteText(dir / "target", "kept");
    fs::create_symlink(dir / "target", link);
    EXPECT_FALSE(RemoveIfStaleTemporary(folder));
    EXPECT_FALSE(RemoveIfStaleTemporary(link));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_TRUE(fs::is_symlink(link));

    const fs::path theirs = dir / TemporaryName(dead, 3);
    test::WriteText(theirs, "another user's");
    MakeOld(theirs);
    // Picks an id that differs from the current user's. The file is old and its process dead, so
    // only its owner speaks against removal. This part stands last because the skip below ends the
    // test.
    const uid_t other = ::geteuid() == 65534 ? 65533 : 65534;
    if (::lchown(theirs.c_str(), other, static_cast<gid_t>(-1)) != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    EXPECT_FALSE(RemoveIfStaleTemporary(theirs));
    EXPECT_TRUE(fs::exists(theirs));
}

} // namespace
} // namespace halvorin

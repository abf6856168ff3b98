/*
 * Builds small side files in temporary folders, runs PutRecord on them and checks the three
 * outcomes: the pending text replaced, the file left alone with a false result, or an IoError that
 * carries the path. The expected text is put together from PendingSuffix and RecordLine, so the
 * tests follow the production format instead of spelling it out.
 */
#include "errors.h"
#include "side_file_record.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace halvorin::imq {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteText;

std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Ends in "END " with no line break, so PendingSuffix can be appended directly; the replaced file
// must still begin with exactly these bytes.
const std::string kLabel = "\r\nRECORD_TYPE = VARIABLE_LENGTH\r\nEND ";

DecompressionRecord Sample() {
    DecompressionRecord record;
    record.imqBytes = 1000;
    record.width = 800;
    record.height = 800;
    return record;
}

TEST(PutRecord, ReplacesThePendingLineOfASideFileOfOurs) {
    TempDir dir;
    WriteText(dir / "c1.lbl", kLabel + PendingSuffix());
    ASSERT_TRUE(PutRecord(dir / "c1.lbl", Sample()));
    EXPECT_EQ(ReadText(dir / "c1.lbl"), kLabel + "\r\n" + RecordLine(Sample()) + "\r\n");
    EXPECT_EQ(ReadText(dir / "c1.lbl").find("PENDING"), std::string::npos);
}

struct ForeignCase {
    const char* name;
    std::string content;
};

// A side file we did not write is never touched, whatever it holds.
TEST(PutRecord, LeavesEveryOtherFileAsItIs) {
    // The last case ends just like a file that would be accepted, so its size alone, at least
    // kMaxSideFile bytes plus the label, can be the reason for refusal.
    const std::vector<ForeignCase> cases = {
        {"an archive's label", "PDS_VERSION_ID = PDS3\r\nEND\r\n"},
        {"our label without the pending line", kLabel},
        {"empty", ""},
        {"larger than any side file of ours",
         std::string(kMaxSideFile, ' ') + kLabel + PendingSuffix()},
    };
    for (const ForeignCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir / "c1.lbl", c.content);
        struct stat before {};
        ::stat((dir / "c1.lbl").c_str(), &before);
        EXPECT_FALSE(PutRecord(dir / "c1.lbl", Sample()));
        struct stat after {};
        ::stat((dir / "c1.lbl").c_str(), &after);
        // Equal content would not show a rewrite through a new file and a rename; a changed inode
        // number does.
        EXPECT_EQ(after.st_ino, before.st_ino) << "not replaced";
        EXPECT_TRUE(ReadText(dir / "c1.lbl") == c.content);
    }
}

TEST(PutRecord, AFileThatCannotBeReadThrowsNamingIt) {
    TempDir dir;
    fs::create_directory(dir / "folder.lbl");
    // The second name exists but is a directory, so a check for existence alone would not produce
    // the error.
    for (const char* name : {"gone.lbl", "folder.lbl"}) {
        try {
            PutRecord(dir / name, Sample());
            ADD_FAILURE() << "no error for " << name;
        } catch (const IoError& e) {
            EXPECT_EQ(e.path(), dir / name);
        }
    }
}

} // namespace
} // namespace halvorin::imq

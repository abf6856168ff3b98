/*
 * Checks how WriteSideFile puts a small companion file next to others without ever replacing one.
 * It returns true when it wrote the file and false when the same bytes are already there, under
 * any spelling of the name. Anything else under that name raises an IoError and stays as it was. A
 * parameterised test builds one kind of existing entry per case and compares the folder before and
 * after the call.
 */
#include "errors.h"
#include "side_file_write.h"
#include "temp_dir.h"

#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(std::string_view text) {
    return {text.begin(), text.end()};
}

// A set, because the order in which a folder is listed is not fixed. Names keep their spelling, so
// a second c1.lbl beside C1.LBL would be noticed.
std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

const std::vector<std::uint8_t> kOurs = Bytes("LINES = 2\r\nEND\r\n");

TEST(WriteSideFile, WrittenWhereNothingIsThenFoundAsOurs) {
    test::TempDir dir;
    EXPECT_TRUE(WriteSideFile(dir / "c1.lbl", kOurs));
    EXPECT_EQ(test::ReadBytes(dir / "c1.lbl"), kOurs);
    // The time is taken after the first write; if it is unchanged later, the repeated calls did
    // not write the same bytes again.
    const auto written = fs::last_write_time(dir / "c1.lbl");
    EXPECT_FALSE(WriteSideFile(dir / "c1.lbl", kOurs)) << "an earlier run's copy: nothing to do";
    EXPECT_FALSE(WriteSideFile(dir / "C1.LBL", kOurs)) << "in any spelling";
    EXPECT_EQ(fs::last_write_time(dir / "c1.lbl"), written) << "not even rewritten";
    // Empty content is valid too: the first call creates the file and the second recognises it.
    EXPECT_TRUE(WriteSideFile(dir / "empty.lbl", {}));
    EXPECT_FALSE(WriteSideFile(dir / "empty.lbl", {}));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"c1.lbl", "empty.lbl"}))
        << "no second spelling, no temporary left behind";
}

// Whatever is there under the name, in any spelling, and is not exactly our bytes stays as
// it is and is named in the error.
struct KeptCase {
    const char* name;
    const char* there; // the entry's name
    // Creates the entry at the path it is given, so one test body serves files, folders and links.
    std::function<void(const fs::path&)> make;
};

class WriteSideFileKeeps : public ::testing::TestWithParam<KeptCase> {};

TEST_P(WriteSideFileKeeps, WhatIsNotExactlyOurs) {
    test::TempDir dir;
    const fs::path there = dir / GetParam().there;
    GetParam().make(there);
    const auto before = Names(dir.path());
    // symlink_status looks at the entry itself, so a dangling link is seen as a link and not as
    // something absent. Content is read only from regular files.
    const auto status = fs::symlink_status(there);
    const auto content = fs::is_regular_file(status) ? test::ReadBytes(there) : Bytes("");
    try {
        WriteSideFile(dir / "c1.lbl", kOurs);
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The error names the entry that is in the way: for C1.LBL that spelling, although c1.lbl
        // was asked for.
        EXPECT_EQ(e.path(), there);
        EXPECT_EQ(e.reason(), kSideFileKept);
        EXPECT_EQ(e.direction(), IoDirection::Write);
    }
    EXPECT_EQ(Names(dir.path()), before);
    EXPECT_EQ(fs::symlink_status(there).type(), status.type());
    if (fs::is_regular_file(status)) {
        EXPECT_EQ(test::ReadBytes(there), content);
    }
}

// The text becomes part of the test's name, where GoogleTest allows only letters, digits and
// underscores, so the case names have no spaces.
std::string KeptName(const ::testing::TestParamInfo<KeptCase>& kept) {
    return kept.param.name;
}

void Text(const fs::path& path, std::string_view text) {
    test::WriteText(path, text);
}

// The cases include near misses: our bytes with one more at the end, our bytes cut after the first
// line, and an empty file. A comparison of only the beginning or only the size would let some of
// them pass as ours.
INSTANTIATE_TEST_SUITE_P(
    Entries, WriteSideFileKeeps,
    ::testing::Values(
        KeptCase{
            "ArchiveLabel", "C1.LBL",
            [](const fs::path& p) { Text(p, "PDS_VERSION_ID = PDS3\r\n^IMAGE = \"C1.IMG\""); }},
        KeptCase{"OtherBytesSameName", "c1.lbl",
                 [](const fs::path& p) { Text(p, "LINES = 3\r\nEND\r\n"); }},
        KeptCase{"OursAndMore", "c1.lbl",
                 [](const fs::path& p) { Text(p, "LINES = 2\r\nEND\r\nx"); }},
        KeptCase{"OursCutShort", "c1.lbl", [](const fs::path& p) { Text(p, "LINES = 2\r\n"); }},
        KeptCase{"Empty", "C1.lbl", [](const fs::path& p) { Text(p, ""); }},
        KeptCase{"LargeFile", "c1.LBL",
                 [](const fs::path& p) {
                     // 4 << 20 is 4 MiB, far more than our few bytes.
                     test::WriteBytes(p, std::vector<std::uint8_t>(4 << 20, 'L'));
                 }},
        KeptCase{"Folder", "c1.lbl", [](const fs::path& p) { fs::create_directory(p); }},
        KeptCase{"DanglingLink", "c1.lbl",
                 [](const fs::path& p) { fs::create_symlink(p.parent_path() / "nowhere", p); }}),
    KeptName);

TEST(WriteSideFile, WriteFailuresNameThePath) {
    test::TempDir dir;
    test::WriteText(dir / "file", "a file where a folder should be");
    try {
        WriteSideFile(dir / "file" / "c.lbl", kOurs);
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), dir / "file" / "c.lbl");
        EXPECT_EQ(e.error(), ENOTDIR);
    }
    // The name has 304 characters with its extension, more than the usual limit of 255, so the
    // file cannot be created.
    EXPECT_THROW(WriteSideFile(dir / (std::string(300, 'n') + ".lbl"), kOurs), IoError);
}

} // namespace
} // namespace halvorin

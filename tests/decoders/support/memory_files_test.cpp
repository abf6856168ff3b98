// The decoders' buffer entry: files given as bytes are read as the disk's would be, with
// the same caps and errors, and a decode from memory leaves the disk untouched.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "companions.h"
#include "errors.h"
#include "input_file.h"
#include "memory_files.h"
#include "rawdata.h"
#include "side_files.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

struct MemoryContext {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    CompanionBuffers companions;
    MemoryFiles files;
    DecodeContext context{raw, bitmap, range, false, {}};
    MemoryContext() {
        context.companions = &companions;
        context.files = &files;
    }
};

TEST(MemoryFiles, ReadAsFromDiskWithTheSameCapsAndErrors) {
    const auto label = Bytes("LINES = 2");
    const auto image = Bytes("0123456789");
    MemoryContext m;
    m.files.files = {{"/in/a.lbl", label}, {"/in/A.IMG", image}};

    EXPECT_EQ(ReadInputFile(m.context, "/in/a.lbl", 100), label.size());
    EXPECT_EQ(std::string(m.raw.data(), m.raw.data() + m.raw.count()), "LINES = 2");
    EXPECT_THROW(ReadInputFile(m.context, "/in/a.lbl", 8), TooLargeError);
    m.raw.setSizeCap(4);
    EXPECT_THROW(ReadInputFile(m.context, "/in/a.lbl", 100), TooLargeError);
    EXPECT_THROW(ReadInputFile(m.context, "/in/b.lbl", 100), IoError) << "not given: not there";
    // Nothing on disk is ever looked at, even where a file of that name exists.
    EXPECT_THROW(ReadInputFile(m.context, "/etc/hostname", 100), IoError);

    EXPECT_EQ(ReadInputHead(m.context, "/in/A.IMG", 4), 4u);
    EXPECT_EQ(m.raw.at(3), '3');
}

TEST(MemoryFiles, CompanionsFoundInAnySpellingBesideTheInputOnly) {
    const auto image = Bytes("pixels");
    MemoryContext m;
    m.files.files = {{"/in/a.lbl", {}}, {"/in/A.IMG", image}, {"/other/a.red", image}};
    EXPECT_EQ(FindCompanion(m.context, "/in/a.lbl", ".img"), fs::path("/in/A.IMG"));
    EXPECT_FALSE(FindCompanion(m.context, "/in/a.lbl", ".red"));
    const RawData& read = ReadCompanion(m.context, 1, "/in/A.IMG", 100);
    EXPECT_EQ(read.count(), image.size());
    EXPECT_EQ(m.raw.count(), 0u) << "the listed file's buffer stays as it was";
    EXPECT_THROW(ReadCompanion(m.context, 0, "/in/A.IMG", 3), TooLargeError);
}

// The same rule as on disk: a name taken by a given file, or by bytes written before,
// is never written over; our own bytes again are no conflict.
TEST(MemoryFiles, SideFilesAreKeptInMemoryAndNeverWritten) {
    test::TempDir dir;
    MemoryContext m;
    const auto input = Bytes("x");
    m.files.files = {{dir / "c1.img", input}};
    EXPECT_TRUE(WriteSideFile(m.context, dir / "c1.lbl", Bytes("first")));
    EXPECT_FALSE(WriteSideFile(m.context, dir / "C1.LBL", Bytes("first")));
    EXPECT_FALSE(m.context.sideFileError);
    EXPECT_FALSE(WriteSideFile(m.context, dir / "C1.IMG", Bytes("over the input")));
    ASSERT_TRUE(m.context.sideFileError);
    // Named as it is there, as on disk.
    EXPECT_EQ(m.context.sideFileError->path(), dir / "c1.img");
    EXPECT_TRUE(WriteSideFile(m.context, dir / "c2.lbl", Bytes("a")));
    EXPECT_FALSE(WriteSideFile(m.context, dir / "C2.lbl", Bytes("b")));
    EXPECT_EQ(m.context.sideFileError->path(), dir / "c1.img") << "the first problem stays";
    ASSERT_EQ(m.files.written.size(), 2u);
    EXPECT_EQ(m.files.written[0].second, Bytes("first"));
    EXPECT_EQ(m.files.written[1].second, Bytes("a"));
    EXPECT_EQ(m.files.files[0].bytes.size(), 1u);
    EXPECT_TRUE(fs::is_empty(dir.path()));
}

} // namespace
} // namespace halvorin

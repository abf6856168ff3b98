/*
 * Checks the lookup and reading of files that belong to a listed one, using small text files in a
 * temporary folder. FindCompanion turns the listed path and an extension into the path on disk,
 * and ReadCompanion loads a path into a numbered buffer reached through the decode context. The
 * context must therefore point to the buffers before the read.
 */
#include "bitmap.h"
#include "brightness.h"
#include "companions.h"
#include "errors.h"
#include "file_access.h"
#include "folder_names.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

struct Context {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    CompanionBuffers companions;
    // Must stay the last member: it refers to those above, and members are initialised in
    // declaration order.
    DecodeContext context = WithCompanions({raw, bitmap, range, false, {}}, companions);

    static DecodeContext WithCompanions(DecodeContext c, CompanionBuffers& buffers) {
        c.companions = &buffers;
        return c;
    }
};

TEST(Companions, FoundWithoutRegardToCase) {
    test::TempDir dir;
    test::WriteText(dir / "ABCDEFG.BLU", "b");
    test::WriteText(dir / "abcdefg.red", "r");
    FolderNames listings;
    DiskFiles listed(listings);
    // The same answers are required of the plain disk access and of the one working from folder
    // listings.
    for (FileAccess* files : {&PlainDisk(), static_cast<FileAccess*>(&listed)}) {
        EXPECT_EQ(FindCompanion(*files, dir / "abcdefg.grn", ".blu"), dir / "ABCDEFG.BLU");
        EXPECT_EQ(FindCompanion(*files, dir / "ABCDEFG.GRN", ".red"), dir / "abcdefg.red");
        EXPECT_FALSE(FindCompanion(*files, dir / "abcdefg.grn", ".ir1"));
    }
}

TEST(Companions, ReadIntoTheWorkersBuffersLeavingTheListedFile) {
    test::TempDir dir;
    test::WriteText(dir / "a.red", "red!");
    test::WriteText(dir / "a.blu", "blue");
    Context c;
    const std::vector<std::uint8_t> green = {1, 2, 3};
    c.raw.assign(green.data(), green.size());
    const RawData& red = ReadCompanion(c.context, 0, dir / "a.red", 100);
    const RawData& blue = ReadCompanion(c.context, 1, dir / "a.blu", 100);
    EXPECT_EQ(&red, &c.companions.files[0]);
    EXPECT_EQ(red.count(), 4u);
    EXPECT_EQ(red.at(3), '!');
    EXPECT_EQ(blue.at(0), 'b');
    EXPECT_EQ(c.raw.count(), 3u);
}

TEST(Companions, RefusedWhenMissingOrLargerThanTheProductAllows) {
    test::TempDir dir;
    test::WriteText(dir / "a.red", "0123456789");
    Context c;
    EXPECT_THROW(ReadCompanion(c.context, 0, dir / "a.red", 9), IoError);
    EXPECT_THROW(ReadCompanion(c.context, 0, dir / "missing.red", 100), IoError);
    // Slots 0 and 1 are accepted above, slot 2 is not. This and the null pointer below are the
    // caller's mistakes, so the type differs from a file's IoError.
    EXPECT_THROW(ReadCompanion(c.context, 2, dir / "a.red", 100), std::invalid_argument);
    c.context.companions = nullptr;
    EXPECT_THROW(ReadCompanion(c.context, 0, dir / "a.red", 100), std::invalid_argument);
}

} // namespace
} // namespace halvorin

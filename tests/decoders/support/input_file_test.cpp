/*
 * Checks that reading the listed file fills the raw data, or throws IoError and leaves it empty
 * when the file is over the cap. The helper builds a decode context around the caller's RawData,
 * sets the cap and hands over to the two-argument ReadInputFile. Folders and missing paths end in
 * the same exception type.
 */
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "errors.h"
#include "input_file.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// The listed file read as a decoder reads it, under the cap its command sets.
std::size_t ReadInputFile(RawData& raw, const fs::path& path, std::size_t cap) {
    Bitmap bitmap;
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, path};
    // The cap must be set before the read, which takes no cap argument of its own.
    raw.setSizeCap(cap);
    return ReadInputFile(context, path);
}

TEST(InputFile, ReadWithinTheProductsCap) {
    test::TempDir dir;
    test::WriteText(dir / "a.img", "0123456789");
    RawData raw;
    // The cap is inclusive: ten bytes pass under a cap of 10.
    EXPECT_EQ(ReadInputFile(raw, dir / "a.img", 10), 10u);
    EXPECT_EQ(raw.at(9), '9');
}

TEST(InputFile, LargerFilesAreRefusedBeforeReading) {
    test::TempDir dir;
    // A thousand megabytes, sparse on disk: must be refused without being read.
    test::WriteText(dir / "huge.img", "");
    fs::resize_file(dir / "huge.img", 1'000'000'000);
    RawData raw;
    try {
        ReadInputFile(raw, dir / "huge.img", 2'000'000);
        ADD_FAILURE() << "read";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), dir / "huge.img");
        EXPECT_NE(std::string(e.what()).find("1000000000 bytes"), std::string::npos) << e.what();
    }
    EXPECT_EQ(raw.count(), 0u);
}

TEST(InputFile, MissingFilesAndFoldersGiveTheSystemsReason) {
    test::TempDir dir;
    RawData raw;
    EXPECT_THROW(ReadInputFile(raw, dir / "missing.img", 100), IoError);
    fs::create_directory(dir / "folder.img");
    EXPECT_THROW(ReadInputFile(raw, dir / "folder.img", 100), IoError);
}

} // namespace
} // namespace halvorin

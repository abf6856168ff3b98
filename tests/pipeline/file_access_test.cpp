// The run's disk behind the I/O seam: names looked up in its folder listings in any case,
// new and side files never over an entry of another spelling, and the listings kept up to
// date with what it writes.
#include "errors.h"
#include "file_access.h"
#include "file_identity.h"
#include "folder_names.h"
#include "memory_files.h"
#include "rawdata.h"
#include "side_file_write.h"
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

TEST(DiskFiles, NewAndSideFilesNeverGoOverAnotherSpelling) {
    test::TempDir dir;
    test::WriteText(dir / "C1.XXX", "theirs");
    FolderNames listings;
    DiskFiles disk(listings);
    EXPECT_FALSE(disk.writeNew(dir / "c1.xxx", Bytes("ours")));
    EXPECT_EQ(test::ReadBytes(dir / "C1.XXX"), Bytes("theirs"));
    EXPECT_FALSE(fs::exists(dir / "c1.xxx"));

    try {
        disk.writeSide(dir / "c1.Xxx", Bytes("ours"));
        ADD_FAILURE() << "written over C1.XXX";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path(), dir / "C1.XXX");
        EXPECT_EQ(e.reason(), kSideFileKept);
    }
}

TEST(DiskFiles, WhatItWritesIsInTheListingsAtOnce) {
    test::TempDir dir;
    FolderNames listings;
    DiskFiles disk(listings);
    EXPECT_FALSE(disk.find(dir / "a.lbl")); // the folder is listed now, empty
    EXPECT_TRUE(disk.writeSide(dir / "a.lbl", Bytes("label")));
    EXPECT_EQ(disk.find(dir / "A.LBL"), dir / "a.lbl");
    EXPECT_FALSE(disk.writeSide(dir / "a.lbl", Bytes("label"))) << "ours already";
    EXPECT_TRUE(disk.writeNew(dir / "a.xxx", Bytes("pixels")));
    EXPECT_EQ(disk.find(dir / "A.XXX"), dir / "a.xxx");
    EXPECT_FALSE(disk.writeNew(dir / "A.xxx", Bytes("again")));
    EXPECT_EQ(test::ReadBytes(dir / "a.xxx"), Bytes("pixels"));
}

// A run over thousands of folders keeps only the listings used last; a folder asked for
// again is read again and shows what is on disk, its own writes included.
TEST(DiskFiles, FoldersLeftBehindAreReadAgain) {
    test::TempDir dir;
    FolderNames listings;
    DiskFiles disk(listings);
    fs::create_directory(dir / "0");
    EXPECT_TRUE(disk.writeNew(dir / "0" / "ours.png", Bytes("picture")));
    test::WriteText(dir / "0" / "theirs.png", "made meanwhile");
    EXPECT_FALSE(disk.find(dir / "0" / "theirs.png")) << "the listing is read once";
    for (std::size_t i = 1; i <= FolderNames::kKeptFolders; ++i)
        EXPECT_FALSE(disk.find(dir / std::to_string(i) / "x.img"));
    EXPECT_EQ(disk.find(dir / "0" / "THEIRS.PNG"), dir / "0" / "theirs.png");
    EXPECT_EQ(disk.find(dir / "0" / "ours.png"), dir / "0" / "ours.png");
}

TEST(DiskFiles, ReadsRefuseWhatIsLargerThanTheCap) {
    test::TempDir dir;
    test::WriteText(dir / "a.img", "0123456789");
    DiskFiles disk;
    RawData raw;
    EXPECT_EQ(disk.read(raw, dir / "a.img", 10), 10u);
    EXPECT_THROW(disk.read(raw, dir / "a.img", 9), TooLargeError);
    raw.setSizeCap(5);
    EXPECT_THROW(disk.read(raw, dir / "a.img", 100), TooLargeError) << "the buffer's cap counts";
    EXPECT_EQ(disk.readHead(raw, dir / "a.img", 4), 4u);
    EXPECT_THROW(disk.read(raw, dir / "missing.img", 100), IoError);
}

// The record's replace, on disk and in memory alike: the whole file, read back as such;
// never a file that is not there.
TEST(FileAccess, WriteOverReplacesTheWholeFile) {
    test::TempDir dir;
    const std::vector<std::uint8_t> given = Bytes("label, pending");
    DiskFiles disk;
    MemoryFiles memory;
    memory.files.push_back({dir / "given.lbl", given});
    test::WriteBytes(dir / "given.lbl", given);
    for (FileAccess* files : std::initializer_list<FileAccess*>{&disk, &memory}) {
        SCOPED_TRACE(files == &disk ? "disk" : "memory");
        RawData raw;
        ASSERT_TRUE(files->writeNew(dir / "new.lbl", Bytes("label, pending")));
        for (const char* name : {"new.lbl", "given.lbl"}) {
            files->writeOver(dir / name, Bytes("label, record"));
            files->read(raw, dir / name, 100);
            EXPECT_EQ(std::string(raw.data(), raw.data() + raw.count()), "label, record");
        }
        EXPECT_THROW(files->writeOver(dir / "missing.lbl", Bytes("x")), IoError)
            << (files == &disk ? "a temporary file, at most, and removed" : "");
        fs::remove(dir / "new.lbl");
    }
    EXPECT_EQ(std::string(given.begin(), given.end()), "label, pending") << "the caller's bytes";
    EXPECT_FALSE(fs::exists(dir / "missing.lbl"));
}

TEST(DiskFiles, ANewFileComesWithTheIdentityItWasWrittenWith) {
    test::TempDir dir;
    DiskFiles disk;
    const FileAccess::Placed placed = disk.placeNew(dir / "a.xxx", Bytes("pixels"));
    ASSERT_TRUE(placed.written);
    EXPECT_EQ(placed.identity, CurrentIdentity(dir / "a.xxx"));
    EXPECT_EQ(placed.identity->size, 6u);
    const FileAccess::Placed again = disk.placeNew(dir / "A.XXX", Bytes("other"));
    EXPECT_FALSE(again.written);
    EXPECT_FALSE(again.identity);
}

} // namespace
} // namespace halvorin

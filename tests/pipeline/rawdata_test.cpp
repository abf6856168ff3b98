/*
 * Writes files into a temporary folder, loads them into a RawData with ReadRawFile or ReadRawHead,
 * and checks the returned byte count and single bytes through at(). Two tests load one RawData
 * again with a shorter file, so bytes left from the earlier load would be caught. Failed reads are
 * expected as exceptions that carry the path, and a file above the cap as TooLargeError with
 * nothing loaded.
 */
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace halvorin {
namespace {

TEST(ReadRawFile, ReadsWholeFileAndZeroesWhatLiesBeyond) {
    test::TempDir dir;
    test::WriteBytes(dir / "long", std::vector<std::uint8_t>(1000, 0xAB));
    test::WriteBytes(dir / "short", {1, 2, 3});
    RawData raw;
    // The long file must come first: a byte left over from it would then show as 0xAB at index 3.
    EXPECT_EQ(ReadRawFile(raw, dir / "long"), 1000u);
    EXPECT_EQ(ReadRawFile(raw, dir / "short"), 3u);
    EXPECT_EQ(raw.at(2), 3);
    EXPECT_EQ(raw.at(3), 0) << "bytes of the earlier file must not show";
    std::uint8_t out[6];
    raw.copy(1, out, 6);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 6),
              std::vector<std::uint8_t>({2, 3, 0, 0, 0, 0}));
}

TEST(ReadRawFile, LargerThanTheOldBufferIsReadWhole) {
    test::TempDir dir;
    const std::size_t size = 27262976 + 17;
    std::vector<std::uint8_t> bytes(size);
    // Only the last byte is not zero, so finding 9 at size - 1 shows that the read did not stop at
    // 27262976.
    bytes.back() = 9;
    test::WriteBytes(dir / "big", bytes);
    RawData raw;
    EXPECT_EQ(ReadRawFile(raw, dir / "big"), size);
    EXPECT_EQ(raw.at(size - 1), 9);
}

TEST(ReadRawFile, EmptyFileGivesZero) {
    test::TempDir dir;
    test::WriteBytes(dir / "empty", {});
    RawData raw;
    EXPECT_EQ(ReadRawFile(raw, dir / "empty"), 0u);
    EXPECT_EQ(raw.at(0), 0);
}

TEST(ReadRawFile, ReadOnlyFileIsRead) {
    test::TempDir dir;
    test::WriteBytes(dir / "ro", {7});
    ::chmod((dir / "ro").c_str(), 0444);
    RawData raw;
    EXPECT_EQ(ReadRawFile(raw, dir / "ro"), 1u);
}

TEST(ReadRawFile, FailuresNameThePathAndReason) {
    test::TempDir dir;
    RawData raw;
    for (const auto& path : {dir / "missing", dir.path()}) {
        try {
            ReadRawFile(raw, path);
            FAIL() << path;
        } catch (const IoError& e) {
            EXPECT_NE(std::string(e.what()).find(path.string()), std::string::npos);
            EXPECT_NE(e.error(), 0);
        }
    }
}

// A cap fits the product: a file above it is refused before a byte is read (a sparse
// 2,000 MB file costs nothing here), and a label is taken from the file's start alone.
TEST(ReadRawFile, AFileAboveTheCapIsRefusedUnreadAndItsHeadStillReads) {
    test::TempDir dir;
    const auto big = dir / "big.img";
    test::WriteText(big, "LABEL");
    std::filesystem::resize_file(big, std::uintmax_t{2000} << 20);
    RawData raw;
    raw.setSizeCap(1000);
    try {
        ReadRawFile(raw, big);
        FAIL();
    } catch (const TooLargeError& e) {
        EXPECT_EQ(e.path(), big);
        EXPECT_EQ(raw.count(), 0u);
    }
    // The cap of 1000 is still set, yet a head of 20000 is returned in full.
    EXPECT_EQ(ReadRawHead(raw, big, 20000), 20000u);
    EXPECT_EQ(raw.at(0), 'L');
    EXPECT_EQ(raw.at(20000), 0);
    EXPECT_EQ(ReadRawHead(raw, dir / "big.img", 3), 3u);
    test::WriteText(dir / "small", "ab");
    // The head before this one left 'B' of "LABEL" at index 2, just past the two bytes read now.
    EXPECT_EQ(ReadRawHead(raw, dir / "small", 20000), 2u);
    EXPECT_EQ(raw.at(2), 0) << "nothing of the file before";
}

} // namespace
} // namespace halvorin

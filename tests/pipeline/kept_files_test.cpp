// An image kept as it was written stands for the file on disk exactly as bytes read from
// it would: the same identity, so the deletion gate still refuses a file put in its place.
#include "deletion_gate.h"
#include "errors.h"
#include "file_access.h"
#include "file_identity.h"
#include "kept_files.h"
#include "memory_files.h"
#include "rawdata.h"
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

// The disk, counting what is read through it by name.
class CountingDisk final : public FileAccess {
  public:
    std::optional<fs::path> find(const fs::path& path) override { return disk.find(path); }
    std::size_t read(RawData& raw, const fs::path& path, std::size_t maxBytes) override {
        reads.push_back(path);
        return disk.read(raw, path, maxBytes);
    }
    std::size_t readHead(RawData& raw, const fs::path& path, std::size_t maxBytes) override {
        reads.push_back(path);
        return disk.readHead(raw, path, maxBytes);
    }
    bool writeSide(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        return disk.writeSide(path, bytes);
    }
    bool writeNew(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        return disk.writeNew(path, bytes);
    }
    Placed placeNew(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        return disk.placeNew(path, bytes);
    }
    void writeOver(const fs::path& path, std::span<const std::uint8_t> bytes) override {
        disk.writeOver(path, bytes);
    }

    DiskFiles disk;
    std::vector<fs::path> reads;
};

// What a decoder shows the gate for bytes it drew whole.
DecodeResult ProvenBy(const fs::path& path, const RawData& raw) {
    DecodeResult result;
    result.files.push_back(
        {path, raw.identity(), raw.count(), ByteAccount{0, 0, raw.count(), 0}, {}});
    return result;
}

TEST(KeptFiles, TheFileWrittenIsReadFromMemoryAsTheFileOnDisk) {
    test::TempDir dir;
    CountingDisk disk;
    KeptFiles kept(disk, dir / "c1.xxx");
    ASSERT_TRUE(kept.writeNew(dir / "c1.xxx", Bytes("pixels")));
    ASSERT_TRUE(kept.holds());

    RawData raw;
    EXPECT_EQ(kept.readHead(raw, dir / "c1.xxx", 3), 3u);
    EXPECT_EQ(kept.read(raw, dir / "c1.xxx", 100), 6u);
    EXPECT_EQ(std::string(raw.data(), raw.data() + raw.count()), "pixels");
    EXPECT_EQ(raw.identity(), CurrentIdentity(dir / "c1.xxx"));
    EXPECT_TRUE(disk.reads.empty()) << "read back: " << disk.reads.front();
    EXPECT_EQ(WhyKeepFile(ProvenBy(dir / "c1.xxx", raw), dir / "c1.xxx", 1), std::nullopt);

    // The same caps as from disk.
    EXPECT_THROW(kept.read(raw, dir / "c1.xxx", 5), TooLargeError);
    // Every other file is the disk's.
    test::WriteText(dir / "c1.lbl", "label");
    kept.read(raw, dir / "c1.lbl", 100);
    EXPECT_EQ(disk.reads, std::vector<fs::path>{dir / "c1.lbl"});
}

// The kept bytes vouch for the file they were written as, not for the name.
TEST(KeptFiles, AFilePutInItsPlaceSinceIsNotDeletedOnTheKeptBytes) {
    for (const bool sameBytes : {true, false}) {
        SCOPED_TRACE(sameBytes ? "the same bytes" : "other bytes");
        test::TempDir dir;
        CountingDisk disk;
        KeptFiles kept(disk, dir / "c1.xxx");
        ASSERT_TRUE(kept.writeNew(dir / "c1.xxx", Bytes("pixels")));
        RawData raw;
        kept.read(raw, dir / "c1.xxx", 100);
        fs::remove(dir / "c1.xxx");
        test::WriteText(dir / "c1.xxx", sameBytes ? "pixels" : "other!");
        const auto why = WhyKeepFile(ProvenBy(dir / "c1.xxx", raw), dir / "c1.xxx", 1);
        ASSERT_TRUE(why);
        EXPECT_NE(why->find("changed or replaced"), std::string::npos) << *why;
    }
}

TEST(KeptFiles, NothingIsKeptThatIsNotKnownToBeTheFile) {
    test::TempDir dir;
    test::WriteText(dir / "c1.xxx", "theirs");
    CountingDisk disk;
    KeptFiles kept(disk, dir / "c1.xxx");
    EXPECT_FALSE(kept.writeNew(dir / "c1.xxx", Bytes("ours"))) << "a file was there";
    EXPECT_FALSE(kept.holds());
    RawData raw;
    kept.read(raw, dir / "c1.xxx", 100);
    EXPECT_EQ(std::string(raw.data(), raw.data() + raw.count()), "theirs");

    // Another name than the one to keep is written, not kept.
    EXPECT_TRUE(kept.writeNew(dir / "c2.xxx", Bytes("pixels")));
    EXPECT_FALSE(kept.holds());

    // Files that are not on disk give no identity: read from them, as any file.
    MemoryFiles memory;
    KeptFiles overMemory(memory, dir / "c3.xxx");
    EXPECT_TRUE(overMemory.writeNew(dir / "c3.xxx", Bytes("pixels")));
    EXPECT_FALSE(overMemory.holds());
    overMemory.read(raw, dir / "c3.xxx", 100);
    EXPECT_EQ(raw.count(), 6u);
    EXPECT_FALSE(raw.identity());
}

TEST(KeptFiles, AFileReplacedThroughItIsReadFromDiskAgain) {
    test::TempDir dir;
    CountingDisk disk;
    KeptFiles kept(disk, dir / "c1.xxx");
    ASSERT_TRUE(kept.writeNew(dir / "c1.xxx", Bytes("pixels")));
    kept.writeOver(dir / "c1.xxx", Bytes("other"));
    EXPECT_FALSE(kept.holds());
    RawData raw;
    kept.read(raw, dir / "c1.xxx", 100);
    EXPECT_EQ(std::string(raw.data(), raw.data() + raw.count()), "other");
}

} // namespace
} // namespace halvorin

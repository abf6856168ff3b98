/*
 * Checks when the record left by the first pass accounts for a decompressed .xxx and for the
 * compressed file it came from. A fixture holds a matching image, record and compressed file; each
 * test changes one of them and calls prove(), which runs ProveSecondPass. The result lists the
 * .xxx first and the compressed file second, each with an account or a text saying why there is
 * none. The .xxx can be accounted for while its compressed file is not.
 */
#include "bitmap.h"
#include "brightness.h"
#include "rawdata.h"
#include "second_pass_proof.h"
#include "temp_dir.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using ::testing::HasSubstr;

// A 4 x 3 image and the record the first pass left for it.
struct Fixture {
    test::TempDir dir;
    Bytes xxx{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    SideFileRecord side;

    Fixture() {
        side.path = dir / "c1.lbl";
        side.found.state = imq::RecordState::Present;
        imq::DecompressionRecord& record = side.found.record;
        record.imqBytes = 1000;
        // Nanoseconds down to the last digit, so a time rounded on its way into the identity would
        // fail the comparison in the first test.
        record.imqMtimeNs = 1'700'000'000'123'456'789;
        record.width = 4;
        record.height = 3;
        // Taken from the untouched image. Changes made to xxx after construction leave the record
        // as it was, which is how the table gets its checksum mismatches.
        record.checksum = imq::PixelChecksumOf(xxx);
        // Ten bytes, not the 1000 the record names: the size and time expected in the proof are
        // the record's, not those of this file.
        test::WriteText(dir / "C1.IMQ", "compressed"); // spelled otherwise than the .xxx
    }

    // Builds everything anew from the current fields, so a test may change the record and call it
    // again. The .xxx is never written to disk; its bytes reach the proof through raw.
    SecondPassProof prove() {
        RawData raw;
        raw.assign(xxx.data(), xxx.size());
        Bitmap bitmap;
        BrightnessRange range;
        const DecodeContext context{raw, bitmap, range, false, {}};
        // 4 and 3 are the size by the label and stay fixed, so a record with height 2 reads as 4 x
        // 2 against 4 x 3.
        return ProveSecondPass(context, dir / "c1.xxx", side, 4, 3);
    }
};

TEST(SecondPassProof, ARecordOfThisImageAccountsForBothFiles) {
    Fixture f;
    const SecondPassProof proof = f.prove();
    ASSERT_EQ(proof.files.size(), 2u);
    const FileProof& xxx = proof.files[0];
    EXPECT_EQ(xxx.path, f.dir / "c1.xxx");
    ASSERT_TRUE(xxx.account);
    EXPECT_TRUE(xxx.account->balances(12));
    EXPECT_EQ(xxx.account->imageBytes, 12u);

    const FileProof& imq = proof.files[1];
    EXPECT_EQ(imq.path, f.dir / "C1.IMQ") << "as spelled on disk";
    ASSERT_TRUE(imq.identity);
    // The two zeros are device and inode, which the fixture leaves unset in the record.
    EXPECT_EQ(*imq.identity, (FileIdentity{0, 0, 1000, 1'700'000'000'123'456'789}));
    EXPECT_EQ(imq.bytesRead, 1000u);
    ASSERT_TRUE(imq.account);
    EXPECT_TRUE(imq.account->balances(1000));
    EXPECT_FALSE(proof.incomplete);
}

struct Case {
    const char* name;
    std::function<void(Fixture&)> change;
    std::string xxxWhy; // empty: the .xxx is accounted for
    std::string imqWhy;
    bool incomplete = false;
};

TEST(SecondPassProof, NothingIsProvedWithoutARecordOfThisVeryImage) {
    const std::vector<Case> cases = {
        {"no side file", [](Fixture& f) { f.side.path.reset(); },
         "no label side file of the first pass", "no label side file of the first pass"},
        {"a side file not ours", [](Fixture& f) { f.side.found = {}; }, "c1.lbl holds no record",
         "c1.lbl holds no record"},
        {"a decompression that did not finish",
         [](Fixture& f) { f.side.found.state = imq::RecordState::Pending; }, "did not finish",
         "did not finish"},
        {"a damaged record", [](Fixture& f) { f.side.found.state = imq::RecordState::Damaged; },
         "is damaged", "is damaged"},
        {"a byte short", [](Fixture& f) { f.xxx.pop_back(); },
         "its 11 bytes are not the 4 x 3 pixels", "its 11 bytes"},
        {"a byte more", [](Fixture& f) { f.xxx.push_back(0); }, "its 13 bytes", "its 13 bytes"},
        {"a record of another size", [](Fixture& f) { f.side.found.record.height = 2; },
         "decompressed 4 x 2 pixels, its label says 4 x 3", "4 x 2"},
        {"a byte changed", [](Fixture& f) { f.xxx[5] ^= 1; }, "its checksum differs",
         "its checksum differs"},
        {"all zeros of the right size", [](Fixture& f) { f.xxx.assign(12, 0); },
         "its checksum differs", "its checksum differs"},
        {"an image decompressed incompletely",
         [](Fixture& f) { f.side.found.record.incomplete = "the file is cut off"; }, "",
         "decompressed incompletely: the file is cut off", true},
        {"bytes after the image", [](Fixture& f) { f.side.found.record.unusedBytes = 200; }, "",
         "200 bytes follow its last image line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.change(f);
        const SecondPassProof proof = f.prove();
        ASSERT_EQ(proof.files.size(), 2u);
        const FileProof& xxx = proof.files[0];
        const FileProof& imq = proof.files[1];
        EXPECT_EQ(xxx.account.has_value(), c.xxxWhy.empty());
        // An empty xxxWhy matches any text, so for those rows the check of the account above is
        // the one that counts.
        EXPECT_THAT(xxx.unaccounted, HasSubstr(c.xxxWhy));
        // Holds for each row, also the last two, where the .xxx itself is accounted for.
        EXPECT_FALSE(imq.account);
        EXPECT_THAT(imq.unaccounted, HasSubstr(c.imqWhy));
        EXPECT_EQ(proof.incomplete, c.incomplete);
    }
}

// Records written by earlier versions hash with FNV-1a: they prove their image as before,
// and a checksum is only ever compared with the hash its record names.
TEST(SecondPassProof, ARecordProvesItsImageByTheChecksumItNames) {
    using imq::ChecksumKind;
    for (const ChecksumKind kind : {ChecksumKind::Fnv1a64, ChecksumKind::Xxh3}) {
        const ChecksumKind other =
            kind == ChecksumKind::Xxh3 ? ChecksumKind::Fnv1a64 : ChecksumKind::Xxh3;
        Fixture f;
        imq::DecompressionRecord& record = f.side.found.record;
        record.checksumKind = kind;
        record.checksum = imq::PixelChecksumOf(f.xxx, kind);
        EXPECT_TRUE(f.prove().files[0].account) << static_cast<int>(kind);
        // The checksum value stays and only the named hash changes, so the image must now fail
        // although its bytes are the same.
        record.checksumKind = other;
        EXPECT_THAT(f.prove().files[0].unaccounted, HasSubstr("its checksum differs"));
    }
}

TEST(SecondPassProof, WithoutACompressedFileOnlyTheImageIsProved) {
    Fixture f;
    // The record still describes 1000 compressed bytes, yet with no such file on disk the proof
    // must not list one.
    fs::remove(f.dir / "C1.IMQ");
    const SecondPassProof proof = f.prove();
    ASSERT_EQ(proof.files.size(), 1u);
    EXPECT_TRUE(proof.files[0].account);
}

} // namespace
} // namespace halvorin

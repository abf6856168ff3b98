/*
 * Tests the checks that decide whether a source file may be deleted after its decode; each gives
 * an empty optional when nothing speaks against it and a reason otherwise. A real file is read
 * into a buffer, and a proof is built from what that read recorded. WhyKeepDecode judges the
 * proofs and the recognition score, WhyKeepFile compares them with the disk, and WhyKeepPictures
 * looks at the state of the wanted pictures.
 */
#include "deletion_gate.h"
#include "rawdata.h"
#include "temp_dir.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;

constexpr std::uint64_t kSize = 100;

// A 100-byte file read whole: a 20-byte label, then 80 bytes of image.
struct ReadFile {
    explicit ReadFile(const fs::path& at) : path(at) {
        WriteBytes(path, std::vector<std::uint8_t>(kSize, 7));
        ReadRawFile(raw, path);
    }
    // Quotes the identity and count kept in raw without looking at the disk again, so a proof made
    // after the file was changed still describes it as it was read. The default account covers the
    // 100 bytes: label up to 20, image from 20, 80 bytes long, no trailer.
    FileProof proof(ByteAccount account = {20, 20, 80, 0}) const {
        return FileProof{path, raw.identity(), raw.count(), account, {}};
    }
    fs::path path;
    RawData raw;
};

DecodeResult Proven(const ReadFile& file) {
    DecodeResult result{800, true};
    result.files.push_back(file.proof());
    return result;
}

TEST(DeletionGate, ProvenRecognisedCompleteDecodeMayDelete) {
    TempDir dir;
    const ReadFile file(dir / "a.img");
    const DecodeResult result = Proven(file);
    EXPECT_EQ(WhyKeepDecode(result, kLabelForm), std::nullopt);
    EXPECT_EQ(WhyKeepDecode(result, kNamesInstrument), std::nullopt);
    EXPECT_EQ(WhyKeepFile(result, file.path, 1), std::nullopt);
}

// Every way the decode as a whole can fail to prove the picture is the file's.
TEST(DeletionGate, DecodeWithoutProofKeepsTheFile) {
    TempDir dir;
    const ReadFile file(dir / "a.img");
    struct Case {
        const char* what;
        std::function<void(DecodeResult&, Specificity&)> spoil;
    };
    const Case cases[] = {
        {"incomplete image", [](DecodeResult& r, Specificity&) { r.complete = false; }},
        {"side file failed",
         [](DecodeResult& r, Specificity&) {
             r.sideFileError = IoError("a.lbl", "exists with other contents; kept");
         }},
        {"only the layout fits", [](DecodeResult&, Specificity& s) { s = kFitsLayout; }},
        {"not recognised", [](DecodeResult&, Specificity& s) { s = kNotThis; }},
        {"no proofs", [](DecodeResult& r, Specificity&) { r.files.clear(); }},
        {"unaccounted", [](DecodeResult& r, Specificity&) { r.files[0].account.reset(); }},
        {"not from disk", [](DecodeResult& r, Specificity&) { r.files[0].identity.reset(); }},
        {"read short", [](DecodeResult& r, Specificity&) { r.files[0].bytesRead = kSize - 1; }},
        {"label into image",
         [](DecodeResult& r, Specificity&) {
             // Start and length still add up to 20 + 80 = 100; only the label's end at 30, past
             // the image's start at 20, is wrong, so checking the sum alone would miss it.
             r.files[0].account = ByteAccount{30, 20, 80, 0};
         }},
        {"bytes after image",
         [](DecodeResult& r, Specificity&) {
             r.files[0].account = ByteAccount{20, 20, 79, 0};
         }},
        {"image past the end",
         [](DecodeResult& r, Specificity&) {
             r.files[0].account = ByteAccount{20, 20, 81, 0};
         }},
        {"trailer too long",
         [](DecodeResult& r, Specificity&) {
             // 20 + 70 + 11 = 101, one byte more than the file has; with a trailer of 10 the same
             // account balances.
             r.files[0].account = ByteAccount{20, 20, 70, 11};
         }},
        {"a second file unproven",
         [](DecodeResult& r, Specificity&) {
             r.files.push_back(r.files[0]);
             r.files[1].path = "b.img";
             // The first proof stays good, so the gate has to go through the whole list and not
             // stop at the first file.
             r.files[1].account.reset();
         }},
    };
    for (const Case& c : cases) {
        DecodeResult result = Proven(file);
        Specificity score = kNamesMission;
        c.spoil(result, score);
        EXPECT_NE(WhyKeepDecode(result, score), std::nullopt) << c.what;
    }
}

TEST(DeletionGate, DeclaredTrailerBalances) {
    TempDir dir;
    const ReadFile file(dir / "a.img");
    DecodeResult result = Proven(file);
    result.files[0].account = ByteAccount{20, 20, 70, 10};
    EXPECT_EQ(WhyKeepDecode(result, kLabelForm), std::nullopt);
}

// What is checked on the disk right before unlinking.
TEST(DeletionGate, FileChangedSinceReadingIsKept) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    };
    // Only the disk is changed here, not the proof. Write-protecting leaves contents, size and
    // modification time as they were, so that case needs a look at the permissions too.
    const Case cases[] = {
        {"rewritten longer",
         [](const fs::path& p) { WriteBytes(p, std::vector<std::uint8_t>(kSize + 1, 7)); }},
        {"replaced by another file",
         [](const fs::path& p) {
             // Same size and same bytes, so the contents cannot tell the files apart. Writing the
             // new file while the old one still exists also keeps the old inode number from being
             // reused.
             WriteBytes(fs::path(p.string() + ".new"), std::vector<std::uint8_t>(kSize, 7));
             fs::rename(fs::path(p.string() + ".new"), p);
         }},
        {"gone", [](const fs::path& p) { fs::remove(p); }},
        {"now a link",
         [](const fs::path& p) {
             // The link leads to the very file that was read; a check that followed it would find
             // the right identity, so the name itself has to be looked at.
             fs::rename(p, fs::path(p.string() + ".real"));
             fs::create_symlink(fs::path(p.string() + ".real"), p);
         }},
        {"write-protected", [](const fs::path& p) { ::chmod(p.c_str(), 0444); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const ReadFile file(dir / "a.img");
        // Must come after the read in ReadFile, or the proof would describe the changed file.
        c.change(file.path);
        EXPECT_NE(WhyKeepFile(Proven(file), file.path, 1), std::nullopt) << c.what;
    }
}

TEST(DeletionGate, CaseTwinOrUnreadFileIsKept) {
    TempDir dir;
    const ReadFile file(dir / "a.img");
    EXPECT_NE(WhyKeepFile(Proven(file), file.path, 2), std::nullopt);
    // Same size and contents as a.img, yet the only proof in the result is for the other path.
    WriteBytes(dir / "b.img", std::vector<std::uint8_t>(kSize, 7));
    EXPECT_NE(WhyKeepFile(Proven(file), dir / "b.img", 1), std::nullopt);
}

// A compressed original known from the first pass's record carries no device or inode:
// its size and time decide.
TEST(DeletionGate, RecordedIdentityComparesSizeAndTime) {
    TempDir dir;
    const ReadFile file(dir / "a.imq");
    // No label here: the image starts at 0 and takes all 100 bytes.
    FileProof recorded = file.proof(ByteAccount{0, 0, kSize, 0});
    recorded.identity->device = 0;
    recorded.identity->inode = 0;
    DecodeResult result{800, true};
    result.files.push_back(recorded);
    EXPECT_EQ(WhyKeepFile(result, file.path, 1), std::nullopt);
    // A single nanosecond is enough to keep the file; the times are not compared with a tolerance
    // that would hide it.
    result.files[0].identity->mtimeNs += 1;
    EXPECT_NE(WhyKeepFile(result, file.path, 1), std::nullopt);
}

TEST(DeletionGate, EveryFormatSwitchedOnNeedsACompletePicture) {
    using S = PictureState;
    struct Case {
        const char* name;
        std::vector<WantedPicture> pictures;
        const char* keepReasonHolds; // nullptr: may go
    };
    const Case cases[] = {
        {"one complete picture", {{"a.png", S::Complete}}, nullptr},
        {"all three complete",
         {{"a.jpg", S::Complete}, {"a.gif", S::Complete}, {"a.png", S::Complete}},
         nullptr},
        {"the PNG still to be made", {{"a.jpg", S::Complete}, {"a.png", S::Missing}}, "PNG"},
        {"the first still to be made", {{"a.jpg", S::Missing}, {"a.png", S::Complete}}, "JPG"},
        {"an earlier run's incomplete JPG",
         {{"a.jpg", S::Incomplete}, {"a.png", S::Complete}},
         "a.jpg is incomplete"},
        {"this run's incomplete picture", {{"a.gif", S::Incomplete}}, "incomplete"},
        {"no picture asked for", {}, "no picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto why = WhyKeepPictures(c.pictures);
        if (!c.keepReasonHolds) {
            // The message after << is evaluated only when the expectation fails, so *why is not
            // read from an empty optional.
            EXPECT_FALSE(why) << *why;
        } else {
            // ASSERT leaves the test when there is no reason, before *why is read below.
            ASSERT_TRUE(why);
            EXPECT_NE(why->find(c.keepReasonHolds), std::string::npos) << *why;
        }
    }
}

} // namespace
} // namespace halvorin

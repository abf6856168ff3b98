/*
 * Checks the one-line PDS comment that records, at the end of a label file, which compressed file
 * an image came from and how its decompression ended. A file first ends in a pending line;
 * WithRecord replaces that line, or an earlier record, with the text RecordLine makes, and
 * FindRecord reads it back. The tests hold the spelling to the exact byte, because a line in any
 * other form must not be taken for a valid record. They also cover the two checksum kinds and how
 * RecordOf builds a record from a decode summary.
 */
#include "decompression_record.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin::imq {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes AsBytes(const std::string& text) {
    return {text.begin(), text.end()};
}

std::string AsText(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The remaining fields keep their defaults, which RecordLine prints as XXX_XXH3, UNUSED_BYTES=0
// and COMPLETE=YES. The checksum starts with a zero digit, so a writer that dropped leading zeros
// would be noticed.
DecompressionRecord Sample() {
    DecompressionRecord r;
    r.imqBytes = 318042;
    r.imqMtimeNs = 1734325260123456789;
    r.imqDevice = 2049;
    r.imqInode = 1234;
    r.width = 800;
    r.height = 800;
    r.checksum = 0x0123456789abcdef;
    return r;
}

// A label as the first pass writes it: CR/LF text ended by END, then the pending line.
const std::string kLabel = "\r\nRECORD_TYPE = VARIABLE_LENGTH\r\n LINES = 800\r\nEND ";

// Both hashes by their published test values: a record names one, and the second pass must
// compute exactly that one.
TEST(PixelChecksum, IsTheHashTheRecordNames) {
    using enum ChecksumKind;
    // For empty input FNV-1a returns its starting value, so this checks the constant; the "a"
    // below also checks the xor and multiply step.
    EXPECT_EQ(PixelChecksumOf({}, Fnv1a64), 0xcbf29ce484222325u);
    EXPECT_EQ(PixelChecksumOf(AsBytes("a"), Fnv1a64), 0xaf63dc4c8601ec8cu);
    EXPECT_EQ(PixelChecksumOf({}, Xxh3), 0x2d06800538d394c2u);
    EXPECT_EQ(PixelChecksumOf({}), PixelChecksumOf({}, Xxh3)) << "new records use XXH3";
    // The inputs are all zeros and differ in length by one byte, so the length has to affect the
    // hash. 640000 is the pixel count of an 800 x 800 image.
    for (const ChecksumKind kind : {Fnv1a64, Xxh3})
        EXPECT_NE(PixelChecksumOf(Bytes(640000, 0), kind), PixelChecksumOf(Bytes(640001, 0), kind));
}

// A record of an earlier version, with its FNV-1a checksum, reads back as such and is
// written back in the same spelling.
TEST(DecompressionRecord, AnFnv1aRecordOfAnEarlierVersionStillReads) {
    // Written out by hand and not made with RecordLine, so a change to the writer cannot alter
    // what the reader is tested with.
    const std::string line =
        "/* HALVORIN DECOMPRESSION IMQ_BYTES=318042 IMQ_MTIME_NS=1734325260123456789 "
        "IMQ_DEVICE=2049 IMQ_INODE=1234 WIDTH=800 HEIGHT=800 XXX_FNV1A64=0123456789abcdef "
        "UNUSED_BYTES=0 COMPLETE=YES */";
    const FoundRecord found = FindRecord(AsBytes(kLabel + "\r\n" + line + "\r\n"));
    ASSERT_EQ(found.state, RecordState::Present);
    DecompressionRecord expected = Sample();
    // The field's name, XXX_FNV1A64 or XXX_XXH3, tells which hash the digits belong to; reading it
    // as the wrong kind would make a good image fail its check.
    expected.checksumKind = ChecksumKind::Fnv1a64;
    EXPECT_EQ(found.record, expected);
    EXPECT_EQ(RecordLine(found.record), line);
}

TEST(DecompressionRecord, LineIsOnePdsCommentAndReadsBack) {
    DecompressionRecord incomplete = Sample();
    incomplete.incomplete = "the file is cut off after image line 799";
    incomplete.unusedBytes = 3;
    incomplete.imqMtimeNs = -5; // before the epoch
    EXPECT_EQ(RecordLine(Sample()),
              "/* HALVORIN DECOMPRESSION IMQ_BYTES=318042 IMQ_MTIME_NS=1734325260123456789 "
              "IMQ_DEVICE=2049 IMQ_INODE=1234 WIDTH=800 HEIGHT=800 XXX_XXH3=0123456789abcdef "
              "UNUSED_BYTES=0 COMPLETE=YES */");
    for (const DecompressionRecord& record : {Sample(), incomplete}) {
        // The pending line is taken off and the record put in its place; the label before it must
        // come through byte for byte.
        const auto file = WithRecord(AsBytes(kLabel + PendingSuffix()), record);
        ASSERT_TRUE(file);
        EXPECT_EQ(AsText(*file), kLabel + "\r\n" + RecordLine(record) + "\r\n");
        const FoundRecord found = FindRecord(*file);
        EXPECT_EQ(found.state, RecordState::Present);
        EXPECT_EQ(found.record, record);
    }
}

TEST(DecompressionRecord, AReasonStaysOnItsLineAndInsideTheComment) {
    DecompressionRecord record = Sample();
    record.incomplete = "a */ b\r\nc";
    const std::string line = RecordLine(record);
    EXPECT_EQ(line.find("*/"), line.size() - 2);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // The star, the CR and the LF each become one blank, so the length stays the same but the
    // original text cannot be recovered from the record.
    EXPECT_EQ(FindRecord(AsBytes(line + "\r\n")).record.incomplete, "a  / b  c");
}

struct FindCase {
    const char* name;
    std::string file;
    RecordState state;
};

// Only a file that ends in a line of ours is ours; a line of ours in any other spelling
// was edited, and one elsewhere in the file is not the record.
TEST(DecompressionRecord, FindsOnlyTheLineOfOursThatEndsTheFile) {
    const std::string line = RecordLine(Sample());
    // Changes one piece of a good record and puts it in the usual place at the end of the label,
    // so the edit alone decides the result. The text in from must occur in the line, or replace
    // throws std::out_of_range.
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = line;
        text.replace(text.find(from), from.size(), to);
        return kLabel + "\r\n" + text + "\r\n";
    };
    // Damaged means the last line is recognised as a record but differs from the exact spelling;
    // None means it is not recognised at all, as with a missing final CR/LF. The number that is
    // too large has 20 nines, above the 64-bit maximum of 18446744073709551615.
    const std::vector<FindCase> cases = {
        {"an archive's label", "PDS_VERSION_ID = PDS3\r\nEND\r\n", RecordState::None},
        {"empty", "", RecordState::None},
        {"our label as older versions wrote it", kLabel, RecordState::None},
        {"pending", kLabel + PendingSuffix(), RecordState::Pending},
        {"record", kLabel + "\r\n" + line + "\r\n", RecordState::Present},
        {"the record alone", line + "\r\n", RecordState::Present},
        {"no line break after it", kLabel + "\r\n" + line, RecordState::None},
        {"a line after it", kLabel + "\r\n" + line + "\r\nEND\r\n", RecordState::None},
        {"LF only", kLabel + "\n" + line + "\n", RecordState::None},
        {"hash in capitals", edited("0123456789abcdef", "0123456789ABCDEF"), RecordState::Damaged},
        {"short hash", edited("0123456789abcdef", "123456789abcdef"), RecordState::Damaged},
        {"a field missing", edited(" UNUSED_BYTES=0", ""), RecordState::Damaged},
        {"a leading zero", edited("WIDTH=800", "WIDTH=0800"), RecordState::Damaged},
        {"a sign", edited("WIDTH=800", "WIDTH=+800"), RecordState::Damaged},
        {"no number", edited("HEIGHT=800", "HEIGHT="), RecordState::Damaged},
        {"a number too large", edited("IMQ_BYTES=318042", "IMQ_BYTES=99999999999999999999"),
         RecordState::Damaged},
        {"complete neither yes nor no", edited("COMPLETE=YES", "COMPLETE=MAYBE"),
         RecordState::Damaged},
        {"two blanks", edited(" WIDTH", "  WIDTH"), RecordState::Damaged},
        {"only the opening", kLabel + "\r\n/* HALVORIN DECOMPRESSION */\r\n", RecordState::None},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindRecord(AsBytes(c.file)).state, c.state);
    }
}

TEST(DecompressionRecord, OnlyAFileEndingInALineOfOursIsRewritten) {
    const std::string line = RecordLine(Sample());
    DecompressionRecord next = Sample();
    // A checksum unlike the one in the old record shows that the new line was really written.
    next.checksum = 7;
    // A record replaces the pending line or an earlier record, and nothing else.
    for (const std::string& ours : {kLabel + PendingSuffix(), kLabel + "\r\n" + line + "\r\n"}) {
        const auto file = WithRecord(AsBytes(ours), next);
        ASSERT_TRUE(file);
        EXPECT_EQ(AsText(*file), kLabel + "\r\n" + RecordLine(next) + "\r\n");
    }
    // An empty result gives the caller nothing to write, so a foreign label stays as it is. In the
    // last case the pending line is there but no longer ends the file.
    for (const std::string& foreign :
         {std::string(), kLabel, std::string("PDS_VERSION_ID = PDS3\r\nEND\r\n"),
          kLabel + PendingSuffix() + "more\r\n"})
        EXPECT_FALSE(WithRecord(AsBytes(foreign), next)) << foreign;
}

TEST(DecompressionRecord, RecordOfASummary) {
    DecodeSummary summary;
    summary.layout = kVoyager;
    summary.lines = 800;
    summary.unusedBytes = 12;
    // The first and third numbers in braces are the file's size and the bytes read from it; equal,
    // they add no reason. The 12 unused bytes are recorded but do not make the image incomplete.
    const DecompressionRecord whole = RecordOf(summary, {318042, 77, 318042}, 99);
    EXPECT_EQ(whole.imqBytes, 318042u);
    EXPECT_EQ(whole.imqMtimeNs, 77);
    EXPECT_EQ(whole.width, 800u);
    EXPECT_EQ(whole.height, 800u);
    EXPECT_EQ(whole.checksum, 99u);
    EXPECT_EQ(whole.unusedBytes, 12u);
    EXPECT_EQ(whole.incomplete, "");

    // The summary is still whole, so the reason comes from the short read alone: 318000 is less
    // than 318042.
    EXPECT_EQ(RecordOf(summary, {318042, 77, 318000}, 99).incomplete,
              "only 318000 of its 318042 bytes were read");
    // Now all bytes are read and the image lacks a line, so the reason comes from the summary.
    summary.lines = 799;
    EXPECT_EQ(RecordOf(summary, {318042, 77, 318042}, 99).incomplete,
              "the file ends after image line 799 of 800");
}

} // namespace
} // namespace halvorin::imq

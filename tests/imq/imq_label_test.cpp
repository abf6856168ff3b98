/*
 * Checks what is read from an image file's text label, using files built in memory. Records packs
 * text lines into length-prefixed records, a RecordReader walks them, and ReadLabel takes records
 * from that reader until the label ends. The reader is still usable afterwards, so the tests call
 * Next() once more to see exactly where the label stopped. ValueAfterEquals is tried alone on
 * single lines.
 */
#include "imq_label.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin::imq {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A line becomes a two-byte length, low byte first, then its text and a zero pad byte if the
// length is odd: "END" gives 3, 0, 'E', 'N', 'D', 0. The length does not count the pad. Lines must
// stay below 65536 bytes, because a longer length would lose its upper bits here.
Bytes Records(const std::vector<std::string>& lines) {
    Bytes file;
    for (const std::string& line : lines) {
        file.push_back(static_cast<std::uint8_t>(line.size() & 0xFF));
        file.push_back(static_cast<std::uint8_t>(line.size() >> 8));
        file.insert(file.end(), line.begin(), line.end());
        if (line.size() % 2 == 1) file.push_back(0);
    }
    return file;
}

const std::string kRecordBytes836 = "RECORD_BYTES                     = 836";

TEST(ValueAfterEquals, ReadsTheNumberAfterTheEqualsSign) {
    EXPECT_EQ(ValueAfterEquals("RECORD_BYTES                     = 836"), 836);
    EXPECT_EQ(ValueAfterEquals("RECORD_BYTES = 1946"), 1946);
    EXPECT_EQ(ValueAfterEquals(" CHECKSUM=66748461 "), 66748461);
    EXPECT_EQ(ValueAfterEquals("X = -5"), -5);
    // Far too many digits must neither overflow nor come out as a small number.
    EXPECT_GT(ValueAfterEquals("X = 99999999999999999999999999").value_or(0), 1'000'000'000);
    // Text, a missing equals sign and mere blanks give no value at all, so they stay distinct from
    // a real 0.
    EXPECT_EQ(ValueAfterEquals("RECORD_BYTES = VARIABLE"), std::nullopt);
    EXPECT_EQ(ValueAfterEquals("RECORD_BYTES"), std::nullopt);
    EXPECT_EQ(ValueAfterEquals("RECORD_BYTES =   "), std::nullopt);
}

TEST(ReadLabel, TakesTheFactsDecodingNeeds) {
    const Bytes file = Records({
        "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL",
        kRecordBytes836,
        "OBJECT                           = IMAGE",
        " LINES                           = 1056",
        " LINE_SAMPLES                    = 1204",
        " CHECKSUM                        = 66748461",
        "END_OBJECT",
        "END",
        "after",
    });
    RecordReader reader(file);
    const LabelFacts facts = ReadLabel(reader);
    EXPECT_EQ(facts.recordBytes, 836);
    EXPECT_EQ(facts.lineSamples, 1204);
    EXPECT_EQ(facts.lines, 1056);
    EXPECT_EQ(facts.checksum, 66748461);
    // ReadLabel has to consume END itself and nothing behind it, since the next read must give the
    // record that follows.
    const Record next = reader.Next();
    EXPECT_EQ(std::string(next.data.begin(), next.data.end()), "after");
}

struct EndCase {
    const char* name;
    std::vector<std::string> records;
    std::optional<std::string> next; // the record after the label
};

TEST(ReadLabel, EndsAtEndAnEmptyRecordOrTheFileEnd) {
    const std::vector<EndCase> cases = {
        {"END_OBJECT does not end it", {"END_OBJECT", "END", "x"}, "x"},
        {"END with trailing blank does not end it", {"END ", "END", "x"}, "x"},
        {"empty record ends it", {"A = 1", "", "x"}, "x"},
        {"end of file ends it", {"A = 1"}, std::nullopt},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Records(c.records);
        RecordReader reader(file);
        // The facts are dropped: only the place where the reader stops matters here.
        ReadLabel(reader);
        const Record next = reader.Next();
        if (c.next)
            EXPECT_EQ(std::string(next.data.begin(), next.data.end()), *c.next);
        else
            EXPECT_EQ(next.status, RecordStatus::EndOfFile);
    }
}

struct RecordBytesCase {
    const char* name;
    std::string line;
    std::optional<std::int64_t> expected;
};

TEST(ReadLabel, RecordBytesVariants) {
    // A line without a number gives 0, while a missing line gives nullopt, so a caller can tell
    // the two apart.
    const std::vector<RecordBytesCase> cases = {
        {"column layout", kRecordBytes836, 836},
        {"short indent", "RECORD_BYTES = 836", 836},
        {"Viking longest record", "RECORD_BYTES                     = 1946", 1946},
        {"no number counts as 0", "RECORD_BYTES                     = UNK", 0},
        {"indented is not the file's", " RECORD_BYTES                    = 836", std::nullopt},
        {"absent", "FILE_RECORDS                     = 860", std::nullopt},
    };
    for (const RecordBytesCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes file = Records({c.line, "END"});
        RecordReader reader(file);
        EXPECT_EQ(ReadLabel(reader).recordBytes, c.expected);
    }
}

} // namespace
} // namespace halvorin::imq

/*
 * Checks how a byte buffer is split into length-prefixed records. ReadAll collects the status and
 * bytes of each record up to the end of the file, so a table of small files can be compared with
 * the full expected sequence. Two further tests step through a reader by hand to check its memory
 * of a cut and its position.
 */
#include "record_reader.h"

#include <gtest/gtest.h>
#include <vector>

namespace halvorin::imq {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Seen {
    RecordStatus status;
    Bytes data;
    bool operator==(const Seen&) const = default;
};

// The closing EndOfFile entry is part of the result, so the tables also fix what comes after the
// last record.
std::vector<Seen> ReadAll(const Bytes& file) {
    RecordReader reader(file);
    std::vector<Seen> seen;
    for (;;) {
        const Record record = reader.Next();
        seen.push_back({record.status, Bytes(record.data.begin(), record.data.end())});
        if (record.status == RecordStatus::EndOfFile) return seen;
    }
}

struct FramingCase {
    const char* name;
    Bytes file;
    std::vector<Seen> expected;
};

TEST(RecordReader, Framing) {
    using enum RecordStatus;
    // A length of 5 with three bytes present gives those three as CutOff. A missing pad byte at
    // the very end is no cut, as the data itself is complete.
    const std::vector<FramingCase> cases = {
        {"even record", {2, 0, 'a', 'b'}, {{Complete, {'a', 'b'}}, {EndOfFile, {}}}},
        {"odd record skips its pad byte",
         {1, 0, 'a', 0xEE, 1, 0, 'b', 0xEE},
         {{Complete, {'a'}}, {Complete, {'b'}}, {EndOfFile, {}}}},
        {"odd last record without pad", {1, 0, 'a'}, {{Complete, {'a'}}, {EndOfFile, {}}}},
        {"empty record is a record",
         {0, 0, 1, 0, 'x', 0},
         {{Complete, {}}, {Complete, {'x'}}, {EndOfFile, {}}}},
        {"length is little-endian", {3, 1, 'a'}, {{CutOff, {'a'}}, {EndOfFile, {}}}},
        {"lone final byte is the end", {1, 0, 'a', 0, 7}, {{Complete, {'a'}}, {EndOfFile, {}}}},
        {"cut-off record gives what is there, then the end",
         {5, 0, 'a', 'b', 'c'},
         {{CutOff, {'a', 'b', 'c'}}, {EndOfFile, {}}}},
        {"length word with no data at all", {4, 0}, {{CutOff, {}}, {EndOfFile, {}}}},
        {"empty file", {}, {{EndOfFile, {}}}},
    };
    for (const FramingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.file), c.expected);
    }
}

TEST(RecordReader, RemembersACut) {
    // The second record claims 9 bytes but only one is there.
    const Bytes file = {1, 0, 'a', 0, 9, 0, 'b'};
    RecordReader reader(file);
    reader.Next();
    EXPECT_FALSE(reader.cutOff());
    reader.Next();
    EXPECT_TRUE(reader.cutOff());
    EXPECT_EQ(reader.Next().status, RecordStatus::EndOfFile);
}

TEST(RecordReader, PositionIsBehindTheLastRecordRead) {
    const Bytes file = {1, 0, 'a', 0, 2, 0, 'b', 'c', 7};
    RecordReader reader(file);
    EXPECT_EQ(reader.position(), 0u);
    reader.Next();
    // Two length bytes, one data byte and one pad byte make 4; the next record adds 2 + 2, giving
    // 8.
    EXPECT_EQ(reader.position(), 4u) << "with the pad byte";
    reader.Next();
    EXPECT_EQ(reader.position(), 8u);
    reader.Next();
    EXPECT_EQ(reader.position(), 8u) << "a lone final byte is read by no record";
}

} // namespace
} // namespace halvorin::imq

/*
 * Checks how values are read out of an image's text label and how a label is turned into plain
 * lines. Label text is put into a RawData and scanned for its LINES, LINE_SAMPLES and SAMPLE_BITS
 * values; a value that cannot be taken must raise LabelValueError, while a keyword that is absent
 * leaves the caller's number as it was, or gives 8 for the sample bits. Labels come as free text
 * or as a chain of length-prefixed records, where a value must not run on into the next record's
 * length. The last tests rewrite such labels in place and compare the bytes.
 */
#include "errors.h"
#include "rawdata.h"
#include "record_label.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// The size is passed along with the pointer, so NUL bytes inside the text, which record labels
// contain, are copied too.
RawData FromText(const std::string& text) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return raw;
}

// Stands for the empty optional in the table below, so that a refused label is told apart from one
// whose value is 0.
constexpr std::optional<int> kRefused = std::nullopt;

struct ValueCase {
    const char* name;
    std::string label;
    std::optional<int> lines; // expected, starting from the default 7; nothing: refused
};

class LinesValue : public ::testing::TestWithParam<ValueCase> {};

// The start values 3 and 7 differ from each other and from what the labels hold for LINES, so a
// number left untouched shows up as 7 and a mix-up of the two outputs is noticed.
TEST_P(LinesValue, ReadsTheWholeValueBehindTheEqualsSign) {
    const ValueCase& c = GetParam();
    const RawData raw = FromText(c.label);
    int samples = 3, lines = 7;
    if (!c.lines) {
        try {
            ScanLinesAndSamples(raw, samples, lines);
            // Reached only when the scan did not throw, so a wrongly accepted value fails the case
            // and shows what it was read as.
            ADD_FAILURE() << "taken as " << lines;
        } catch (const LabelValueError& e) {
            EXPECT_EQ(e.keyword(), "LINES");
        }
        // Leaves before the checks below, which dereference c.lines and may do so only when it
        // holds a value.
        return;
    }
    ScanLinesAndSamples(raw, samples, lines);
    EXPECT_EQ(lines, *c.lines);
    // The labels in the table carry no LINE_SAMPLES, so reading LINES must leave the sample count
    // alone.
    EXPECT_EQ(samples, 3);
}

// In the radix case 16#320# is 3 * 256 + 2 * 16 = 800. The pair 2147483647 and 2147483648 sits on
// either side of the largest 32-bit int. An expected 7 means that no LINES keyword was found,
// which is not an error.
INSTANTIATE_TEST_SUITE_P(
    Labels, LinesValue,
    ::testing::Values(
        ValueCase{"Plain", "x LINES = 800\r\n", 800}, ValueCase{"Plus", "x LINES = +800\r\n", 800},
        ValueCase{"LeadingZero", "x LINES = 0800\r\n", 800},
        ValueCase{"Zero", "x LINES = 0\r\n", 0}, // the decoder's own check refuses it
        ValueCase{"Blanks", "x LINES =   800  \t\r\n", 800},
        ValueCase{"NoBlanks", "x LINES=800\r\n", 800},
        ValueCase{"AtLineStart", "A = 1\r\nLINES = 800\r\n", 800},
        ValueCase{"Quoted", "x LINES = \"800\"\r\n", 800},
        ValueCase{"Unit", "x LINES = 800 <PIXELS>\r\n", 800},
        ValueCase{"Radix", "x LINES = 16#320#\r\n", 800},
        ValueCase{"Comment", "x LINES = 1056 /* 2 */\r\n", 1056},
        ValueCase{"Negative", "x LINES = -5\r\n", kRefused},
        ValueCase{"Exponent", "x LINES = 1e9\r\n", kRefused},
        ValueCase{"Real", "x LINES = 8.36\r\n", kRefused},
        ValueCase{"CHexadecimal", "x LINES = 0x10\r\n", kRefused},
        ValueCase{"LettersBehind", "x LINES = 12abc\r\n", kRefused},
        ValueCase{"TwoNumbers", "x LINES = 1 2\r\n", kRefused},
        ValueCase{"TwoUnits", "x LINES = 1 <A> <B>\r\n", kRefused},
        ValueCase{"BeyondInt", "x LINES = 2147483648\r\n", kRefused},
        ValueCase{"BeyondSixtyFourBits", "x LINES = 99999999999999999999\r\n", kRefused},
        ValueCase{"LargestInt", "x LINES = 2147483647\r\n", 2147483647},
        ValueCase{"ValueOnTheNextLine", "x LINES =\r\n800\r\n", kRefused}, // CR ends it
        ValueCase{"EmptyAtTheFilesEnd", "x LINES = ", kRefused},
        ValueCase{"FirstWins", "x LINES = 500\r\n LINES = 800\r\n", 500},
        ValueCase{"FirstWinsEvenRefused", "x LINES = -1\r\n LINES = 800\r\n", kRefused},
        ValueCase{"UpToTheFilesEnd", "x LINES = 800", 800}, ValueCase{"NoEqualsSign", "x LINES", 7},
        ValueCase{"InAComment", "/* LINES ARE 3 */\r\n LINES = 800\r\n", 800},
        ValueCase{"InsideALongerKeyword", "FILE_LINES = 9\r\n", 7},
        ValueCase{"LongerKeywordFirst", "FILE_LINES = 9\r\nLINES = 4\r\n", 4},
        ValueCase{"PointerIsAnotherKeyword", "^LINES = 9\r\n", 7}, ValueCase{"Empty", "", 7},
        ValueCase{"Missing", "no keyword at all", 7}),
    [](const ::testing::TestParamInfo<ValueCase>& c) { return std::string(c.param.name); });

// A record-form label: each record its length (low byte first), its text, a pad byte
// behind an odd length, up to the END record.
std::string RecordLabel(const std::vector<std::string>& records) {
    std::string out;
    for (const std::string& text : records) {
        // The length counts the text alone, without the pad byte: 300 bytes of text would give 44
        // and then 1, as 1 * 256 + 44 = 300.
        out += static_cast<char>(text.size() % 256);
        out += static_cast<char>(text.size() / 256);
        out += text;
        // Keeps each record starting at an even offset: 11 bytes of text take 2 + 11 + 1 = 14
        // bytes.
        if (text.size() % 2 == 1) out += '\0';
    }
    return out;
}

// The END record comes last, so the offset behind it, which the scan returns, equals the size of
// the label. Both values checked here have an even record length, so no pad byte parts them from
// the next length byte.
TEST(ScanLinesAndSamples, RecordFormValuesEndWithTheirRecord) {
    // Behind a record's text stands the next record's length: 49 reads as the digit '1',
    // 46 as '.'; "LINES = 800" must not become 8001, nor "1204" a real.
    const std::string bits = " SAMPLE_BITS = 8" + std::string(33, ' ');
    // These lengths are what puts a digit or a point right behind the values, so the test would
    // prove nothing if they changed.
    ASSERT_EQ(bits.size(), 49u);
    const std::string note = "/* " + std::string(40, '-') + " */";
    ASSERT_EQ(note.size(), 46u);
    const std::string label = RecordLabel(
        {"PDS_VERSION_ID = PDS3", " LINES = 800", bits, " LINE_SAMPLES = 1204", note, "END"});
    const RawData raw = FromText(label);
    int samples = 0, lines = 0;
    EXPECT_EQ(ScanLinesAndSamples(raw, samples, lines), label.size());
    EXPECT_EQ(lines, 800);
    EXPECT_EQ(samples, 1204);
    EXPECT_EQ(ScanSampleBits(raw), 8);
}

TEST(ScanLinesAndSamples, RecordFormWithoutEndOrCutShort) {
    // No END in the window (or a label cut short): the chain still ends each record. 48
    // is the digit '0', which would make "LINES = 80" 800.
    const std::string label = RecordLabel({" LINES = 80", std::string(48, ' ')});
    int samples = 0, lines = 0;
    // 5 is the result when no END record is found.
    EXPECT_EQ(ScanLinesAndSamples(FromText(label), samples, lines), 5u);
    EXPECT_EQ(lines, 80);
    // Cleared so that the second scan has to write 80 itself.
    lines = 0;
    // 20 bytes hold the first record (14), the length of the second (2) and only 4 of its 48
    // blanks.
    ScanLinesAndSamples(FromText(label.substr(0, 20)), samples, lines);
    EXPECT_EQ(lines, 80);
}

// Ending a value at its record must not hide a bad one: 1e9 lies wholly inside the record and is
// still refused.
TEST(ScanLinesAndSamples, RecordFormRefusesWhatItsRecordHolds) {
    const RawData raw = FromText(RecordLabel({" LINES = 1e9", "END"}));
    int width = 0, lines = 0;
    EXPECT_THROW(ScanLinesAndSamples(raw, width, lines), LabelValueError);
}

TEST(ScanLinesAndSamples, ReadsSamplesAndFindsTheEndRecord) {
    std::string label(4000, ' ');
    // The replacement is 22 characters long, like the part it replaces, so the label stays at 4000
    // bytes and the END record starts there.
    label.replace(10, 22, " LINE_SAMPLES = 1204\r\n");
    // The literal is split because a hex escape takes in every hex digit that follows, so the E of
    // END would become part of it. The explicit length of 6 keeps the NUL bytes.
    label += std::string("\x03\x00"
                         "END\x00",
                         6);
    const RawData raw = FromText(label);
    int samples = 0, lines = 0;
    EXPECT_EQ(ScanLinesAndSamples(raw, samples, lines), 4006u);
    EXPECT_EQ(samples, 1204);
    EXPECT_EQ(lines, 0);
}

// The marker fills offsets 19998 to 20003, across the end of the window, so it counts as missing
// and the result is 5.
TEST(ScanLinesAndSamples, EndMarkerOutsideTheWindowIsNotFound) {
    std::string label(19998, ' ');
    label += std::string("\x03\x00"
                         "END\x00",
                         6); // starts inside, ends outside
    const RawData raw = FromText(label);
    int samples = 0, lines = 0;
    EXPECT_EQ(ScanLinesAndSamples(raw, samples, lines), 5u);
    // Cut by the file's end: the missing bytes are not the rest of the marker.
    EXPECT_EQ(ScanLinesAndSamples(FromText(std::string("x\x03\x00"
                                                       "EN",
                                                       5)),
                                  samples, lines),
              5u);
}

TEST(ScanLinesAndSamples, NeverSeesThePreviousFilesBytes) {
    // A worker's buffer keeps a longer file's bytes past the count of a shorter one.
    RawData raw;
    // The first 7 bytes equal the second text, so a scan running past the new count would read on
    // into "= 500" and also find SAMPLE_BITS = 16.
    const std::string before = "x LINES = 500\r\n SAMPLE_BITS = 16\r\n";
    raw.assign(reinterpret_cast<const std::uint8_t*>(before.data()), before.size());
    raw.assign(reinterpret_cast<const std::uint8_t*>("x LINES"), 7);
    int samples = 0, lines = 7;
    ScanLinesAndSamples(raw, samples, lines);
    EXPECT_EQ(lines, 7);
    EXPECT_EQ(ScanSampleBits(raw), 8);
}

// The default of 8 is for an absent keyword; one that is present with an unusable value throws
// instead of falling back to it.
TEST(ScanSampleBits, DefaultsToEightOnlyWhenMissing) {
    EXPECT_EQ(ScanSampleBits(FromText("SAMPLE_BITS = 16\r\n")), 16);
    EXPECT_EQ(ScanSampleBits(FromText("nothing here")), 8);
    EXPECT_EQ(ScanSampleBits(FromText("CORE_SAMPLE_BITS = 16\r\n")), 8);
    for (const char* value : {"none", "-16", "1e9", "16 32", "8.5"}) {
        try {
            ScanSampleBits(FromText(std::string("SAMPLE_BITS = ") + value + "\r\n"));
            ADD_FAILURE() << value << " taken";
        } catch (const LabelValueError& e) {
            EXPECT_EQ(e.keyword(), "SAMPLE_BITS");
            // The error carries the whole value, "16 32" for instance, without the line end behind
            // it.
            EXPECT_EQ(e.value(), value);
        }
    }
}

// The two length bytes of each record become CR LF and the pad byte a blank, so the text keeps its
// 14 bytes and every offset stays valid.
TEST(LabelToText, RecordChainBecomesLines) {
    const std::uint8_t in[] = {5, 0, 'A', '=', '1', ' ', 'B', 0, 3, 0, 'E', 'N', 'D', 0};
    RawData raw;
    raw.assign(in, sizeof in);
    RecordLabelToText(raw, 14);
    const std::string want = "\r\nA=1 B \r\nEND ";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), 14), want);
}

// Here the lengths are not followed: the first two bytes become CR LF, the NUL at offset 5 and the
// byte after it become the next CR LF, and the NUL at offset 7 becomes a blank.
TEST(LabelToText, NulBytesBecomeLines) {
    const std::uint8_t in[] = {3, 0, 'A', 'B', 'C', 0, 2, 0, 'X', 'Y'};
    RawData raw;
    raw.assign(in, sizeof in);
    NulLabelToText(raw, 10);
    const std::string want = "\r\nABC\r\n XY";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(raw.data()), 10), want);
}

TEST(LabelToText, RecordLengthsPastTheFileChangeNothingOutside) {
    // The length bytes claim 65535 bytes of text where one is present.
    const std::uint8_t in[] = {0xff, 0xff, 'A'};
    RawData raw;
    raw.assign(in, sizeof in);
    RecordLabelToText(raw, 3); // the claimed record runs far past the data
    EXPECT_EQ(raw.count(), 3u);
    EXPECT_EQ(raw.at(2), 'A');
}

} // namespace
} // namespace halvorin

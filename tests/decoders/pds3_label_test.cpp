/*
 * Checks the PDS3 label reader, mostly through tables of short label texts with the answer each
 * must give. PdsLabel::Parse splits the text into statements, and integer(), text(), value(),
 * pointer() and dataOffset() then look keywords up. The tables run each label twice: with
 * BadValues::Nothing a malformed value reads as missing, while by default the lookup throws a
 * LabelValueError naming the keyword. The remaining tests cover real archive labels, the contents
 * of the error, single numbers and broken input.
 */
#include "errors.h"
#include "pds3_label.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// What integer() answers: a value, nothing (the keyword is missing), or a refusal.
struct Answer {
    std::optional<std::int64_t> value;
    // Separates a refusal from a missing keyword, since value is empty in both.
    bool refused = false;
    Answer(std::int64_t v) : value(v) {} // NOLINT: a table of plain numbers reads best
    Answer(std::nullopt_t) {}            // NOLINT
    // Leaves value empty on purpose: that is also the answer expected from a label parsed with
    // BadValues::Nothing, so one table entry serves both modes.
    static Answer Refused() {
        Answer a(std::nullopt);
        a.refused = true;
        return a;
    }
};
const Answer kRefused = Answer::Refused();

struct IntegerCase {
    const char* name;
    std::string label;
    const char* keyword;
    Answer want;
};

class PdsLabelIntegers : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(PdsLabelIntegers, ReadsTheValueAnArchiveReaderReads) {
    const IntegerCase& c = GetParam();
    // The recognisers' labels answer a refused value as if it were missing.
    EXPECT_EQ(PdsLabel::Parse(c.label, BadValues::Nothing).integer(c.keyword), c.want.value)
        << c.label;
    // Parsing stays outside the try block below, because a bad value must not make Parse throw;
    // the refusal comes only when the keyword is asked for.
    const PdsLabel label = PdsLabel::Parse(c.label);
    if (!c.want.refused) {
        EXPECT_EQ(label.integer(c.keyword), c.want.value) << c.label;
        return;
    }
    try {
        label.integer(c.keyword);
        ADD_FAILURE() << c.label << ": no LabelValueError";
    } catch (const LabelValueError& e) {
        // The name reported is the one asked for, not the label's spelling: the label with
        // record_bytes = -1 must report RECORD_BYTES.
        EXPECT_EQ(e.keyword(), c.keyword);
    }
}

// Size keywords such as LINES have a narrower range than others: -5 and 99999999999 are refused
// for LINES, while MISSING_CONSTANT takes -32768 and CHECKSUM takes 99999999999, up to the 64-bit
// limit. A leading zero does not mean octal, so 0800 is 800, and 2#11111111# is base 2, giving
// 255. An empty value is refused instead of borrowing the next line. The StopsAtNul text is built
// with its length, 6 + 1 + 10 = 17 bytes, because a plain literal would end at the NUL and leave
// LINES out of the input.
INSTANTIATE_TEST_SUITE_P(
    Keywords, PdsLabelIntegers,
    ::testing::Values(
        // Forms the single-blank scanners of the older readers also read.
        IntegerCase{"OneBlankEachSide", "  LINES = 800\r\n", "LINES", 800},
        IntegerCase{"ValueThenComment", "LINES = 512 /* rows */\n", "LINES", 512},
        IntegerCase{"LeadingZeros", "LINES = 0800\n", "LINES", 800},
        IntegerCase{"FirstStatementWins", "LINES = 500\nLINES = 800\n", "LINES", 500},
        IntegerCase{"NestedObject", "OBJECT = IMAGE\n  LINES = 5\nEND_OBJECT = IMAGE\n", "LINES",
                    5},
        // Forms they miss or misread.
        IntegerCase{"AlignedEquals", "LINES                        = 1     \n", "LINES", 1},
        IntegerCase{"NoBlanks", "LINES=7\n", "LINES", 7},
        IntegerCase{"Tabs", "LINES\t=\t9\n", "LINES", 9},
        IntegerCase{"LongerKeywordFirst", "FILE_LINES = 7\nLINES = 3\n", "LINES", 3},
        IntegerCase{"OnlyALongerKeyword", "FILE_LINES = 7\n", "LINES", std::nullopt},
        IntegerCase{"CommentWithDigits", "LINES = 1056 /* 2 halves */\n", "LINES", 1056},
        IntegerCase{"LowerCaseKeyword", "lines = 12\n", "LINES", 12},
        IntegerCase{"ExactSpellingWins", "lines = 12\nLINES = 13\n", "LINES", 13},
        IntegerCase{"WithUnit", "^IMAGE = 1155 <BYTES>\n", "^IMAGE", 1155},
        IntegerCase{"QuotedNumber", "OFFSET_MODE_ID = \"5\"\n", "OFFSET_MODE_ID", 5},
        IntegerCase{"BinaryRadix", "SAMPLE_BIT_MASK = 2#11111111#\n", "SAMPLE_BIT_MASK", 255},
        IntegerCase{"HexRadix", "CHECKSUM = 16#FFD22890#\n", "CHECKSUM", 0xFFD22890},
        IntegerCase{"Plus", "LINES = +800\n", "LINES", 800},
        IntegerCase{"BlanksInsideQuotes", "LINES = \" 800 \"\n", "LINES", 800},
        IntegerCase{"UnitOnASize", "LINES = 800 <PIXELS>\n", "LINES", 800},
        IntegerCase{"Zero", "LINES = 0\n", "LINES", 0}, // the decoders' own checks refuse it
        IntegerCase{"LargestSize", "LINES = 2147483647\n", "LINES", 2147483647},
        IntegerCase{"NegativeOtherThanASize", "MISSING_CONSTANT = -32768\n", "MISSING_CONSTANT",
                    -32768},
        IntegerCase{"LargeOtherThanASize", "CHECKSUM = 99999999999\n", "CHECKSUM", 99999999999},
        IntegerCase{"Missing", "LINE_SAMPLES = 4\n", "LINES", std::nullopt},
        // Values no keyword takes, or no size.
        IntegerCase{"Real", "SAMPLE_BITS = 8.5\n", "SAMPLE_BITS", kRefused},
        IntegerCase{"RealOtherThanASize", "OFFSET = 1.5\n", "OFFSET", kRefused},
        IntegerCase{"Negative", "LINES = -5\n", "LINES", kRefused},
        IntegerCase{"NegativeRecordBytes", "record_bytes = -1\n", "RECORD_BYTES", kRefused},
        IntegerCase{"Exponent", "LINES = 1e9\n", "LINES", kRefused},
        IntegerCase{"RealExponent", "LINES = 1.0E3\n", "LINES", kRefused},
        IntegerCase{"CHexadecimal", "LINES = 0x10\n", "LINES", kRefused},
        IntegerCase{"LettersBehind", "LINES = 12abc\n", "LINES", kRefused},
        IntegerCase{"NotANumber", "LINES = N/A\n", "LINES", kRefused},
        IntegerCase{"DigitsApart", "LINES = 5 12\n", "LINES", kRefused},
        IntegerCase{"TwoUnits", "LINES = 5 <A> <B>\n", "LINES", kRefused},
        IntegerCase{"NoValue", "LINES =\nLINE_SAMPLES = 4\n", "LINES", kRefused},
        IntegerCase{"SizeBeyondInt", "LINES = 99999999999\n", "LINES", kRefused},
        IntegerCase{"BeyondSixtyFourBits", "CHECKSUM = 99999999999999999999\n", "CHECKSUM",
                    kRefused},
        IntegerCase{"AfterEnd", "A = 1\nEND\nLINES = 4\n", "LINES", std::nullopt},
        IntegerCase{"EndObjectIsNotEnd", "END_OBJECT = X\nLINES = 4\nEND\n", "LINES", 4},
        IntegerCase{"AfterMultiLineString",
                    "NAME = \"MERCURY SURFACE, SPACE ENVIRONMENT,\n  GEOCHEMISTRY\"\nLINES = 6\n",
                    "LINES", 6},
        IntegerCase{"EqualsInsideAString", "NOTE = \"LINES = 9\"\nLINES = 2\n", "LINES", 2},
        IntegerCase{"AfterMultiLineList", "V = (1,\n 2,\n LINES = 3)\nLINES = 4\n", "LINES", 4},
        IntegerCase{"CommentedOut", "/* LINES = 9 */\nLINES = 8\n", "LINES", 8},
        IntegerCase{"CarriageReturnsOnly", "A = 1\rLINES = 21\rEND\r", "LINES", 21},
        IntegerCase{"NoLineEndAtTheEnd", "LINES = 33", "LINES", 33},
        IntegerCase{"StopsAtNul", std::string("A = 1\n\0LINES = 4\n", 17), "LINES", std::nullopt}),
    [](const ::testing::TestParamInfo<IntegerCase>& c) { return std::string(c.param.name); });

TEST(PdsLabel, TextDropsQuotesAndEndMarksTheLength) {
    const std::string text = "SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\nNAME = \"A B\"\r\nEND\r\nxyz";
    const PdsLabel label = PdsLabel::Parse(text);
    EXPECT_EQ(label.text("SAMPLE_TYPE"), "MSB_UNSIGNED_INTEGER");
    EXPECT_EQ(label.text("NAME"), "A B");
    EXPECT_EQ(label.text("MISSING"), std::nullopt);
    EXPECT_TRUE(label.hasEnd());
    // The label's length runs through the line end after END, so only the three bytes xyz are
    // outside it.
    EXPECT_EQ(label.length(), text.size() - 3);

    const PdsLabel open = PdsLabel::Parse("A = 1\nB = 2\n");
    EXPECT_FALSE(open.hasEnd());
    // Without END the whole text counts as label: two statements of 6 bytes each.
    EXPECT_EQ(open.length(), 12u);
}

// One label and where its ^IMAGE pointer leads. An empty offset with no refused keyword means that
// the label simply gives no usable start.
struct PointerCase {
    const char* name;
    std::string label;
    std::optional<std::uint64_t> offset; // of ^IMAGE's data
    std::string file;
    const char* refusedKeyword = nullptr; // the keyword named when the label is refused
};

class PdsLabelPointers : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PdsLabelPointers, GiveTheImageStart) {
    const PointerCase& c = GetParam();
    // In this mode refused pointers and refused record sizes alike come back as no offset, which
    // is why the refused cases list std::nullopt.
    EXPECT_EQ(PdsLabel::Parse(c.label, BadValues::Nothing).dataOffset("IMAGE"), c.offset)
        << c.label;
    const PdsLabel label = PdsLabel::Parse(c.label);
    if (c.refusedKeyword) {
        try {
            label.dataOffset("IMAGE");
            ADD_FAILURE() << c.label << ": no LabelValueError";
        } catch (const LabelValueError& e) {
            // Tells which value was at fault: a bad RECORD_BYTES is reported under its own name
            // even though the lookup was for the image pointer.
            EXPECT_EQ(e.keyword(), c.refusedKeyword);
        }
        return;
    }
    EXPECT_EQ(label.dataOffset("IMAGE"), c.offset) << c.label;
    // The file name is compared only where an offset is expected, so pointer() is not dereferenced
    // for labels that have no ^IMAGE.
    if (c.offset) {
        EXPECT_EQ(label.pointer("IMAGE")->file, c.file);
    }
}

// Records and bytes both count from 1: record 27 of 256 bytes starts at 26 * 256 = 6656, and byte
// 1155 is offset 1154. RECORD_BYTES matters only when it is needed, so record 1 works without it
// and a zero size is harmless beside a <BYTES> pointer. In RecordBytesBeyondInt an unchecked
// product, 4294967298 * 4294967296, would wrap in 64 bits to 8589934592 and look like a real
// offset. Overflow has a valid record size, so the refusal names ^IMAGE.
INSTANTIATE_TEST_SUITE_P(
    Forms, PdsLabelPointers,
    ::testing::Values(
        PointerCase{"Record", "RECORD_BYTES = 1024\n^IMAGE = 3\n", 2048, ""},
        PointerCase{"RecordBytesAfterPointer", "^IMAGE = 27\nRECORD_BYTES = 256\n", 6656, ""},
        PointerCase{"Bytes", "RECORD_BYTES = 640\n^IMAGE = 1155 <BYTES>\n", 1154, ""},
        PointerCase{"BytesLowerCaseUnit", "^IMAGE = 5 <bytes>\n", 4, ""},
        PointerCase{"FirstRecordNeedsNoRecordSize", "^IMAGE = 1\n", 0, ""},
        PointerCase{"RecordWithoutRecordSize", "^IMAGE = 3\n", std::nullopt, ""},
        PointerCase{"ZeroRecordSize", "RECORD_BYTES = 0\n^IMAGE = 3\n", std::nullopt, "",
                    "RECORD_BYTES"},
        PointerCase{"ZeroRecordSizeUnused", "RECORD_BYTES = 0\n^IMAGE = 3 <BYTES>\n", 2, ""},
        PointerCase{"NegativeRecordSize", "RECORD_BYTES = -8\n^IMAGE = 3\n", std::nullopt, "",
                    "RECORD_BYTES"},
        PointerCase{"RecordZero", "RECORD_BYTES = 10\n^IMAGE = 0\n", std::nullopt, "", "^IMAGE"},
        PointerCase{"RecordNegative", "RECORD_BYTES = 10\n^IMAGE = -5\n", std::nullopt, "",
                    "^IMAGE"},
        PointerCase{"RecordReal", "RECORD_BYTES = 10\n^IMAGE = 2.5\n", std::nullopt, "", "^IMAGE"},
        PointerCase{"RecordExponent", "RECORD_BYTES = 10\n^IMAGE = 1e9\n", std::nullopt, "",
                    "^IMAGE"},
        PointerCase{"OtherUnit", "^IMAGE = 3 <RECORDS>\n", std::nullopt, "", "^IMAGE"},
        PointerCase{"EmptyFileName", "^IMAGE = (\"\", 3)\n", std::nullopt, "", "^IMAGE"},
        PointerCase{"FileAndBadRecord", "^IMAGE = (\"A.IMG\", 3x)\n", std::nullopt, "", "^IMAGE"},
        PointerCase{"NoPointer", "RECORD_BYTES = 1e9\n", std::nullopt, ""},
        PointerCase{"FileOnly", "^IMAGE = \"A.IMG\"\n", 0, "A.IMG"},
        PointerCase{"FileAndRecord", "RECORD_BYTES = 100\n^IMAGE = (\"A.IMG\", 4)\n", 300, "A.IMG"},
        PointerCase{"FileAndBytes", "^IMAGE = (\"A.IMG\", 513 <BYTES>)\n", 512, "A.IMG"},
        PointerCase{"HistogramIsNotImage", "^IMAGE_HISTOGRAM = 2\n", std::nullopt, ""},
        PointerCase{"RecordBytesBeyondInt", "RECORD_BYTES = 4294967296\n^IMAGE = 4294967299\n",
                    std::nullopt, "", "RECORD_BYTES"},
        PointerCase{"Overflow", "RECORD_BYTES = 2147483647\n^IMAGE = 9223372036854775807\n",
                    std::nullopt, "", "^IMAGE"}),
    [](const ::testing::TestParamInfo<PointerCase>& c) { return std::string(c.param.name); });

// Real archive labels (skipped where the samples are absent).
struct SampleCase {
    // Relative to the samples directory; several entries may share a file, which is then read and
    // parsed again for each.
    const char* file;
    const char* keyword;
    std::int64_t want;
};

TEST(PdsLabel, RealArchiveLabels) {
    const fs::path samples = halvorin::test::SamplesDir();
    // The mgs folder alone decides whether the test runs; the messenger files are then expected
    // too.
    if (!fs::exists(samples / "mgs")) GTEST_SKIP() << "no samples";
    const SampleCase cases[] = {
        {"mgs/FHA01118.IMG", "LINES", 3200},
        {"mgs/FHA01118.IMG", "LINE_SAMPLES", 1024},
        {"mgs/FHA01118.IMG", "RECORD_BYTES", 1024},
        {"mgs/mc02_truncated.img", "LINES", 1},
        {"mgs/mc02_truncated.img", "LINE_SAMPLES", 3840},
        {"mgs/mc02_truncated.img", "SAMPLE_BIT_MASK", 255},
        {"mgs/ab102401_cropped.img", "LINES", 5},
        {"mgs/ab102401_cropped.img", "LINE_SAMPLES", 640},
        {"messenger/EN0001426030M_truncated.IMG", "LINES", 1},
        {"messenger/EN0001426030M_truncated.IMG", "LINE_SAMPLES", 128},
        {"messenger/EN0001426030M_truncated.IMG", "SAMPLE_BITS", 16},
        {"messenger/EN0001426030M_truncated.IMG", "MESS:EXPOSURE", 989},
    };
    for (const SampleCase& c : cases) {
        const auto bytes = test::ReadBytes(samples / c.file);
        // Takes the whole file, label and image bytes together, so the parser has to stop at END
        // by itself; hasEnd() confirms that it found it.
        const PdsLabel label = PdsLabel::Parse(bytes.data(), bytes.size());
        EXPECT_TRUE(label.hasEnd()) << c.file;
        EXPECT_EQ(label.integer(c.keyword), c.want) << c.file << " " << c.keyword;
    }
    const auto messenger = test::ReadBytes(samples / "messenger/EN0001426030M_truncated.IMG");
    const PdsLabel m = PdsLabel::Parse(messenger.data(), messenger.size());
    EXPECT_EQ(m.text("SAMPLE_TYPE"), "MSB_UNSIGNED_INTEGER");
    EXPECT_EQ(m.dataOffset("IMAGE"), 6656u);
    const auto mgs = test::ReadBytes(samples / "mgs/FHA01118.IMG");
    // The offset equals two of the 1024-byte records that this file's label declares.
    EXPECT_EQ(PdsLabel::Parse(mgs.data(), mgs.size()).dataOffset("IMAGE"), 2048u);
    const auto ab = test::ReadBytes(samples / "mgs/ab102401_cropped.img");
    EXPECT_EQ(PdsLabel::Parse(ab.data(), ab.size()).dataOffset("IMAGE"), 1154u);
}

TEST(PdsLabel, RefusalNamesKeywordAndValue) {
    try {
        PdsLabel::Parse("OBJECT = IMAGE\n  LINES = 1e9 /* edited */\nEND\n").integer("LINES");
        FAIL() << "no error";
    } catch (const LabelValueError& e) {
        EXPECT_EQ(e.keyword(), "LINES");
        // The value is reported as written in the label, without the comment behind it.
        EXPECT_EQ(e.value(), "1e9");
    }
}

// ParsePdsNumber applies the number rules to a single item outside any label. Surrounding blanks
// are dropped, the unit comes back without its angle brackets, and a malformed number gives an
// empty result instead of an exception.
TEST(PdsLabel, NumberListItemsByTheSameRule) {
    EXPECT_EQ(ParsePdsNumber(" 1155 <BYTES> ")->value, 1155);
    EXPECT_EQ(ParsePdsNumber(" 1155 <BYTES> ")->unit, "BYTES");
    EXPECT_FALSE(ParsePdsNumber("8.5"));
    EXPECT_FALSE(ParsePdsNumber("1e9"));
}

TEST(PdsLabel, HostileInputEndsCleanly) {
    // An unclosed string or list swallows what follows but never reads past the data.
    EXPECT_EQ(PdsLabel::Parse("A = \"open\nLINES = 4\n").integer("LINES"), std::nullopt);
    // The open parenthesis makes the LINES line part of A's list, so the keyword is missing, not
    // refused.
    EXPECT_EQ(PdsLabel::Parse("A = (1,\nLINES = 4\n").integer("LINES"), std::nullopt);
    EXPECT_TRUE(PdsLabel::Parse("").empty());
    // None of these lines has a keyword before its equals sign, so no statement may be stored.
    EXPECT_TRUE(PdsLabel::Parse("= 5\n   =\n====\n").empty());
    // One hundred bytes over the limit, with no END to stop at: the reported length must be the
    // limit, not the input size.
    const std::string big(PdsLabel::kMaxLabelBytes + 100, 'x');
    EXPECT_EQ(PdsLabel::Parse(big).length(), PdsLabel::kMaxLabelBytes);
    // A byte array has no terminating NUL, so only the size passed in marks the end. The data
    // stops right after a comment opens, and A must still be present with an empty value.
    const std::uint8_t tail[] = {'A', ' ', '=', ' ', '/', '*'};
    EXPECT_EQ(PdsLabel::Parse(tail, sizeof tail).value("A"), "");
}

} // namespace
} // namespace halvorin

/*
 * Checks the functions that read single values from a VICAR label, and those that turn the label
 * into text and store it beside the image. Most tests are tables: a label text, the window in
 * which the keyword may stand, and the value wanted. Numbers are read in two ways over the same
 * cases, one throwing and one answering -1, so the two cannot drift apart. The file tests use
 * temporary folders and expect an IoError where a label file cannot be placed, with whatever stood
 * there left as it was.
 */
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "vicar_label.h"

#include <gtest/gtest.h>
#include <optional>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

// Named after the case: "param" shadows nothing in the suite macro.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    // The name becomes part of the test's name, so a case may use only letters, digits and
    // underscores, and no two cases of a suite may share one.
    return param.param.name;
}

RawData Raw(std::string_view text) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return raw;
}

constexpr std::optional<int> kRefused = std::nullopt;

// The keyword is given with its equals sign. A keyword that is not found wants 0, which is
// different from a value that is found but refused.
struct NumberCase {
    const char* name;
    std::string label;
    const char* keyword;
    std::size_t window;
    std::optional<int> want; // nothing: refused
};

// Two cases depend on exact sizes. In "LBLSIZE=18  NL=80012" the label ends after 18 bytes, just
// behind "NL=800", so the 12 belongs to the image and the answer is 800. In PaddingThenImageBytes,
// NS=800 ends at 18 and eight blanks fill the label up to 26, so the @ signs behind are not stray
// words.
class VicarNumber : public ::testing::TestWithParam<NumberCase> {};

TEST_P(VicarNumber, ReadsTheWholeValueBehindTheKeyword) {
    const NumberCase& c = GetParam();
    const RawData raw = Raw(c.label);
    // The recognisers' read answers -1 where the decoders' throws.
    EXPECT_EQ(PeekVicarNumber(raw, c.keyword, c.window), c.want.value_or(-1));
    if (c.want) {
        EXPECT_EQ(ScanVicarNumber(raw, c.keyword, c.window), *c.want);
        return;
    }
    // EXPECT_THROW would not let the test look into the error, so it is caught by hand.
    // ADD_FAILURE marks the case as failed if the call returns instead.
    try {
        ScanVicarNumber(raw, c.keyword, c.window);
        ADD_FAILURE() << "no LabelValueError";
    } catch (const LabelValueError& e) {
        // The error names the keyword without the equals sign that the caller passed.
        EXPECT_EQ(e.keyword() + "=", c.keyword);
    }
}

// "NL=12" stands at 0..4 in most cases, so a window of 3 holds the keyword exactly.
INSTANTIATE_TEST_SUITE_P(
    Labels, VicarNumber,
    ::testing::Values(
        NumberCase{"Plain", "LBLSIZE=2000  FORMAT='BYTE'", "LBLSIZE=", 6000, 2000},
        NumberCase{"Missing", "LBLSIZE=2000  FORMAT='BYTE'", "NL=", 6000, 0},
        NumberCase{"WindowZero", "NL=12", "NL=", 0, 0},
        NumberCase{"KeywordEndsAtWindowEdge", "NL=12", "NL=", 3, 12},
        NumberCase{"KeywordAcrossWindowEdge", "NL=12", "NL=", 2, 0},
        NumberCase{"DigitsRunPastWindow", "  NL=123456", "NL=", 5, 123456},
        NumberCase{"WindowBeyondFileEnd", "NL=7", "NL=", 20000, 7},
        NumberCase{"DigitsUpToFileEnd", "NL=4096", "NL=", 4, 4096},
        NumberCase{"EndsAtNul", std::string("NL=800\0\0\0", 9), "NL=", 6000, 800},
        NumberCase{"EndsAtBinaryBytes", "NL=800  \x01\x81Z=", "NL=", 6000, 800},
        NumberCase{"Plus", "NS=+800  NB=1", "NS=", 6000, 800},
        NumberCase{"BlanksAround", "NS=  1024   NB=1", "NS=", 6000, 1024},
        NumberCase{"Zero", "NS=0  NB=1", "NS=", 6000, 0},
        NumberCase{"LeadingZeros", "NS=0800", "NS=", 6000, 800},
        NumberCase{"ManyLeadingZeros", "NS=000000000000000000042", "NS=", 6000, 42},
        NumberCase{"Largest32BitNumber", "NS=2147483647", "NS=", 6000, 2147483647},
        NumberCase{"Negative", "NS=-5  NB=1", "NS=", 6000, kRefused},
        NumberCase{"Exponent", "NL=1e9  NS=5", "NL=", 6000, kRefused},
        NumberCase{"Real", "NL=800.0  NS=5", "NL=", 6000, kRefused},
        NumberCase{"CHexadecimal", "NS=0x10", "NS=", 6000, kRefused},
        NumberCase{"LettersBehind", "NS=12abc  NB=1", "NS=", 6000, kRefused},
        NumberCase{"TwoNumbers", "LBLSIZE=40  NS=1 2  NB=1", "NS=", 6000, kRefused},
        NumberCase{"StrayWordBehind", "LBLSIZE=40  NS=800 x", "NS=", 6000, kRefused},
        // Without a label size the image bytes behind the label cannot be told from a
        // stray word: the blank ends the value, as it ends every VICAR item.
        NumberCase{"StrayWordWithoutALabelSize", "NS=800 x", "NS=", 6000, 800},
        // The label's padding, then image bytes that read as text.
        NumberCase{"PaddingThenImageBytes", "LBLSIZE=26  NS=800        @@ @", "NS=", 6000, 800},
        NumberCase{"ValueEndsWithTheLabel", "LBLSIZE=18  NL=80012", "NL=", 6000, 800},
        NumberCase{"Quoted", "NS='800'  NB=1", "NS=", 6000, kRefused},
        NumberCase{"NotANumber", "NS='x'", "NS=", 6000, kRefused},
        NumberCase{"Unit", "LBLSIZE=40  NS=800 <BYTES>", "NS=", 6000, kRefused},
        NumberCase{"EmptyBeforeTheNextItem", "NL=  NS=5", "NL=", 6000, kRefused},
        NumberCase{"EmptyAtTheFilesEnd", "NL=", "NL=", 6000, kRefused},
        NumberCase{"Beyond32BitsSigned", "NS=2147483648", "NS=", 6000, kRefused},
        NumberCase{"Beyond32BitsUnsigned", "NS=4294967297", "NS=", 6000, kRefused},
        NumberCase{"Beyond64Bits", "NS=123456789012345678901234567890", "NS=", 6000, kRefused},
        NumberCase{"FirstOccurrenceWins", "NL=5  NL=7", "NL=", 6000, 5},
        NumberCase{"InsideALongerKeyword", "BNS=3  NS=9", "NS=", 6000, 9},
        NumberCase{"OnlyInsideALongerKeyword", "XNL=3  NS=9", "NL=", 6000, 0},
        NumberCase{"InsideAQuotedValue", "LAB01='VO75  NL=5'  NL=7", "NL=", 6000, 7},
        NumberCase{"BehindADoubledQuote", "LAB01='IT''S  NL=5'  NL=7", "NL=", 6000, 7},
        NumberCase{"OneBlankBeforeIt", "NLB=0 NL=1056  TASK='X'", "NL=", 6000, 1056},
        NumberCase{"CaseMatters", "ns=3  NS=9", "NS=", 6000, 9},
        NumberCase{"BlanksBeforeEquals", "NL =5  NS=3", "NL=", 6000, 5},
        NumberCase{"BehindAStrayWord", "LBLSIZE=40  X NL=6", "NL=", 6000, 6},
        NumberCase{"ListIsNoNumber", "NL=(1, 2)  NS=3", "NL=", 6000, kRefused},
        NumberCase{"EmptyFile", "", "NL=", 6000, 0}),
    CaseName<NumberCase>);

TEST(VicarNumber, ReadsNoFurtherThanTheFile) {
    // Bytes a buffer keeps past the file's end are not part of it.
    RawData raw = Raw("NL=1234567");
    // The shorter text is the start of the longer one. A reader that trusted leftover bytes
    // instead of the size would answer 1234567 and not 12.
    const std::string shorter = "NL=12";
    raw.assign(reinterpret_cast<const std::uint8_t*>(shorter.data()), shorter.size());
    EXPECT_EQ(ScanVicarNumber(raw, "NL=", 6000), 12);
}

TEST(VicarNumber, RefusalNamesKeywordAndValue) {
    try {
        ScanVicarNumber(Raw("LBLSIZE=100  NL=1e9  NS=4"), "NL=", 100);
        FAIL() << "no error";
    } catch (const LabelValueError& e) {
        EXPECT_EQ(e.keyword(), "NL");
        // The refused value is reported whole, up to the blank, and not just the 1 that could be
        // read as a digit.
        EXPECT_EQ(e.value(), "1e9");
    }
}

// The wanted word keeps its quotes. An empty string stands both for a missing keyword and for an
// empty value.
struct WordCase {
    const char* name;
    std::string label;
    std::size_t window;
    std::string want;
};

class VicarWord : public ::testing::TestWithParam<WordCase> {};

TEST_P(VicarWord, ReadsUpToTheNextBlank) {
    const WordCase& c = GetParam();
    EXPECT_EQ(ScanVicarWord(Raw(c.label), "FORMAT=", c.window), c.want);
}

// "FORMAT=" is seven bytes long, so a window of 7 finds it and one of 6 does not. Blanks, line
// ends and NULs inside quotes belong to the word, while outside quotes a NUL ends it. A quote left
// open runs to the file's end, and a word without any end is cut at kMaxVicarWord. Texts with a
// NUL in them need the explicit length, or the string would stop there.
INSTANTIATE_TEST_SUITE_P(
    Labels, VicarWord,
    ::testing::Values(WordCase{"Half", "LBLSIZE=2000  FORMAT='HALF'  TYPE='IMAGE'", 2000, "'HALF'"},
                      WordCase{"Missing", "LBLSIZE=2000  TYPE='IMAGE'", 2000, ""},
                      WordCase{"KeywordEndsAtWindowEdge", "FORMAT='BYTE'  ", 7, "'BYTE'"},
                      WordCase{"KeywordAcrossWindowEdge", "FORMAT='BYTE'  ", 6, ""},
                      WordCase{"EmptyValue", "FORMAT=  TYPE='IMAGE'", 2000, ""},
                      WordCase{"LineEndsAndNulsDoNotEnd", std::string("FORMAT='B\r\nY\0E' X", 18),
                               2000, std::string("'B\r\nY\0E'", 8)},
                      WordCase{"UpToFileEnd", "FORMAT='BYTE'", 2000, "'BYTE'"},
                      WordCase{"NeverABlank", "FORMAT=" + std::string(5000, 'x'), 2000,
                               std::string(kMaxVicarWord, 'x')},
                      WordCase{"QuotedWithBlanks", "FORMAT='A  B'  X=1", 2000, "'A  B'"},
                      WordCase{"DoubledQuote", "FORMAT='IT''S'  X=1", 2000, "'IT''S'"},
                      WordCase{"QuoteNeverClosed", "FORMAT='AB  X=1", 2000, "'AB  X=1"},
                      WordCase{"UnquotedEndsAtNul", std::string("FORMAT=BYTE\0\0", 13), 2000,
                               "BYTE"},
                      WordCase{"InsideALongerKeyword", "XFORMAT='A'  FORMAT='B'", 2000, "'B'"},
                      WordCase{"InsideAQuotedValue", "LAB='X FORMAT=A'  FORMAT='B'", 2000, "'B'"},
                      WordCase{"BlankBehindEquals", "FORMAT= 'HALF'  X=1", 2000, "'HALF'"},
                      WordCase{"ListWithBlanks", "FORMAT=(1, 'a b')  X=1", 2000, "(1, 'a b')"}),
    CaseName<WordCase>);

TEST(VicarByteOrder, LowMeansLeastSignificantFirst) {
    EXPECT_TRUE(VicarLittleEndian(Raw("HOST='VMS'  INTFMT='LOW'  REALFMT='VAX'"), 2000));
    EXPECT_FALSE(VicarLittleEndian(Raw("HOST='SUN'  INTFMT='HIGH'  REALFMT='IEEE'"), 2000));
    // Without INTFMT the answer is false, the same as for HIGH.
    EXPECT_FALSE(VicarLittleEndian(Raw("HOST='SUN'  REALFMT='IEEE'"), 2000));
    // The label window bounds where the keyword may stand.
    EXPECT_FALSE(VicarLittleEndian(Raw("HOST='VMS'  INTFMT='LOW'"), 12));
}

struct TextCase {
    const char* name;
    std::string bytes;
    std::string want;
};

class VicarText : public ::testing::TestWithParam<TextCase> {};

TEST_P(VicarText, PutsEachItemOnALine) {
    const TextCase& c = GetParam();
    EXPECT_EQ(VicarLabelText(Raw(c.bytes)), c.want);
}

// A line break replaces the two blanks right before a KEYWORD= and nothing else: of three blanks
// the first stays, and "B=2  xyz" is not split because no equals sign follows. Quotes are not
// looked at, so 'x  y=z' is broken in two here, although the value readers treat quoted text as
// one value. The text ends at the first unprintable byte, which may lie beyond the label when
// image bytes happen to be printable.
INSTANTIATE_TEST_SUITE_P(
    Labels, VicarText,
    ::testing::Values(
        TextCase{"ThreeItems", "LBLSIZE=2000  FORMAT='BYTE'  TYPE='IMAGE'",
                 "LBLSIZE=2000\r\nFORMAT='BYTE'\r\nTYPE='IMAGE'"},
        TextCase{"FillBlanksStay", std::string("A=1  B=2      \0\1\2", 17), "A=1\r\nB=2      "},
        TextCase{"BlanksInsideQuotedValueStay", "A='x  y'  B=2", "A='x  y'\r\nB=2"},
        TextCase{"EqualsInsideQuotedValueSplitsIt", "A='x  y=z'  B=2", "A='x\r\ny=z'\r\nB=2"},
        TextCase{"ThreeBlanksKeepTheFirst", "A=1   B=2", "A=1 \r\nB=2"},
        TextCase{"EndsAtFirstUnprintableByte", "A=1  B=2\x01  C=3", "A=1\r\nB=2"},
        TextCase{"RunsOnIntoPrintableImageBytes", std::string("A=1  B=2  xyz\0", 14),
                 "A=1\r\nB=2  xyz"},
        TextCase{"FirstByteUnprintable", std::string("\0A=1  B=2", 9), ""},
        TextCase{"HighBytesAreUnprintable", "A=1  B=\xe9t\xe9", "A=1\r\nB="},
        TextCase{"EmptyFile", "", ""}),
    CaseName<TextCase>);

// Reading as bytes lets the tests compare the \r\n line ends exactly.
std::string ReadText(const fs::path& path) {
    const auto bytes = test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// The same text a second time is accepted, so an image can be decoded again. Other text under the
// same name throws and leaves the first file in place.
TEST(VicarLabelFile, WrittenOnceAndFoundAsOursAgain) {
    test::TempDir dir;
    const fs::path input = dir / "c1234567CLEANED.img";
    WriteVicarLabelText(Raw("A=1  B=2"), input);
    EXPECT_EQ(ReadText(dir / "c1234567CLEANED.lbl"), "A=1\r\nB=2");
    EXPECT_NO_THROW(WriteVicarLabelText(Raw("A=1  B=2"), input));
    EXPECT_THROW(WriteVicarLabelText(Raw("C=3"), input), IoError);
    EXPECT_EQ(ReadText(dir / "c1234567CLEANED.lbl"), "A=1\r\nB=2");
}

// An archive's own label under the name, in any spelling, is never replaced.
TEST(VicarLabelFile, KeepsAFileNotOursInAnySpelling) {
    test::TempDir dir;
    test::WriteText(dir / "C1234567CLEANED.LBL", "old");
    try {
        WriteVicarLabelText(Raw("A=1"), dir / "C1234567CLEANED.IMG");
        FAIL() << "no error";
    } catch (const IoError& e) {
        // The error names the file that is in the way, in its own spelling, and not the .lbl name
        // that was to be written.
        EXPECT_EQ(e.path(), dir / "C1234567CLEANED.LBL");
    }
    EXPECT_EQ(ReadText(dir / "C1234567CLEANED.LBL"), "old");
    EXPECT_FALSE(fs::exists(dir / "C1234567CLEANED.lbl"));
    // One entry in the folder means that the refused write left no other file behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(VicarLabelFile, UnwritableSideFileNamesItsPath) {
    test::TempDir dir;
    // This fails by another route than differing contents: the name is taken by something that is
    // not a file at all.
    fs::create_directory(dir / "c1CLEANED.lbl"); // a folder where the side file goes
    try {
        WriteVicarLabelText(Raw("A=1"), dir / "c1CLEANED.img");
        FAIL() << "no error";
    } catch (const IoError& e) {
        EXPECT_EQ(e.path().filename(), "c1CLEANED.lbl");
    }
    EXPECT_TRUE(fs::is_directory(dir / "c1CLEANED.lbl"));
}

} // namespace
} // namespace halvorin

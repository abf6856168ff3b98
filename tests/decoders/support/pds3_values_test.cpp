/*
 * Checks how single label values are read, mostly without a label around them: reals with units,
 * the splitting of lists, and pointers to data. Each kind has a table of texts with the result
 * wanted, where an empty optional means the text is refused. The last test reads the same kinds of
 * value through a parsed label, where a bad value either throws or counts as absent, depending on
 * the mode given to Parse.
 */
#include "errors.h"
#include "pds3_label.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

// Serves any case type with a name member. GoogleTest needs these names unique within a table and
// made of letters, digits and underscores.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& param) {
    return param.param.name;
}

struct RealCase {
    const char* name;
    const char* value;
    std::optional<double> want;
    // A number without a unit has an empty one, so most cases can leave this out.
    const char* unit = "";
};

class PdsReals : public ::testing::TestWithParam<RealCase> {};

TEST_P(PdsReals, ReadWholeValues) {
    const RealCase& c = GetParam();
    const auto real = ParsePdsReal(c.value);
    // Whether there is a value is settled first, so both optionals are known to be filled when
    // they are read below.
    ASSERT_EQ(real.has_value(), c.want.has_value()) << c.value;
    if (!real) return;
    EXPECT_DOUBLE_EQ(real->value, *c.want);
    EXPECT_EQ(real->unit, c.unit);
}

// The whole text must be a number in label syntax. A good start is not enough ("1.5.2", "1.5E"),
// and forms that C's strtod takes, "inf" and "0x10", are refused. A radix form gives its base
// first: 16#FF# is 15 * 16 + 15 = 255. A number too large for a double is refused and does not
// become infinity.
INSTANTIATE_TEST_SUITE_P(
    Values, PdsReals,
    ::testing::Values(
        RealCase{"Plain", "0.5", 0.5}, RealCase{"NoWholePart", ".25", 0.25},
        RealCase{"NoFraction", "2.", 2.0}, RealCase{"Exponent", "-1.0E32", -1.0e32},
        RealCase{"LowerExponent", "2.5e-3", 2.5e-3}, RealCase{"Plus", "+3.5", 3.5},
        RealCase{"Whole", "42", 42.0}, RealCase{"Radix", "16#FF#", 255.0},
        RealCase{"Unit", "213.1 <K>", 213.1, "K"}, RealCase{"Quoted", "\"0.75\"", 0.75},
        RealCase{"NotApplicable", "N/A", std::nullopt},
        RealCase{"TwoPoints", "1.5.2", std::nullopt}, RealCase{"PointOnly", ".", std::nullopt},
        RealCase{"ExponentWithoutDigits", "1.5E", std::nullopt},
        RealCase{"Infinity", "inf", std::nullopt}, RealCase{"CHexadecimal", "0x10", std::nullopt},
        RealCase{"BeyondDouble", "1E999", std::nullopt},
        RealCase{"TwoUnits", "1.5 <A> <B>", std::nullopt}, RealCase{"Empty", "", std::nullopt}),
    CaseName<RealCase>);

struct ListCase {
    const char* name;
    const char* value;
    std::vector<std::string> want;
};

class PdsLists : public ::testing::TestWithParam<ListCase> {};

TEST_P(PdsLists, SplitAtTheirOwnCommas) {
    const ListCase& c = GetParam();
    const auto items = PdsListItems(c.value);
    // Copied into strings so that the two lists can be compared as a whole.
    EXPECT_EQ(std::vector<std::string>(items.begin(), items.end()), c.want) << c.value;
}

// Commas inside quotes or inner brackets do not split, and items keep their quotes and units. A
// unit after the closing bracket belongs to the whole list and is dropped. A value without
// brackets is a list of one, and so is "(1, 2", whose bracket never closes.
INSTANTIATE_TEST_SUITE_P(
    Values, PdsLists,
    ::testing::Values(ListCase{"Sequence", "(1, 2,3)", {"1", "2", "3"}},
                      ListCase{"Set", "{RED, GREEN}", {"RED", "GREEN"}},
                      ListCase{"Empty", "( )", {}}, ListCase{"Single", "FULL", {"FULL"}},
                      ListCase{"QuotedComma", "(\"A, B\", 'C,D', E)", {"\"A, B\"", "'C,D'", "E"}},
                      ListCase{"Nested", "((1,2),(3,4))", {"(1,2)", "(3,4)"}},
                      ListCase{"Units", "(1 <BYTES>, 2.5 <K>)", {"1 <BYTES>", "2.5 <K>"}},
                      ListCase{"UnitOfTheWholeList", "(414.0, 749.0) <nm>", {"414.0", "749.0"}},
                      ListCase{"UnitAlone", "5 <nm>", {"5 <nm>"}},
                      ListCase{"Unbalanced", "(1, 2", {"(1, 2"}}),
    CaseName<ListCase>);

struct PointerCase {
    const char* name;
    const char* value;
    std::optional<PdsPointer> want;
};

class PdsPointers : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PdsPointers, ReadEveryForm) {
    const PointerCase& c = GetParam();
    const auto p = ParsePdsPointer(c.value);
    ASSERT_EQ(p.has_value(), c.want.has_value()) << c.value;
    if (!p) return;
    EXPECT_EQ(p->file, c.want->file);
    EXPECT_EQ(p->location, c.want->location);
    EXPECT_EQ(p->bytes, c.want->bytes);
}

// A file named without a location starts at 1. Locations count from 1, so 0 and negatives are
// refused, and BYTES is the one unit accepted in these cases; without it the number is a record. A
// bare name may not hold a blank, and an empty name is refused even with a good location.
INSTANTIATE_TEST_SUITE_P(
    Values, PdsPointers,
    ::testing::Values(
        PointerCase{"Record", "3", PdsPointer{"", 3, false}},
        PointerCase{"Bytes", "1155 <BYTES>", PdsPointer{"", 1155, true}},
        PointerCase{"RadixRecord", "16#10#", PdsPointer{"", 16, false}},
        PointerCase{"File", "\"A.IMG\"", PdsPointer{"A.IMG", 1, false}},
        PointerCase{"FileSingleQuotes", "'A.IMG'", PdsPointer{"A.IMG", 1, false}},
        PointerCase{"FileInParentheses", "(\"A.IMG\")", PdsPointer{"A.IMG", 1, false}},
        PointerCase{"FileAndRecord", "(\"A.IMG\", 4)", PdsPointer{"A.IMG", 4, false}},
        PointerCase{"FileAndBytes", "( \"A.IMG\" , 513 <BYTES> )", PdsPointer{"A.IMG", 513, true}},
        PointerCase{"UnquotedFileInParentheses", "(A.IMG, 2)", PdsPointer{"A.IMG", 2, false}},
        // Chandrayaan-1's M3 labels write the name bare.
        PointerCase{"BareFileName", "A.IMG", PdsPointer{"A.IMG", 1, false}},
        PointerCase{"BareWordWithABlank", "A IMG", std::nullopt},
        PointerCase{"RecordZero", "0", std::nullopt}, PointerCase{"Negative", "-2", std::nullopt},
        PointerCase{"Real", "2.5", std::nullopt},
        PointerCase{"RecordsUnit", "3 <RECORDS>", std::nullopt},
        PointerCase{"EmptyFile", "(\"\", 3)", std::nullopt},
        PointerCase{"EmptyQuotes", "\"\"", std::nullopt},
        PointerCase{"BadLocation", "(\"A.IMG\", x)", std::nullopt}),
    CaseName<PointerCase>);

TEST(PdsValues, LabelReadsRealsUnitsAndLists) {
    const PdsLabel label = PdsLabel::Parse("OBJECT = IMAGE\n"
                                           "  SCALING_FACTOR = 0.5\n  OFFSET = -100\n"
                                           "  CENTER = 2.5 <MICROMETERS>\n"
                                           "  NOTE = \"a long note\n    over two lines\"\n"
                                           "  CORE_ITEMS = (10, -1)\n  NAMES = {A, \"B C\"}\n"
                                           "END_OBJECT = IMAGE\nEND\n");
    EXPECT_EQ(label.real("IMAGE.SCALING_FACTOR"), 0.5);
    // Reals may be negative, unlike the sizes read by integers().
    EXPECT_EQ(label.real("IMAGE.OFFSET"), -100.0);
    EXPECT_EQ(label.real("CENTER"), 2.5);
    EXPECT_EQ(label.unit("CENTER"), "MICROMETERS");
    EXPECT_EQ(label.unit("SCALING_FACTOR"), "");
    // Three answers differ: the unit written, an empty text for a number without one, and nothing
    // at all for a value that is no number.
    EXPECT_EQ(label.unit("NOTE"), std::nullopt);
    // The line break turns into one blank and the indent stays, which makes five blanks: 1 + 4.
    EXPECT_EQ(label.text("NOTE"), "a long note     over two lines");
    // List items keep their quotes, while text() strips them.
    EXPECT_EQ(label.list("NAMES"), (std::vector<std::string>{"A", "\"B C\""}));
    // A keyword that is not there is no error, even where bad values throw.
    EXPECT_EQ(label.list("MISSING"), std::nullopt);
    // A size never counts below 0.
    EXPECT_THROW(label.integers("CORE_ITEMS"), LabelValueError);
    EXPECT_THROW(label.real("NOTE"), LabelValueError);
    const PdsLabel lenient =
        PdsLabel::Parse("CORE_ITEMS = (1, x)\nSCALING_FACTOR = N/A\n", BadValues::Nothing);
    // One bad item voids the whole list; the good 1 is not returned alone.
    EXPECT_EQ(lenient.integers("CORE_ITEMS"), std::nullopt);
    EXPECT_EQ(lenient.real("SCALING_FACTOR"), std::nullopt);
}

} // namespace
} // namespace halvorin

/*
 * Checks how numbers in image labels are parsed under two sets of forms, and how refused values
 * are reported. One table runs through ParseLabelNumber twice, with the VICAR and the PDS forms,
 * where an empty optional means refusal. RequireLabelNumber adds a range and turns refusal into a
 * LabelValueError carrying keyword and text. ShownLabelValue is checked apart, for trimming,
 * masking and shortening label text.
 */
#include "errors.h"
#include "label_number.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

struct RuleCase {
    const char* name;
    std::string text;
    std::optional<std::int64_t> vicar; // read with VICAR's forms; nothing: refused
    std::optional<std::int64_t> pds;   // read with PDS's forms
};

class LabelNumberRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LabelNumberRule, ReadsTheWholeValueOrNothing) {
    const RuleCase& c = GetParam();
    const auto vicar = ParseLabelNumber(c.text, kVicarNumbers);
    const auto pds = ParseLabelNumber(c.text, kPdsNumbers);
    // The parse result also holds a unit, so the number alone is taken out; refusal stays an empty
    // optional and differs from a parsed 0.
    EXPECT_EQ(vicar ? std::optional(vicar->value) : std::nullopt, c.vicar) << c.text;
    EXPECT_EQ(pds ? std::optional(pds->value) : std::nullopt, c.pds) << c.text;
}

// The smallest value has a magnitude one above the largest, so a parser that collects the digits
// in a positive signed 64-bit number before applying the sign would refuse it.
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();

// Quotes, a unit and a radix are PDS forms, so the VICAR column is empty for them. 16#FFD2# is
// 65490 and -2#1010# is -10; the sign may stand before the radix or inside it, but not in both
// places. 16#10000000000000000# is 2 to the 64th and does not fit. The names become parts of the
// test names, so they must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Values, LabelNumberRule,
    ::testing::Values(
        RuleCase{"Plain", "800", 800, 800}, RuleCase{"Plus", "+800", 800, 800},
        RuleCase{"Minus", "-5", -5, -5}, RuleCase{"MinusZero", "-0", 0, 0},
        RuleCase{"LeadingZeros", "000800", 800, 800},
        RuleCase{"BlanksAround", " \t800 \r\n", 800, 800},
        RuleCase{"Exponent", "1e9", std::nullopt, std::nullopt},
        RuleCase{"Real", "8.5", std::nullopt, std::nullopt},
        RuleCase{"RealWithoutFraction", "8.", std::nullopt, std::nullopt},
        RuleCase{"CHexadecimal", "0x10", std::nullopt, std::nullopt},
        RuleCase{"LettersBehind", "12abc", std::nullopt, std::nullopt},
        RuleCase{"TwoNumbers", "1 2", std::nullopt, std::nullopt},
        RuleCase{"BlankAfterSign", "- 5", std::nullopt, std::nullopt},
        RuleCase{"TwoSigns", "+-5", std::nullopt, std::nullopt},
        RuleCase{"SignAlone", "-", std::nullopt, std::nullopt},
        RuleCase{"Empty", "", std::nullopt, std::nullopt},
        RuleCase{"BlanksOnly", "   ", std::nullopt, std::nullopt},
        RuleCase{"Largest", "9223372036854775807", kMax64, kMax64},
        RuleCase{"Smallest", "-9223372036854775808", kMin64, kMin64},
        RuleCase{"BeyondSixtyFourBits", "9223372036854775808", std::nullopt, std::nullopt},
        RuleCase{"DoubleQuoted", "\"800\"", std::nullopt, 800},
        RuleCase{"SingleQuoted", "'800'", std::nullopt, 800},
        RuleCase{"BlanksInsideQuotes", "\" 800 \"", std::nullopt, 800},
        RuleCase{"QuoteNeverClosed", "\"800", std::nullopt, std::nullopt},
        RuleCase{"QuotesDiffer", "\"800'", std::nullopt, std::nullopt},
        RuleCase{"Unit", "1155 <BYTES>", std::nullopt, 1155},
        RuleCase{"UnitWithoutBlank", "1155<BYTES>", std::nullopt, 1155},
        RuleCase{"TwoUnits", "5 <A> <B>", std::nullopt, std::nullopt},
        RuleCase{"EmptyUnit", "5 <>", std::nullopt, std::nullopt},
        RuleCase{"UnitNeverClosed", "5 <BYTES", std::nullopt, std::nullopt},
        RuleCase{"UnitAlone", "<BYTES>", std::nullopt, std::nullopt},
        RuleCase{"Radix", "16#FFD2#", std::nullopt, 0xFFD2},
        RuleCase{"RadixLowerCase", "16#ffd2#", std::nullopt, 0xFFD2},
        RuleCase{"BinaryRadix", "2#1010#", std::nullopt, 10},
        RuleCase{"SignInsideRadix", "2#-1010#", std::nullopt, -10},
        RuleCase{"SignBeforeRadix", "-2#1010#", std::nullopt, -10},
        RuleCase{"TwoSignsAroundRadix", "-2#-1010#", std::nullopt, std::nullopt},
        RuleCase{"DigitBeyondRadix", "8#18#", std::nullopt, std::nullopt},
        RuleCase{"RadixBeyondSixteen", "17#1#", std::nullopt, std::nullopt},
        RuleCase{"RadixNeverClosed", "16#FF", std::nullopt, std::nullopt},
        RuleCase{"RadixEmpty", "16##", std::nullopt, std::nullopt},
        RuleCase{"RadixBeyondSixtyFourBits", "16#10000000000000000#", std::nullopt, std::nullopt},
        RuleCase{"RadixSmallest", "16#-8000000000000000#", std::nullopt, kMin64}),
    [](const ::testing::TestParamInfo<RuleCase>& c) { return std::string(c.param.name); });

TEST(LabelNumberRule, KeepsTheUnitAsWritten) {
    // Blanks next to the brackets are dropped and the case is kept; a number without a unit gives
    // an empty string, not a failure.
    EXPECT_EQ(ParseLabelNumber("5 < bytes >", kPdsNumbers)->unit, "bytes");
    EXPECT_EQ(ParseLabelNumber("5", kPdsNumbers)->unit, "");
}

TEST(RequireLabelNumber, RefusesOutsideTheRangeNamingKeywordAndValue) {
    // Both ends of the range are included: 0 and 2147483647 are taken, the next number up is not.
    EXPECT_EQ(RequireLabelNumber("NL", " 800", kVicarNumbers, 0, kMaxLabelSize).value, 800);
    EXPECT_EQ(RequireLabelNumber("NL", "0", kVicarNumbers, 0, kMaxLabelSize).value, 0);
    EXPECT_EQ(RequireLabelNumber("NL", "2147483647", kVicarNumbers, 0, kMaxLabelSize).value,
              kMaxLabelSize);
    // One value below the range, one just above it and two that do not parse must end in the same
    // exception type.
    for (const char* value : {"-5", "2147483648", "1e9", ""}) {
        try {
            RequireLabelNumber("NL", value, kVicarNumbers, 0, kMaxLabelSize);
            ADD_FAILURE() << value << " taken";
        } catch (const LabelValueError& e) {
            EXPECT_EQ(e.keyword(), "NL");
            EXPECT_EQ(e.value(), value);
            EXPECT_NE(std::string(e.what()).find("NL"), std::string::npos);
        }
    }
}

TEST(ShownLabelValue, OneLineOfPrintableText) {
    EXPECT_EQ(ShownLabelValue(" 1e9 "), "1e9");
    // A control byte and a byte beyond ASCII become one question mark apiece.
    EXPECT_EQ(ShownLabelValue(std::string("8\x01\xff", 3)), "8??");
    // The cut falls after 60 characters and the dots come on top, so 100 sevens give 63
    // characters.
    EXPECT_EQ(ShownLabelValue(std::string(100, '7')), std::string(60, '7') + "...");
}

} // namespace
} // namespace halvorin

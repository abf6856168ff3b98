/*
 * Checks EbcdicToAscii over all 256 codes against a separate list of code pairs. Rows holds the
 * expected pairs as parallel lists, and two tests split the code space with it: listed codes must
 * give their partner, the remaining ones 0. A third test does without the list and checks that no
 * printable character comes from two codes.
 */
#include "ebcdic.h"

#include <gtest/gtest.h>
#include <set>
#include <vector>

namespace halvorin {
namespace {

// Each row: EBCDIC codes and the ASCII codes they give, pairwise.
struct Row {
    const char* name;
    std::vector<int> ebcdic;
    std::vector<int> ascii;
};

// Both ends are included: Span(0x81, 0x89) gives nine codes, the letters a to i.
std::vector<int> Span(int from, int to) {
    std::vector<int> codes;
    for (int c = from; c <= to; ++c) codes.push_back(c);
    return codes;
}

const std::vector<Row>& Rows() {
    // Letters take three rows per case because EBCDIC leaves gaps between them: i is 0x89 but j is
    // 0x91.
    static const std::vector<Row> rows = {
        {"a to i", Span(0x81, 0x89), Span(0x61, 0x69)},
        {"j to r", Span(0x91, 0x99), Span(0x6A, 0x72)},
        {"s to z", Span(0xA2, 0xA9), Span(0x73, 0x7A)},
        {"A to I", Span(0xC1, 0xC9), Span(0x41, 0x49)},
        {"J to R", Span(0xD1, 0xD9), Span(0x4A, 0x52)},
        {"S to Z", Span(0xE2, 0xE9), Span(0x53, 0x5A)},
        {"digits", Span(0xF0, 0xF9), Span(0x30, 0x39)},
        {"blank [ . < ( + ! &",
         {0x40, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50},
         {0x20, 0x5B, 0x2E, 0x3C, 0x28, 0x2B, 0x21, 0x26}},
        {"] $ * ) ; ^ - /",
         {0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F, 0x60, 0x61},
         {0x5D, 0x24, 0x2A, 0x29, 0x3B, 0x5E, 0x2D, 0x2F}},
        {"| , % _ > ?", {0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F}, {0x7C, 0x2C, 0x25, 0x5F, 0x3E, 0x3F}},
        {"` : # @ ' = \"",
         {0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F},
         {0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22}},
        {"~ { } \\", {0xA1, 0xC0, 0xD0, 0xE0}, {0x7E, 0x7B, 0x7D, 0x5C}},
        {"controls kept 0-3", Span(0x00, 0x03), Span(0x00, 0x03)},
        {"controls kept 0B-13", Span(0x0B, 0x13), Span(0x0B, 0x13)},
        {"controls kept 18-19", Span(0x18, 0x19), Span(0x18, 0x19)},
        {"controls kept 1C-1F", Span(0x1C, 0x1F), Span(0x1C, 0x1F)},
        {"moved controls",
         {0x05, 0x07, 0x16, 0x25, 0x26, 0x27, 0x32, 0x37},
         {0x09, 0x7F, 0x08, 0x0A, 0x17, 0x1B, 0x16, 0x04}},
        {"moved controls 2D-2F", Span(0x2D, 0x2F), Span(0x05, 0x07)},
        {"moved controls 3C-3D", Span(0x3C, 0x3D), Span(0x14, 0x15)},
    };
    return rows;
}

TEST(Ebcdic, EveryListedCodeGivesItsAsciiCode) {
    for (const Row& row : Rows()) {
        // Ends the test on unequal lists, since the loop below indexes both by the length of the
        // first.
        ASSERT_EQ(row.ebcdic.size(), row.ascii.size()) << row.name;
        for (std::size_t i = 0; i < row.ebcdic.size(); ++i)
            EXPECT_EQ(EbcdicToAscii(static_cast<std::uint8_t>(row.ebcdic[i])), row.ascii[i])
                << row.name << ": code 0x" << std::hex << row.ebcdic[i];
    }
}

TEST(Ebcdic, EveryUnlistedCodeGivesNul) {
    std::set<int> listed;
    for (const Row& row : Rows()) listed.insert(row.ebcdic.begin(), row.ebcdic.end());
    // The sum is 95 printable characters and 32 controls. A repeated code would shrink the set and
    // lower the count.
    EXPECT_EQ(listed.size(), 127u); // no code listed twice
    for (int code = 0; code < 256; ++code) {
        if (listed.contains(code)) continue;
        EXPECT_EQ(EbcdicToAscii(static_cast<std::uint8_t>(code)), 0)
            << "code 0x" << std::hex << code;
    }
    // Named apart: code page 500 gives 0x3F as SUB and 0xBB as '|', and 0xB0 has no
    // ASCII character at all; all three end a label.
    for (int code : {0x3F, 0xBB, 0xB0}) {
        // Guards the rows: adding one of these codes there would make the two tests above
        // contradict this one.
        EXPECT_FALSE(listed.contains(code));
        EXPECT_EQ(EbcdicToAscii(static_cast<std::uint8_t>(code)), 0);
    }
}

TEST(Ebcdic, NoTwoCodesGiveTheSamePrintableCharacter) {
    // A label read through the table must not confuse two characters.
    std::set<int> seen;
    for (int code = 0; code < 256; ++code) {
        const int ascii = EbcdicToAscii(static_cast<std::uint8_t>(code));
        // Codes without a character all give 0, so repeats are expected among the values skipped
        // here.
        if (ascii < 0x20 || ascii >= 0x7F) continue;
        // The second member is false when an earlier code already gave this character.
        EXPECT_TRUE(seen.insert(ascii).second) << ascii;
    }
    EXPECT_EQ(seen.size(), 95u); // every printable ASCII character is reachable
}

} // namespace
} // namespace halvorin

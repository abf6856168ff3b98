/*
 * Checks how a VICAR label is split into KEYWORD=value items and how a second label behind the
 * image is found. Short texts become RawData, VicarLabel::Read parses them within a window, and
 * the tests look at the items in order or ask for single ones by keyword. eolLabel then works out
 * from the first label's numbers where the image ends and reads the label standing there. The last
 * test does the same on sample files and is skipped where the samples are absent.
 */
#include "errors.h"
#include "rawdata.h"
#include "temp_dir.h"
#include "test_locations.h"
#include "vicar_items.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

RawData Raw(std::string_view text) {
    RawData raw;
    raw.assign(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return raw;
}

// The items a label holds, as "KEYWORD=value" in order.
std::vector<std::string> Items(std::string_view text, std::size_t window = 100000) {
    const RawData raw = Raw(text);
    std::vector<std::string> items;
    const VicarLabel label = VicarLabel::Read(raw, window);
    // Keyword and value are made into strings here, so the list returned does not depend on raw or
    // label, which end with this function.
    for (const VicarItem& item : label.items())
        items.push_back(std::string(item.keyword) + "=" + std::string(item.value));
    return items;
}

struct ItemsCase {
    const char* name;
    std::string label;
    std::vector<std::string> want;
};

class VicarItems : public ::testing::TestWithParam<ItemsCase> {};

TEST_P(VicarItems, ComeInOrder) {
    EXPECT_EQ(Items(GetParam().label), GetParam().want);
}

// In StrayWordsPassedOver the apostrophe of "it's" opens a quote that closes behind "B=2", so B
// lies inside quoted text and is no item. In EndsAtTheLabelSize, A=1 stands at 12..14 and B at 20,
// the first byte past a 20-byte label.
INSTANTIATE_TEST_SUITE_P(
    Labels, VicarItems,
    ::testing::Values(
        ItemsCase{
            "Plain", "LBLSIZE=40  FORMAT='BYTE'  NL=5", {"LBLSIZE=40", "FORMAT='BYTE'", "NL=5"}},
        ItemsCase{"DoubledQuote", "A='IT''S  B=1'  C=2", {"A='IT''S  B=1'", "C=2"}},
        ItemsCase{"ListWithBlanks", "A=(1, 'x y', 3)  B=2", {"A=(1, 'x y', 3)", "B=2"}},
        ItemsCase{"WordStartsOnly", "XNL=3 NL=4", {"XNL=3", "NL=4"}},
        ItemsCase{"NoBlankNoItem", "A=1NL=4", {"A=1NL=4"}},
        ItemsCase{"StrayWordsPassedOver", "A=1 junk it's B=2' C=3", {"A=1", "C=3"}},
        ItemsCase{"BlanksBeforeEquals", "A =1  B= 2", {"A=1", "B=2"}},
        ItemsCase{"EmptyValue", "A=  B=2", {"A=", "B=2"}},
        ItemsCase{"QuotedLineEnds", "A='x\r\ny'  B=1", {"A='x\r\ny'", "B=1"}},
        ItemsCase{"EndsAtTheLabelSize", "LBLSIZE=20  A=1     B=2", {"LBLSIZE=20", "A=1"}},
        ItemsCase{"Empty", "", {}}),
    [](const ::testing::TestParamInfo<ItemsCase>& c) { return std::string(c.param.name); });

TEST(VicarItems, ValueRunsOnOverAStrayWordInsideTheLabel) {
    const RawData raw = Raw("LBLSIZE=40  NL=1 2  NS=3");
    const VicarLabel label = VicarLabel::Read(raw, 100);
    EXPECT_EQ(label.find("NL")->value, "1");
    // The value stops at the blank, while the run goes on to the next item. number() refuses NL
    // because of the extra word, where taking the 1 would hide a damaged label.
    EXPECT_EQ(label.find("NL")->run, "1 2");
    EXPECT_THROW(label.number("NL"), LabelValueError);
    EXPECT_EQ(label.number("NS"), 3);
    // A missing keyword gives nothing, unlike a malformed value, which throws.
    EXPECT_EQ(label.number("NB"), std::nullopt);
    EXPECT_EQ(label.size(), 24u); // LBLSIZE beyond the bytes: as many as there are
}

TEST(VicarItems, TextUndoublesQuotes) {
    const RawData raw = Raw("A='IT''S'  B=BYTE  C=''");
    const VicarLabel label = VicarLabel::Read(raw, 100);
    EXPECT_EQ(label.text("A"), "IT'S");
    EXPECT_EQ(label.text("B"), "BYTE");
    EXPECT_EQ(label.text("C"), "");
    EXPECT_EQ(label.text("D"), std::nullopt);
}

TEST(VicarItems, ItemsAreFoundWithinTheWindowOnly) {
    // B stands at 5 and its equals sign at 6, so a window of 6 bytes cuts the keyword off.
    EXPECT_EQ(Items("A=1  B=2", 6), (std::vector<std::string>{"A=1"}));
    // Two bytes just hold "A=". The window limits where a keyword may stand, not how far its value
    // runs.
    EXPECT_EQ(Items("A=123456", 2), (std::vector<std::string>{"A=123456"}));
    EXPECT_EQ(Items("A=123456", 1), (std::vector<std::string>{}));
}

// An EOL = 1 label: the rest of the label behind the image records.
TEST(VicarEol, FoundBehindTheImage) {
    std::string file = "LBLSIZE=80  EOL=1  RECSIZE=4  NL=2  NB=1  NLB=1  A='MAIN'";
    file.resize(80, ' ');
    file += std::string(12, '\x7f'); // one header record and two image lines
    file += "LBLSIZE=24  A='EOL'  B=5";
    const RawData raw = Raw(file);
    const VicarLabel label = VicarLabel::Read(raw, 6000);
    const auto eol = label.eolLabel(raw);
    ASSERT_TRUE(eol);
    // 80 label bytes, then NLB + NL * NB = 1 + 2 * 1 = 3 records of 4 bytes: 80 + 12 = 92.
    EXPECT_EQ(eol->offset(), 92u);
    EXPECT_EQ(eol->size(), 24u);
    EXPECT_EQ(eol->text("A"), "EOL");
    EXPECT_EQ(eol->number("B"), 5);
    EXPECT_EQ(eol->find("B")->at, 21u); // from the EOL label's own start
}

TEST(VicarEol, NothingWhereTheLabelSaysOrHoldsNone) {
    // A 40-byte label, one 4-byte record, then what stands behind it.
    const auto eol = [](std::string label, std::string behind) {
        // Padding to exactly 40 bytes makes the label as long as its LBLSIZE says, so with one
        // record the second label is due at 44.
        label.resize(40, ' ');
        const RawData raw = Raw(label + "xxxx" + behind);
        return VicarLabel::Read(raw, 6000).eolLabel(raw).has_value();
    };
    // NB and NLB are left out here, and the label is still found at 44: one band and no header
    // records are assumed.
    EXPECT_TRUE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=1", "LBLSIZE=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=0  RECSIZE=4  NL=1", "LBLSIZE=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  RECSIZE=4  NL=1", "LBLSIZE=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  NL=1", "LBLSIZE=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=1", "NOLABEL=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=1", "LBLSIZE=0"));
    // Nine records would end at 40 + 36 = 76, past the 54 bytes of the file.
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=9", "LBLSIZE=10"));
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=x", "LBLSIZE=10"));
    // Two bands make two records, so the search looks at 48, in the middle of the word LBLSIZE
    // that starts at 44.
    EXPECT_FALSE(eol("LBLSIZE=40  EOL=1  RECSIZE=4  NL=1  NB=2", "LBLSIZE=10"));
    // Sizes whose product passes 64 bits place no label.
    std::string huge = "LBLSIZE=80  EOL=1  RECSIZE=2147483647  NL=2147483647  NB=2147483647";
    huge.resize(80, ' ');
    const RawData raw = Raw(huge + "LBLSIZE=10");
    EXPECT_FALSE(VicarLabel::Read(raw, 6000).eolLabel(raw));
}

TEST(VicarEol, RealFiles) {
    const fs::path samples = halvorin::test::SamplesDir();
    // Sample files may be absent on a machine, so the test is skipped there and does not fail.
    if (!fs::exists(samples / "cassini")) GTEST_SKIP() << "no samples";
    struct Case {
        const char* file;
        std::size_t offset;
        std::size_t size;
    };
    for (const Case& c : {Case{"cassini/N1488210398_2.IMG", 275504, 2680},
                          Case{"generic/vicar/voyager2_raw_eol/C2069302_RAW.IMG", 822272, 1024}}) {
        const auto bytes = test::ReadBytes(samples / c.file);
        RawData raw;
        raw.assign(bytes.data(), bytes.size());
        const VicarLabel label = VicarLabel::Read(raw, 6000);
        const auto eol = label.eolLabel(raw);
        ASSERT_TRUE(eol) << c.file;
        EXPECT_EQ(eol->offset(), c.offset) << c.file;
        EXPECT_EQ(eol->size(), c.size) << c.file;
        EXPECT_FALSE(eol->items().empty()) << c.file;
    }
    const auto cassini = test::ReadBytes(samples / "cassini/N1488210398_2.IMG");
    RawData raw;
    raw.assign(cassini.data(), cassini.size());
    const auto eol = VicarLabel::Read(raw, 6000).eolLabel(raw);
    // A list comes back as written, with its parentheses and quotes.
    EXPECT_EQ(eol->find("FILTER_NAME")->value, "('CL1','CB2')");
}

} // namespace
} // namespace halvorin

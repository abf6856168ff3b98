/*
 * Parses small labels held as strings and checks which statement a dotted path, or the image
 * lookup, settles on. The table-driven cases compare one integer per label, with an empty optional
 * standing for "not found". The tests after them look at the scope tree, at data offsets worked
 * out from pointers and at the error for a bad value. The last one asks the same questions of
 * sample labels on disk and is skipped where the sample folder does not exist.
 */
#include "errors.h"
#include "pds3_label.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <gtest/gtest.h>

namespace halvorin {
namespace {

// Typed as the optional that the lookups are compared with, so a case can expect absence where
// another expects a number.
constexpr std::optional<std::int64_t> kMissing = std::nullopt;

// What a path (or the image's keyword) finds in a label.
struct ScopeCase {
    // Becomes the test's name through the lambda below, so it must be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest demands.
    const char* name;
    std::string label;
    const char* path;
    std::optional<std::int64_t> want;
    bool image = false; // asked as image(path)
};

class PdsScopes : public ::testing::TestWithParam<ScopeCase> {};

TEST_P(PdsScopes, FindTheStatementTheLabelMeans) {
    const ScopeCase& c = GetParam();
    const PdsLabel label = PdsLabel::Parse(c.label);
    // The image lookup picks a statement first and integer() then reads it. Finding no statement
    // is no error on either way: both give an empty optional.
    EXPECT_EQ(c.image ? label.integer(label.image(c.path)) : label.integer(c.path), c.want)
        << c.label;
}

// LINES stands twice, with the histogram's 1 before the image's 800, so a lookup that ignores
// scopes gives itself away by its answer.
const std::string kHistogramFirst = "^IMAGE = 3\n"
                                    "OBJECT = IMAGE_HISTOGRAM\n  LINES = 1\n  ITEMS = 256\n"
                                    "END_OBJECT = IMAGE_HISTOGRAM\n"
                                    "OBJECT = IMAGE\n  LINES = 800\n  LINE_SAMPLES = 800\n"
                                    "END_OBJECT = IMAGE\nEND\n";
// LINES stands four times with a different value in each scope: 7 in the image, 99 in its group, 5
// in the file object after the image has closed, and 4 at the root. The number returned therefore
// tells which scope was read.
const std::string kNested = "OBJECT = FILE\n  RECORD_BYTES = 10\n"
                            "  OBJECT = IMAGE\n    LINES = 7\n"
                            "    GROUP = STATS\n      LINES = 99\n    END_GROUP\n"
                            "    BANDS = 3\n  END_OBJECT\n  LINES = 5\nEND_OBJECT\n"
                            "LINES = 4\nEND\n";

INSTANTIATE_TEST_SUITE_P(
    Labels, PdsScopes,
    ::testing::Values(
        // The flat reading: the first statement anywhere, as every product has read it.
        ScopeCase{"PlainKeywordFirstAnywhere", kHistogramFirst, "LINES", 1},
        ScopeCase{"ObjectScoped", kHistogramFirst, "IMAGE.LINES", 800},
        ScopeCase{"OtherObjectScoped", kHistogramFirst, "IMAGE_HISTOGRAM.LINES", 1},
        ScopeCase{"NotInThatObject", kHistogramFirst, "IMAGE_HISTOGRAM.LINE_SAMPLES", kMissing},
        ScopeCase{"ImageSkipsTheHistogram", kHistogramFirst, "LINES", 800, true},
        ScopeCase{"ObjectNamesIgnoreCase", "Object = Image\n lines = 5\nEnd_Object\n",
                  "IMAGE.LINES", 5},
        ScopeCase{"QuotedObjectName", "OBJECT = \"IMAGE\"\n LINES = 6\nEND_OBJECT\n", "IMAGE.LINES",
                  6},
        ScopeCase{"NestedAtAnyDepth", kNested, "IMAGE.LINES", 7},
        ScopeCase{"NestedFullPath", kNested, "FILE.IMAGE.LINES", 7},
        ScopeCase{"WrongParent", kNested, "TABLE.IMAGE.LINES", kMissing},
        ScopeCase{"GroupInsideObject", kNested, "IMAGE.STATS.LINES", 99},
        // END_GROUP without a name closes the group: BANDS is the image's again.
        ScopeCase{"EndWithoutNameClosesInnermost", kNested, "IMAGE.BANDS", 3},
        ScopeCase{"BackInTheOuterObject", kNested, "FILE.LINES", 5},
        ScopeCase{"ImageInsideAFile", kNested, "LINES", 7, true},
        ScopeCase{"ImageGroupStatementsAreNotTheImages", kNested, "BANDS", 3, true},
        ScopeCase{"FlatLabelImageIsTheRoot", "LINES = 12\nLINE_SAMPLES = 4\nEND\n", "LINES", 12,
                  true},
        ScopeCase{"ImageFallsBackToTheRoot",
                  "LINES = 12\nOBJECT = IMAGE\n SAMPLE_BITS = 8\nEND_OBJECT = IMAGE\n", "LINES", 12,
                  true},
        ScopeCase{"ImageObjectWinsOverTheRoot",
                  "LINES = 12\nOBJECT = IMAGE\n LINES = 8\nEND_OBJECT = IMAGE\n", "LINES", 8, true},
        ScopeCase{"NeverAnotherObjects", "OBJECT = IMAGE_HISTOGRAM\n LINES = 1\nEND_OBJECT\nEND\n",
                  "LINES", kMissing, true},
        ScopeCase{"SecondImageObjectIsNotTheImage",
                  "OBJECT = IMAGE\n LINE_SAMPLES = 4\nEND_OBJECT\n"
                  "OBJECT = IMAGE\n LINES = 9\nEND_OBJECT\n",
                  "LINES", kMissing, true},
        ScopeCase{"ImageGroupIsNoImageObject", "GROUP = IMAGE\n LINES = 3\nEND_GROUP\n", "LINES",
                  kMissing, true},
        // A closing name closes that object and what is open inside it.
        ScopeCase{"NamedEndClosesTheInnerOnesToo",
                  "OBJECT = A\n OBJECT = B\nEND_OBJECT = A\nLINES = 2\n", "A.LINES", kMissing},
        ScopeCase{"MisnamedEndClosesInnermost",
                  "OBJECT = A\n OBJECT = B\n END_OBJECT = C\n LINES = 2\nEND_OBJECT\n", "A.LINES",
                  2},
        ScopeCase{"EndObjectWithNothingOpen", "END_OBJECT\nEND_OBJECT = X\nLINES = 4\n", "LINES", 4,
                  true},
        ScopeCase{"UnclosedObjectAtEnd", "OBJECT = IMAGE\n LINES = 5\nEND\n", "IMAGE.LINES", 5}),
    [](const ::testing::TestParamInfo<ScopeCase>& c) { return std::string(c.param.name); });

TEST(PdsScopes, TreeKeepsOrderAndParents) {
    const PdsLabel label = PdsLabel::Parse("OBJECT = QUBE\n CORE_ITEMS = (2,3,4)\n"
                                           " GROUP = BAND_BIN\n  BAND_BIN_CENTER = (1.5, 2.5)\n"
                                           " END_GROUP = BAND_BIN\nEND_OBJECT = QUBE\nEND\n");
    // The text opens two scopes. They follow in the order they open, at 1 and 2, and index 0 is
    // left to the root. Stopping here on a wrong size keeps the indexing below within bounds.
    ASSERT_EQ(label.scopes().size(), 3u);
    EXPECT_EQ(label.scopes()[1].name, "QUBE");
    EXPECT_FALSE(label.scopes()[1].group);
    EXPECT_EQ(label.scopes()[2].name, "BAND_BIN");
    EXPECT_TRUE(label.scopes()[2].group);
    // A parent is an index into the same list: 1 is QUBE.
    EXPECT_EQ(label.scopes()[2].parent, 1u);
    EXPECT_EQ(label.object("QUBE"), 1u);
    EXPECT_EQ(label.object("QUBE.BAND_BIN"), 2u);
    // Names are compared whole, so QUBE does not answer for a longer name that ends in it.
    EXPECT_EQ(label.object("SPECTRAL_QUBE"), std::nullopt);
    EXPECT_EQ(label.integers("QUBE.CORE_ITEMS"), (std::vector<std::int64_t>{2, 3, 4}));
    // The path may start at an inner scope without naming QUBE. Items come back as the text
    // written, not as numbers.
    EXPECT_EQ(label.list("BAND_BIN.BAND_BIN_CENTER"), (std::vector<std::string>{"1.5", "2.5"}));
    // Searches one scope given by its index. The statement keeps its value unsplit, brackets
    // included.
    const PdsStatement* items = label.findIn(*label.object("QUBE"), "CORE_ITEMS");
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(items->value, "(2,3,4)");
    // The OBJECT statement stands in the scope around the object it opens.
    EXPECT_EQ(label.statements()[label.scopes()[1].statement].scope, kPdsRoot);
}

TEST(PdsScopes, RecordPointerUsesTheRecordSizeWhereItStands) {
    const PdsLabel label = PdsLabel::Parse("RECORD_BYTES = 100\n^TABLE = 2\n"
                                           "OBJECT = FILE\n RECORD_BYTES = 10\n ^IMAGE = 3\n"
                                           "END_OBJECT = FILE\nEND\n");
    // Records count from 1, so the offset is (3 - 1) * 10 = 20 with the file object's own record
    // size; the root's 100 would give 200. TABLE stands at the root and gets (2 - 1) * 100 = 100.
    EXPECT_EQ(label.dataOffset("IMAGE"), 20u);
    EXPECT_EQ(label.dataOffset("TABLE"), 100u);
}

TEST(PdsScopes, RootPointerWinsOverOneInsideAnObject) {
    const PdsLabel label = PdsLabel::Parse("OBJECT = FILE\n ^IMAGE = 9\nEND_OBJECT\n"
                                           "RECORD_BYTES = 10\n^IMAGE = 2\nEND\n");
    // The pointer inside FILE comes first in the text, yet the root's is used: (2 - 1) * 10 = 10.
    // Record 9 would have given 80.
    EXPECT_EQ(label.dataOffset("IMAGE"), 10u);
}

TEST(PdsScopes, RefusalInAScopeNamesTheKeyword) {
    // The root holds a good LINES = 4, but a bad value in the image must be reported and not
    // hidden by falling back to the root.
    const PdsLabel label =
        PdsLabel::Parse("OBJECT = IMAGE\n  lines = -3\nEND_OBJECT\nLINES = 4\nEND\n");
    try {
        label.integer(label.image("LINES"));
        // Reached only if the bad value was read without an exception.
        FAIL() << "no error";
    } catch (const LabelValueError& e) {
        // The keyword is reported in capitals although the label writes it in lower case.
        EXPECT_EQ(e.keyword(), "LINES");
        EXPECT_EQ(e.value(), "-3");
    }
    // With BadValues::Nothing an unreadable value counts as absent and nothing is thrown.
    const PdsLabel lenient =
        PdsLabel::Parse("OBJECT = IMAGE\n  LINES = x\nEND_OBJECT\n", BadValues::Nothing);
    EXPECT_EQ(lenient.integer("IMAGE.LINES"), std::nullopt);
}

// Other missions' archive labels: objects the next readers ask for by path.
TEST(PdsScopes, RealLabelsOfOtherMissions) {
    const std::filesystem::path pds3 = halvorin::test::SamplesDir() / "generic/pds3";
    // Only a missing folder skips the test; once the folder is there, each file named below is
    // expected in it.
    if (!std::filesystem::exists(pds3)) GTEST_SKIP() << "no samples";
    // The bytes are gone when the lambda returns, so the label has to keep its own copy of
    // whatever it is asked for later.
    const auto read = [&](const char* file) {
        const auto bytes = test::ReadBytes(pds3 / file);
        return PdsLabel::Parse(bytes.data(), bytes.size());
    };
    // A map tile whose geometry object comes first with LINES of its own.
    const PdsLabel selene = read("selene_mi_map/MIA_3C5_03_01351S791E0024SC_cropped.img");
    EXPECT_EQ(selene.integer("LINES"), 1215);
    // The plain keyword above meets the geometry object's 1215 first; the picture itself has 5
    // lines.
    EXPECT_EQ(selene.integer(selene.image("LINES")), 5);
    EXPECT_EQ(selene.integer("IMAGE.BANDS"), 9);
    EXPECT_EQ(selene.real("IMAGE.SCALING_FACTOR"), 2e-05);
    EXPECT_EQ(selene.dataOffset("IMAGE"), 10185u);
    EXPECT_EQ(selene.list("CENTER_FILTER_WAVELENGTH")->size(), 9u);
    EXPECT_EQ(selene.unit("SPACECRAFT_ALTITUDE"), "km");

    const PdsLabel themis = read("odyssey_themis_qube/I00831002RDR_cropped.QUB");
    EXPECT_TRUE(themis.hasEnd());
    EXPECT_EQ(themis.integers("SPECTRAL_QUBE.CORE_ITEMS"), (std::vector<std::int64_t>{10, 5, 10}));
    // A count of 0 is accepted in a list of sizes.
    EXPECT_EQ(themis.integers("SPECTRAL_QUBE.SUFFIX_ITEMS"), (std::vector<std::int64_t>{1, 1, 0}));
    EXPECT_EQ(themis.integer("SPECTRAL_QUBE.CORE_ITEM_BYTES"), 2);
    EXPECT_EQ(themis.list("SPECTRAL_QUBE.BAND_BIN.BAND_BIN_CENTER")->size(), 10u);
    // Written as a product to show the whole records before the data: 18 of 644 bytes, 11592 in
    // all.
    EXPECT_EQ(themis.dataOffset("SPECTRAL_QUBE"), 18u * 644u);

    // One detached label, an object per data file, each with its own record size.
    const PdsLabel m3 = read("ch1_m3_l1b_multifile/M3G20081129T171431_V03_L1B_cropped.LBL");
    // RECORD_BYTES repeats in each file object, so only the path tells 3648 from 7296.
    EXPECT_EQ(m3.integer("RDN_FILE.RECORD_BYTES"), 3648);
    EXPECT_EQ(m3.integer("LOC_FILE.RECORD_BYTES"), 7296);
    EXPECT_EQ(m3.integer("RDN_FILE.RDN_IMAGE.LINE_SAMPLES"), 304);
    // The image is found by its own name here, without the file object around it.
    EXPECT_EQ(m3.text("RDN_IMAGE.SAMPLE_TYPE"), "PC_REAL");
    EXPECT_EQ(m3.integer("LOC_IMAGE.SAMPLE_BITS"), 64);

    const PdsLabel lola = read("lro_lola_ldem/ldem_4_cropped.img");
    EXPECT_EQ(lola.real("IMAGE.OFFSET"), 1737400.0);
    EXPECT_EQ(lola.real("IMAGE.SCALING_FACTOR"), 0.5);
}

} // namespace
} // namespace halvorin

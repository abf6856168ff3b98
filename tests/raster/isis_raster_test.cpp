// Hand-made ISIS cube labels for what the samples do not hold (band-sequential and
// detached cubes) and for damaged or hostile ones: each is described sensibly or refused
// with its reason, never read past its end.
#include "isis_vicar_read.h"
#include "temp_dir.h"

#include <bit>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadRasterFile;
using test::RefusalOf;

// A 4 x 3 x 2 tiled cube of 16-bit words whose label fills its first 1024 bytes.
const std::string kCube = "Object = IsisCube\n"
                          "  Object = Core\n"
                          "    StartByte   = 1025\n"
                          "    Format      = Tile\n"
                          "    TileSamples = 2\n"
                          "    TileLines   = 2\n"
                          "    Group = Dimensions\n"
                          "      Samples = 4\n"
                          "      Lines   = 3\n"
                          "      Bands   = 2\n"
                          "    End_Group\n"
                          "    Group = Pixels\n"
                          "      Type       = SignedWord\n"
                          "      ByteOrder  = Lsb\n"
                          "      Base       = 10.0\n"
                          "      Multiplier = 0.25\n"
                          "    End_Group\n"
                          "  End_Object\n"
                          "End_Object\n"
                          "End\n";

// The cube label with each (from, to) replaced once; padded to 1024 bytes and followed
// by the values unless `cut` keeps only that many of its bytes.
std::string Edited(const std::vector<std::pair<std::string, std::string>>& edits) {
    // Edits apply in order to one copy and each search starts at the top, so an edit sees what the
    // earlier ones left and changes only the first match. "Tile\n" with its line break therefore
    // hits the Format value and not TileSamples or TileLines.
    std::string label = kCube;
    for (const auto& [from, to] : edits) {
        const auto at = label.find(from);
        // A pattern that no longer matches would leave the label sound, and a case meant to be
        // refused would quietly test the plain cube instead.
        if (at == std::string::npos) throw std::logic_error("no " + from + " in the cube label");
        label.replace(at, from.size(), to);
    }
    return label;
}

// The default name matters: one refusal case points ^Core at CUBE.cub to lead back to this same
// file. A cut of 0 means the whole file, so an empty file cannot be asked for here.
fs::path WriteCube(const test::TempDir& dir, const std::string& label, std::size_t cut = 0,
                   const char* name = "cube.cub") {
    std::string bytes = label;
    // Taking the larger size keeps an edited label that outgrew 1024 bytes whole; a plain resize
    // to 1024 would chop off its end.
    bytes.resize(std::max<std::size_t>(bytes.size(), 1024), '\0');
    // Three lines round up to two rows of tiles, so a band is stored as 4 x 4 samples, and two
    // bands of 16-bit words take 4 x 4 x 2 x 2 = 64 of the 128 bytes written.
    bytes.append(std::string(4 * 4 * 2 * 2 * 2, '\x01')); // two 2 x 2 tiles a row, 2 rows
    // The cut comes last and counts from the start of the file, so a value under 1024 drops all
    // the data first and then padding or label text.
    if (cut != 0) bytes.resize(cut);
    const fs::path path = dir / name;
    test::WriteText(path, bytes);
    return path;
}

TEST(IsisRaster, DescribesATiledCubeWithItsScaleAndSpecials) {
    test::TempDir dir;
    const auto label = ReadRasterFile(ReadIsisRaster, WriteCube(dir, kCube));
    ASSERT_TRUE(label);
    const RasterArray& a = label->arrays.at(0);
    EXPECT_EQ(a.storage, Storage::Tiled);
    EXPECT_EQ(a.tileSamples, 2);
    EXPECT_EQ(a.tileLines, 2);
    // StartByte counts bytes from 1 and offset counts from 0, so 1025 becomes 1024.
    EXPECT_EQ(a.offset, 1024u);
    EXPECT_EQ(a.bands, 2);
    EXPECT_DOUBLE_EQ(a.scale, 0.25);
    EXPECT_DOUBLE_EQ(a.base, 10.0);
    // A signed word's specials are one run at the bottom of its range, so they are given as a
    // bound and the list of single values stays empty.
    EXPECT_TRUE(a.specials.empty());
    EXPECT_EQ(a.specialsBelow, -32753.0);
    EXPECT_LE(label->labelBytes, 1024u);
    EXPECT_GT(label->labelBytes, 0u);
}

// A pointer into the label's own text (a label rewritten longer than the StartByte it
// kept): the values follow the label, never its text.
TEST(IsisRaster, ValuesNeverStartInsideTheLabel) {
    test::TempDir dir;
    const auto label = ReadRasterFile(
        ReadIsisRaster, WriteCube(dir, Edited({{"StartByte   = 1025", "StartByte   = 5"}})));
    ASSERT_TRUE(label);
    // StartByte 5 would mean offset 4, in the middle of the word "Object"; the end of the label
    // has to win over it.
    EXPECT_EQ(label->arrays.at(0).offset, label->labelBytes);
    // Rules out that the two agree only because the label was measured as ending where the pointer
    // leads.
    EXPECT_GT(label->labelBytes, 4u);
}

// The two strings are written into the label and the rest must come out of it. A row fills either
// specials or below, never both.
struct TypeCase {
    const char* type;
    const char* order;
    Element element;
    Order expected;
    std::vector<double> specials;
    std::optional<double> below;
};

// Both ends are included, in steps of one: Values(65523, 65535) gives 13 numbers. The ascending
// order counts, since whole vectors are compared.
std::vector<double> Values(double from, double to) {
    std::vector<double> values;
    for (double v = from; v <= to; ++v) values.push_back(v);
    return values;
}

TEST(IsisRaster, EveryPixelTypeInBandSequentialStorage) {
    // Unsigned words have specials at both ends of the range, 3 low and 13 high, which no single
    // lower bound could express.
    std::vector<double> unsignedWord{0, 1, 2};
    for (const double v : Values(65523, 65535)) unsignedWord.push_back(v);
    // The "signedword" and "msb" row is in lower case to show that the label's values are matched
    // without regard to case. For the two floating-point types the bound is given by its bit
    // pattern, as a decimal literal could round to a neighbour.
    const std::vector<TypeCase> cases{
        {"UnsignedByte", "Msb", Element::U8, Order::Big, {0, 255}, std::nullopt},
        {"SignedByte", "Lsb", Element::S8, Order::Little, {-128, 127}, std::nullopt},
        {"UnsignedWord", "Msb", Element::U16, Order::Big, unsignedWord, std::nullopt},
        {"signedword", "msb", Element::S16, Order::Big, {}, -32753},
        {"SignedInteger", "Lsb", Element::S32, Order::Little, Values(-8388613, -8388609),
         std::nullopt},
        {"Real",
         "Msb",
         Element::F32,
         Order::Big,
         {},
         std::bit_cast<float>(std::uint32_t{0xFF7FFFFB})},
        {"Double",
         "Lsb",
         Element::F64,
         Order::Little,
         {},
         std::bit_cast<double>(std::uint64_t{0xFFEFFFFFFFFFFFFB})},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // TileSamples and TileLines stay in the label, so this also shows that they do not turn a
        // band-sequential cube into a tiled one.
        const std::string label =
            Edited({{"Tile\n", "BandSequential\n"}, {"SignedWord", c.type}, {"Lsb", c.order}});
        const auto read = ReadRasterFile(ReadIsisRaster, WriteCube(dir, label));
        ASSERT_TRUE(read) << c.type;
        const RasterArray& a = read->arrays.at(0);
        EXPECT_EQ(a.storage, Storage::BandSequential) << c.type;
        EXPECT_EQ(a.element, c.element) << c.type;
        EXPECT_EQ(a.order, c.expected) << c.type;
        EXPECT_EQ(a.specials, c.specials) << c.type;
        EXPECT_EQ(a.specialsBelow, c.below) << c.type;
    }
}

TEST(IsisRaster, ADetachedLabelLeadsToItsDataFileInAnyCase) {
    test::TempDir dir;
    // With the values in a file of their own, StartByte 1 means that file's first byte, hence
    // offset 0 below.
    const std::string label =
        Edited({{"  Object = Core\n", "  ^Core = data.cub\n  Object = Core\n"},
                {"StartByte   = 1025", "StartByte   = 1"}});
    test::WriteText(dir / "cube.lbl", label);
    // The label says data.cub, so on a file system that tells case apart an exact lookup would
    // miss this file.
    test::WriteText(dir / "DATA.CUB", std::string(64, '\x02'));
    const auto read = ReadRasterFile(ReadIsisRaster, dir / "cube.lbl");
    ASSERT_TRUE(read);
    // Nothing precedes the values in the data file, so no label bytes are counted, although
    // cube.lbl itself is not empty.
    EXPECT_EQ(read->labelBytes, 0u);
    // The path must carry the spelling found on disk, not the one in the label.
    EXPECT_EQ(read->arrays.at(0).file, dir / "DATA.CUB");
    EXPECT_EQ(read->arrays.at(0).offset, 0u);
    EXPECT_EQ(read->companions, std::vector<fs::path>{dir / "DATA.CUB"});
}

// One way to spoil the cube. Edits may be empty when the cut alone does the damage, and a cut of 0
// leaves the file whole.
struct Refusal {
    const char* what;
    std::vector<std::pair<std::string, std::string>> edits;
    const char* reason; // part of the refusal's text
    std::size_t cut = 0;
};

TEST(IsisRaster, DamagedAndHostileLabelsAreRefusedWithTheirReason) {
    const std::vector<Refusal> cases{
        {"absurd width", {{"Samples = 4", "Samples = 99999999"}}, "exceeds"},
        {"negative lines", {{"Lines   = 3", "Lines   = -3"}}, "Lines"},
        {"no bands", {{"Bands   = 2", "Bands   = 0"}}, "bands"},
        {"a million bands", {{"Bands   = 2", "Bands   = 1000000"}}, "bands"},
        {"no lines keyword", {{"      Lines   = 3\n", ""}}, "Dimensions.Lines"},
        {"empty tiles", {{"TileSamples = 2", "TileSamples = 0"}}, "tiles"},
        {"huge tiles", {{"TileLines   = 2", "TileLines   = 9000000"}}, "tiles"},
        {"no StartByte", {{"    StartByte   = 1025\n", ""}}, "StartByte"},
        {"StartByte zero", {{"StartByte   = 1025", "StartByte   = 0"}}, "StartByte"},
        {"StartByte not a number", {{"StartByte   = 1025", "StartByte   = lots"}}, "StartByte"},
        {"offset past any file",
         {{"StartByte   = 1025", "StartByte   = 99999999999999"}},
         "beyond"},
        {"unknown storage", {{"Format      = Tile", "Format      = Stripes"}}, "Stripes"},
        {"unknown pixel type", {{"SignedWord", "ComplexPair"}}, "ComplexPair"},
        {"unknown byte order", {{"ByteOrder  = Lsb", "ByteOrder  = Middle"}}, "Middle"},
        {"no Core", {{"Object = Core", "Object = Shell"}}, "Core"},
        {"data file missing",
         {{"  Object = Core\n", "  ^Core = gone.cub\n  Object = Core\n"}},
         "not there"},
        {"data file elsewhere",
         {{"  Object = Core\n", "  ^Core = \"../../thesis.cub\"\n  Object = Core\n"}},
         "outside"},
        {"data file is the label",
         {{"  Object = Core\n", "  ^Core = CUBE.cub\n  Object = Core\n"}},
         "itself"},
        {"label cut off", {}, "Dimensions", 150},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        // The cut of 150 ends the label seven bytes after the line "Group = Dimensions" (143 bytes
        // in), leaving only six blanks and the "S" of Samples, so the group has no sizes and no
        // end.
        const fs::path path = WriteCube(dir, Edited(c.edits), c.cut);
        // Gives an empty text when the cube was read after all. Mentions finds nothing in that, so
        // a damaged label that gets accepted fails the test too.
        const std::string refusal = RefusalOf(ReadIsisRaster, path);
        EXPECT_TRUE(test::Mentions(refusal, c.reason)) << c.what << ": \"" << refusal << "\"";
    }
}

// A legacy ISIS2 cube of 3 x 2 x 2 with a side and a bottom plane of 4-byte suffixes.
std::string Isis2Label(const std::string& type, const std::string& axes) {
    // ^QUBE = 2 counts records from 1, so the values start at (2 - 1) x 512 = byte 512. CORE_ITEMS
    // and SUFFIX_ITEMS follow the order of AXIS_NAME, which is why swapping the names alone
    // changes the layout.
    return "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\n"
           "RECORD_BYTES = 512\r\n^QUBE = 2\r\nObject = QUBE\r\n  AXES = 3\r\n"
           "  AXIS_NAME = " +
           axes +
           "\r\n  CORE_ITEMS = (3, 2, 2)\r\n"
           "  CORE_ITEM_BYTES = 2\r\n  CORE_ITEM_TYPE = " +
           type +
           "\r\n"
           "  SUFFIX_BYTES = 4\r\n  SUFFIX_ITEMS = (1, 1, 0)\r\nEnd_Object\r\nEnd\r\n";
}

TEST(IsisRaster, AnIsis2CubeWithSuffixPlanes) {
    test::TempDir dir;
    const fs::path path = dir / "legacy.cub";
    std::string bytes = Isis2Label("SUN_INTEGER", "(SAMPLE, LINE, BAND)");
    // A line is 3 x 2 bytes and a 4-byte suffix, 10 in all; two lines and a 16-byte bottom plane
    // make 36 a band, and two bands 72. The file is thus 512 + 72 = 584 bytes, with no slack.
    bytes.resize(512 + 2 * (2 * (3 * 2 + 4) + 4 * 4), '\0');
    test::WriteText(path, bytes);
    const auto label = ReadRasterFile(ReadIsisRaster, path);
    ASSERT_TRUE(label);
    const RasterArray& a = label->arrays.at(0);
    EXPECT_EQ(a.offset, 512u);
    EXPECT_EQ(a.element, Element::S16);
    EXPECT_EQ(a.order, Order::Big);
    EXPECT_EQ(a.lineSuffix, 4);     // one side-plane item behind each line
    EXPECT_EQ(a.bandSuffix, 4 * 4); // a bottom-plane line of 3 + 1 items
    EXPECT_EQ(a.specialsBelow, -32753.0);
    EXPECT_EQ(a.totalBytes(), 2 * (2 * (3 * 2 + 4) + 4 * 4));

    // The first axis runs fastest, so BAND in front means the bands alternate sample by sample.
    // The three labels from here on have no values behind them: the refusal has to come from the
    // label.
    test::WriteText(path, Isis2Label("PC_INTEGER", "(BAND, SAMPLE, LINE)"));
    EXPECT_TRUE(test::Mentions(RefusalOf(ReadIsisRaster, path), "interleaved"));
    test::WriteText(path, Isis2Label("SUN_INTEGER", "(LINE, SAMPLE, BAND)"));
    EXPECT_TRUE(test::Mentions(RefusalOf(ReadIsisRaster, path), "axes"));
    test::WriteText(path, Isis2Label("SUN_COMPLEX", "(SAMPLE, LINE, BAND)"));
    EXPECT_TRUE(test::Mentions(RefusalOf(ReadIsisRaster, path), "SUN_COMPLEX"));
}

TEST(IsisRaster, OtherFilesAreNotCubes) {
    test::TempDir dir;
    // Near misses: a PDS3 label that also has ^QUBE, an object name one letter too long, the start
    // of a VICAR label, an empty file, and one that ends before the equals sign.
    for (const char* text : {"PDS_VERSION_ID = PDS3\n^QUBE = 3\nEND\n", "Object = IsisCubes\n",
                             "LBLSIZE=100", "", "Object"}) {
        const fs::path path = dir / "other.cub";
        test::WriteText(path, text);
        // Not being a cube is an empty result and not an error; an exception here would fail the
        // test as well.
        EXPECT_FALSE(ReadRasterFile(ReadIsisRaster, path)) << text;
    }
}

} // namespace
} // namespace halvorin

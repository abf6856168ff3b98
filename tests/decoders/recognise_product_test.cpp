// "Alles erkennen": which product each kind of file is taken for, or that it is passed over.
#include "decoders.h"
#include "decompression_record.h"
#include "imq/test_encoder.h"
#include "pds_fixtures.h"
#include "product_fixtures.h"
#include "rawdata.h"
#include "recognise.h"
#include "run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using test::TempDir;
using namespace test::product;

// ---------------------------------------------------------------- which product a file is

struct Companion {
    // Written exactly as spelled. Some rows differ in letter case from the file they accompany,
    // such as ABCDEFG.BLU beside abcdefg.grn or C1.IMQ beside c1.xxx, so recognition has to pair
    // them even where the file system tells cases apart.
    std::string name;
    // Need not be valid for the name: ABCDEFGcol.png holds just the text "picture", so its row can
    // pass on the composite being there but not on reading it as a PNG.
    Bytes bytes;
};

// Rows fill this by position, so the order of the fields is part of the table. Exchanging title
// and name would still compile, because both are given as string literals, and each file would
// then be written under its title.
struct RecogniseCase {
    // Points at a string literal, which outlives the copies gtest keeps. It shows only in the
    // printed parameter: without a name generator gtest numbers the rows, so a filter selects them
    // by number, not by title.
    const char* title;
    std::string name;
    Bytes bytes;
    // Neighbours can change the answer: abcdefg.grn is viking-lander with only a .red beside it
    // and viking-lander-colour once the .blu is there too.
    std::vector<Companion> beside;
    std::string product; // command id; empty: passed over
};

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RecogniseCase. Without it a failing row would be shown as a dump of the object's raw bytes.
void PrintTo(const RecogniseCase& c, std::ostream* out) {
    *out << c.title;
}

class Recognise : public ::testing::TestWithParam<RecogniseCase> {};

// Lays out one row on disk, asks for its product and compares the id, so a row puts the file's
// name, its contents and its neighbours to the test together.
TEST_P(Recognise, TakesTheFileForItsProductOrPassesItOver) {
    const RecogniseCase& c = GetParam();
    // A fresh directory for each row keeps neighbours apart. A .blu left over from
    // ColourFrameFromItsGreen would turn GreenWithoutItsBlueIsAChannel, which uses the same file
    // name, into a colour frame.
    TempDir dir;
    test::WriteBytes(dir / c.name, c.bytes);
    // Companions have to be on disk before recognition runs: h1.lbl naming no mission is giotto
    // with H1.IMG beside it and passed over without.
    for (const Companion& companion : c.beside)
        test::WriteBytes(dir / companion.name, companion.bytes);
    RawData head;
    // The full command list is offered, not just the expected product, so a row also fails when
    // another product takes the file, such as viking-dtm for m0100123.img, whose name fits that
    // mask too.
    const Command* product = RecogniseProduct(Commands(), dir / c.name, head);
    // A null result becomes the empty string, the table's mark for passed over, so one comparison
    // covers both outcomes and a mismatch prints the id that was chosen.
    EXPECT_EQ(product ? product->id : std::string(), c.product);
}

// 640000 bytes, one byte for each pixel of 800 x 800. The size is what speaks for a .xxx that
// stands alone: this one is voyager-pass2, while 1000 bytes are passed over unless the compressed
// image lies beside them.
const Bytes kVoyagerFrame = Pattern(800 * 800);
// The same bytes serve as red, green and blue channel, so whether a row expects viking-lander,
// viking-lander-colour or nothing turns on names and neighbours alone.
const Bytes kLander = LanderChannel(1);

// Rows work in groups that hold one thing fixed and vary another, so change a row together with
// its relatives. The hand-made labels agree with the bytes behind them, which keeps a wrong size
// from deciding the row. The Galileo cube has 3 lines of 12 bytes, 4 prefix bytes and 4 samples of
// 2 bytes, hence Pattern(36). The raw Voyager frame has 1 header record and 3 lines of 6 bytes, 2
// prefix and 4 samples, hence Pattern(24). The record label gives 2 lines of 3 samples, hence
// Pattern(6).
INSTANTIATE_TEST_SUITE_P(
    Products, Recognise,
    ::testing::Values(
        RecogniseCase{"CassiniVicar", "N1489034146_2.IMG", CassiniFrame(), {}, "cassini"},
        RecogniseCase{"GalileoVicarWithLineMarkers", "6300r.img", GalileoFrame(), {}, "galileo"},
        // Names are no evidence: a frame is its product's under a name its menu command
        // skips, or a name of another product's form.
        RecogniseCase{
            "GalileoUnderANameItsCommandSkips", "c0532.img", GalileoFrame(), {}, "galileo"},
        RecogniseCase{"CassiniUnderANeutralName", "frame.img", CassiniFrame(), {}, "cassini"},
        RecogniseCase{"CassiniUnderGalileosName", "1234r.img", CassiniFrame(), {}, "cassini"},
        RecogniseCase{"PathfinderUnderANeutralName", "x.IMG", PathfinderFrame(), {}, "pathfinder"},
        RecogniseCase{"MarinerArchiveUnderALongName",
                      "mariner9_frame_0001.img",
                      MarinerFile(false),
                      {},
                      "mariner9-pds"},
        // Mariner 9's and 10's raw frames are alike but for the spacecraft their label
        // names: that decides, not the name.
        RecogniseCase{"MarinerRawUnderAnyNameWithItsNumber",
                      "frame.017",
                      MarinerFile(true),
                      {},
                      "mariner9-raw"},
        RecogniseCase{"Mariner10RawUnderAnyName",
                      "frame.017",
                      MarinerFile(true, "MVM73 FDS 1234"),
                      {},
                      "mariner10"},
        RecogniseCase{"Mariner10RawUnderMariner9sName",
                      "mme_0123.001",
                      MarinerFile(true, "MARINER 10 PIC 1234"),
                      {},
                      "mariner10"},
        // Naming neither: the menu command that lists the name.
        RecogniseCase{"UnnamedMarinerRawUnderMariner9sName",
                      "mme_0123.001",
                      MarinerFile(true, "PIC 1234"),
                      {},
                      "mariner9-raw"},
        RecogniseCase{"UnnamedMarinerRawUnderMariner10sName",
                      "mve_0123.001",
                      MarinerFile(true, "PIC 1234"),
                      {},
                      "mariner10"},
        RecogniseCase{"VikingDtmUnderANeutralName", "dtm.img", DtmFrame(), {}, "viking-dtm"},
        RecogniseCase{
            "LanderChannelUnderALongName", "lander_frame.bb3", kLander, {}, "viking-lander"},
        RecogniseCase{"GiottoLabelUnderAnyName",
                      "halley.lbl",
                      Text(GiottoLabel("MISSION_NAME = GIOTTO")),
                      {{"HALLEY.IMG", Pattern(6)}},
                      "giotto"},
        RecogniseCase{"VoyagerCleanedNotMagellan",
                      "c2069302CLEANED.img",
                      VoyagerCleanedFrame(),
                      {},
                      "voyager-cleaned"},
        RecogniseCase{"MagellanTile", "ff01.img", MagellanTile(), {}, "magellan"},
        RecogniseCase{"MagellanUnderItsOtherMask", "c01.img", MagellanTile(), {}, "magellan"},
        // m*.img is also the DTM's mask, *.img MESSENGER's.
        RecogniseCase{"MgsNotDtm", "m0100123.img", MgsFrame(), {}, "mgs"},
        RecogniseCase{"Messenger", "EN0001426030M.IMG", MessengerFrame(), {}, "messenger"},
        RecogniseCase{"Pathfinder", "i943630r.img", PathfinderFrame(), {}, "pathfinder"},
        // The MESSENGER decoder would draw it from its size: recognition wants the mission.
        // Its label describes the image, which the other missions' readers take.
        RecogniseCase{"PdsLabelNamingNoMission", "x.img", UnnamedPdsFrame(), {}, "generic"},
        RecogniseCase{"MarinerArchive", "mr9a0001.img", MarinerFile(false), {}, "mariner9-pds"},
        RecogniseCase{"Mariner9Raw", "mme_0123.001", MarinerFile(true), {}, "mariner9-raw"},
        RecogniseCase{
            "Mariner10Raw", "mve_0042.123", MarinerFile(true, "MVM73 FDS 1234"), {}, "mariner10"},
        RecogniseCase{"Mariner9RawUnderMariner10sName",
                      "mve_0042.123",
                      MarinerFile(true),
                      {},
                      "mariner9-raw"},
        RecogniseCase{"MarinerRawLabelSideFileIsNot", "mme_0123.lbl", MarinerFile(true), {}, ""},
        RecogniseCase{"VikingDtm", "s1234567.img", DtmFrame(), {}, "viking-dtm"},
        RecogniseCase{"LanderChannel", "abcdefg.sun", kLander, {}, "viking-lander"},
        RecogniseCase{"ColourFrameFromItsGreen",
                      "abcdefg.grn",
                      kLander,
                      {{"abcdefg.red", kLander}, {"ABCDEFG.BLU", kLander}},
                      "viking-lander-colour"},
        // Its red and blue channels belong to the composite.
        RecogniseCase{"RedChannelOfAColourFrame",
                      "abcdefg.red",
                      kLander,
                      {{"abcdefg.grn", kLander}, {"abcdefg.blu", kLander}},
                      ""},
        // Its green channel went with the composite (deletion on): still the frame's.
        RecogniseCase{"RedChannelOfAMadeComposite",
                      "abcdefg.red",
                      kLander,
                      {{"abcdefg.blu", kLander}, {"ABCDEFGcol.png", Text("picture")}},
                      ""},
        RecogniseCase{"GreenWithoutItsBlueIsAChannel",
                      "abcdefg.grn",
                      kLander,
                      {{"abcdefg.red", kLander}},
                      "viking-lander"},
        RecogniseCase{"GiottoDetachedLabel",
                      "h1.lbl",
                      Text(GiottoLabel("MISSION_NAME = GIOTTO")),
                      {{"H1.IMG", Pattern(6)}},
                      "giotto"},
        RecogniseCase{"UnnamedDetachedLabelWithItsImage",
                      "h1.lbl",
                      Text(GiottoLabel("TARGET_NAME = HALLEY")),
                      {{"H1.IMG", Pattern(6)}},
                      "giotto"},
        RecogniseCase{"UnnamedDetachedLabelWithoutImage",
                      "h1.lbl",
                      Text(GiottoLabel("TARGET_NAME = HALLEY")),
                      {},
                      ""},
        // The ".lbl" another command copied from an attached label.
        RecogniseCase{"CopyOfAnAttachedLabel",
                      "FHA01118.lbl",
                      Cut(MgsFrame(), 400),
                      {{"FHA01118.IMG", MgsFrame()}},
                      ""},
        RecogniseCase{
            "DecompressedVoyagerFrame", "c2064910.xxx", kVoyagerFrame, {}, "voyager-pass2"},
        RecogniseCase{"DecompressedVikingFrame",
                      "f427a03.xxx",
                      Pattern(1204 * 1056),
                      {},
                      "viking-orbiter-pass2"},
        RecogniseCase{"XxxOfNoFrameSizeAlone", "c1.xxx", Pattern(1000), {}, ""},
        RecogniseCase{"XxxBesideItsCompressedImage",
                      "c1.xxx",
                      Pattern(1000),
                      {{"C1.IMQ", CompressedImage(imq::Mission::Voyager)}},
                      "voyager-pass2"},
        RecogniseCase{"CompressedVoyager",
                      "c1.imq",
                      CompressedImage(imq::Mission::Voyager),
                      {},
                      "voyager-pass1"},
        RecogniseCase{"CompressedVikingOrbiter",
                      "f1.imq",
                      CompressedImage(imq::Mission::VikingOrbiter),
                      {},
                      "viking-orbiter-pass1"},
        // A product's label on another layout is not its product's frame: the other
        // missions' readers draw it from the label.
        RecogniseCase{"GalileoCubeIsNoSsiFrame",
                      "n0389703400.img",
                      Cat(test::VicarLabel(400, "FORMAT='HALF'  RECSIZE=12  NL=3  NS=4  NLB=0  "
                                                "NBB=4  MISSION='GALILEO'"),
                          Pattern(36)),
                      {},
                      "generic"},
        RecogniseCase{"VoyagerRawFrameIsNotACleanedOne",
                      "c2069302.img",
                      Cat(test::VicarLabel(400, "FORMAT='BYTE'  RECSIZE=6  NL=3  NS=4  NLB=1  "
                                                "NBB=2  LAB02='VGR-2   FDS 20693.02'"),
                          Pattern(24)),
                      {},
                      "generic"},
        RecogniseCase{"RecordLabelOfAnotherMissionIsNoDtm",
                      "s1234567.img",
                      Cat(RecordLabel({"PDS_VERSION_ID = PDS3", "SPACECRAFT_NAME = VOYAGER_2",
                                       "OBJECT = IMAGE", "  LINES = 2", "  LINE_SAMPLES = 3",
                                       "  SAMPLE_BITS = 8", "END_OBJECT = IMAGE", "END"}),
                          Pattern(6)),
                      {},
                      ""},
        RecogniseCase{"NoProductsMask", "N1489034146_2.txt", CassiniFrame(), {}, ""},
        RecogniseCase{"EmptyFileUnderAMask", "N1.img", {}, {}, ""},
        RecogniseCase{"TextUnderAMask", "notes.img", Text("nothing to see\n"), {}, ""}));

} // namespace
} // namespace halvorin

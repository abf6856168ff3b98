// One end-to-end run of each PDS-labelled product's command through halvorin-cli's run:
// the masks list the right files, pictures come out pixel for pixel, damaged files fail
// alone and are named.
#include "cli_run.h"
#include "decoders/pds_fixtures.h"
#include "pipeline/picture_readers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

struct Outcome {
    int status;
    std::string out, err;
};

// Runs one command line with a RunControl of its own, so no state of that kind passes from one run
// to the next. The streams are read only after RunCli has returned.
Outcome RunCommand(const std::vector<std::string>& args) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    return {status, o.str(), e.str()};
}

// Gives the pixels alone, without width or height, so a comparison with it checks the values and
// their number but not the picture's shape.
std::vector<std::uint8_t> Png(const fs::path& path) {
    return test::ReadPng(test::ReadBytes(path)).pixels;
}

TEST(PdsCommands, ListedWithTheirCaptions) {
    const Outcome o = RunCommand({"--list"});
    for (const char* line : {"pathfinder\tPathfinder Raw\n", "mgs\tMGS RAW\n", "giotto\tGiotto\n",
                             "magellan\tMagellan\n", "messenger\tMessenger\n"})
        EXPECT_NE(o.out.find(line), std::string::npos) << line << o.out;
}

TEST(PdsCommands, Pathfinder) {
    test::TempDir dir;
    const std::string label =
        test::LabelText({"PDS_VERSION_ID = PDS3", "MISSION_NAME = PATHFINDER", "RECORD_BYTES = 128",
                         "LABEL_RECORDS = 1", "LINES = 2", "LINE_SAMPLES = 3"},
                        128);
    // The label fills RECORD_BYTES x LABEL_RECORDS = 128 bytes, and the 2 x 3 words follow
    // directly. The upper-case name in a subfolder also checks that the mask ignores case and that
    // subfolders are searched.
    test::WriteBytes(dir / "sub" / "I0001.IMG",
                     test::Join(label, test::WordsMsb({100, 200, 300, 400, 500, 1100})));
    test::WriteBytes(dir / "x0001.img", test::Join(label, test::WordsMsb({1, 2, 3, 4, 5, 6})));
    test::WriteBytes(dir / "i0002.img", test::Join(label, {})); // nothing behind the label
    const Outcome o = RunCommand({"pathfinder", dir.path().string()});
    EXPECT_EQ(o.status, kExitSomeFailed);
    EXPECT_NE(o.err.find("i0002.img"), std::string::npos) << o.err;
    // The words are stretched from their own lowest and highest value, with fractions cut off. The
    // span is 1100 - 100 = 1000, so 200 gives 100 x 255 / 1000 = 25.5, drawn as 25.
    EXPECT_EQ(Png(dir / "sub" / "I0001.png"), (std::vector<std::uint8_t>{0, 25, 51, 76, 102, 255}));
    EXPECT_TRUE(fs::exists(dir / "sub" / "I0001.lbl"));
    // Its content is a valid product, so only the name can have kept it out of the run.
    EXPECT_FALSE(fs::exists(dir / "x0001.png"));
    EXPECT_FALSE(fs::exists(dir / "i0002.png"));
    EXPECT_FALSE(fs::exists(dir / "i0002.lbl"));
}

TEST(PdsCommands, Mgs) {
    test::TempDir dir;
    // ^IMAGE counts records from 1: record 76 of 4 bytes starts at 75 x 4 = 300, just where the
    // padded label ends.
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID = PDS3", "MISSION_NAME = MARS_GLOBAL_SURVEYOR",
         "RECORD_BYTES                   = 4", "^IMAGE                         = 76",
         "LINES                        = 2", "LINE_SAMPLES                 = 4"},
        300);
    const auto pixels = test::Pattern(8);
    auto data = pixels;
    data.insert(data.end(), {1, 2, 3}); // stray bytes after the image
    test::WriteBytes(dir / "FHA01118.IMG", test::Join(label, data));
    // The label claims 900 x 900 = 810000 pixels and two bytes follow, so this file must fail
    // without leaving a picture or a label behind.
    test::WriteBytes(dir / "big.img",
                     test::Join(test::LabelText({"LINES = 900", "LINE_SAMPLES = 900"}), {1, 2}));
    const Outcome o = RunCommand({"mgs", dir.path().string(), "--jobs", "2"});
    EXPECT_EQ(o.status, kExitSomeFailed);
    EXPECT_NE(o.err.find("big.img"), std::string::npos) << o.err;
    // The bytes arrive unchanged, with no stretch, and the three stray ones are left out.
    EXPECT_EQ(Png(dir / "FHA01118.png"), pixels);
    EXPECT_EQ(test::ReadBytes(dir / "FHA01118.lbl").size(), 300u);
    EXPECT_FALSE(fs::exists(dir / "big.png"));
    EXPECT_FALSE(fs::exists(dir / "big.lbl"));
}

TEST(PdsCommands, Giotto) {
    test::TempDir dir;
    // The pointer is a file name here, not a record number, so the label describes an image in a
    // second file. The two names differ in case, and the picture takes the label's spelling.
    const std::string detached = test::LabelText(
        {"PDS_VERSION_ID = PDS3", "^IMAGE = \"HMC00271.IMG\"", "OBJECT = IMAGE", "LINES = 2",
         "LINE_SAMPLES = 2", "SAMPLE_BITS = 16", "END_OBJECT = IMAGE", "END"});
    test::WriteText(dir / "hmc00271.lbl", detached);
    test::WriteBytes(dir / "HMC00271.IMG", test::WordsMsb({10, 20, 30, 40}));
    // Another command's copy of an attached label beside its image: not a Giotto pair.
    const std::string attached =
        test::LabelText({"RECORD_BYTES = 64", "^IMAGE = 2", "LINES = 1", "LINE_SAMPLES = 4"}, 64);
    // With ^IMAGE = 2 and 64-byte records the image would sit in the label's own file, which is
    // how this label can be told from a detached one.
    test::WriteText(dir / "m.lbl", attached);
    test::WriteBytes(dir / "m.img", test::Join(attached, {1, 2, 3, 4}));
    // Its ^IMAGE names an image that is not there, nor is one of its own name.
    std::string lonely = detached;
    // Both names have eight characters, so the label keeps its length and only the pointer
    // changes.
    lonely.replace(lonely.find("HMC00271"), 8, "LONELY01");
    test::WriteText(dir / "lonely.lbl", lonely);

    const Outcome o = RunCommand({"giotto", dir.path().string(), "--delete-raw"});
    // The summary counts 0 failed, yet the status is not kExitOk: a file that is not this product
    // is enough for that.
    EXPECT_EQ(o.status, kExitSomeFailed);
    // A label whose image is not there is no Giotto pair.
    EXPECT_NE(o.err.find("lonely.lbl: not a file of this product"), std::string::npos) << o.err;
    // The other command's label is listed by the mask and passed over: the counts add up.
    EXPECT_NE(o.out.find("3 files: 1 converted, 0 failed, 1 not this product, 1 passed over; "
                         "1 deleted, 0 kept"),
              std::string::npos)
        << o.out;
    // 16-bit samples stretched over their own span of 30: 20 gives 10 x 255 / 30 = 85.
    EXPECT_EQ(Png(dir / "hmc00271.png"), (std::vector<std::uint8_t>{0, 85, 170, 255}));
    EXPECT_FALSE(fs::exists(dir / "m.png"));
    // The listed label is the raw file; the image beside it stays.
    EXPECT_FALSE(fs::exists(dir / "hmc00271.lbl"));
    EXPECT_TRUE(fs::exists(dir / "HMC00271.IMG"));
    // Only a converted file is deleted, so a label that led to no picture survives --delete-raw.
    EXPECT_TRUE(fs::exists(dir / "lonely.lbl"));
}

TEST(PdsCommands, Magellan) {
    test::TempDir dir;
    // A tile is a 2048-byte label and 1024 x 1024 single-byte pixels. The pattern first fills all
    // of it, then the label text, padded with blanks to its full LBLSIZE, overwrites the start.
    auto tile = test::Pattern(2048 + 1024 * 1024);
    std::string vicar = "LBLSIZE=2048  FORMAT='BYTE'  NL=1024  NS=1024  ";
    vicar.resize(2048, ' ');
    std::copy(vicar.begin(), vicar.end(), tile.begin());
    test::WriteBytes(dir / "ff01.img", tile);
    test::WriteBytes(dir / "C01.IMG", tile);
    test::WriteBytes(dir / "f01.img", tile);
    // As long as a tile's label but without label text or pixels. The name fits the mask, so the
    // file is tried and reported, unlike f01.img, which is never listed.
    test::WriteBytes(dir / "ff02.img", test::Pattern(2048));
    const Outcome o = RunCommand({"magellan", dir.path().string()});
    EXPECT_EQ(o.status, kExitSomeFailed);
    EXPECT_NE(o.err.find("ff02.img"), std::string::npos) << o.err;
    const std::vector<std::uint8_t> want(tile.begin() + 2048, tile.end());
    EXPECT_EQ(Png(dir / "ff01.png"), want);
    EXPECT_EQ(Png(dir / "C01.png"), want);
    EXPECT_FALSE(fs::exists(dir / "f01.png"));
    EXPECT_FALSE(fs::exists(dir / "ff02.png"));
}

TEST(PdsCommands, Messenger) {
    test::TempDir dir;
    const std::string label = test::LabelText(
        {"PDS_VERSION_ID       = PDS3", "MISSION_NAME = MESSENGER", "RECORD_BYTES         = 256",
         "^IMAGE               = 2", "OBJECT = IMAGE", "  LINES        = 1", "  LINE_SAMPLES = 4",
         "  SAMPLE_TYPE  = MSB_UNSIGNED_INTEGER", "  SAMPLE_BITS  = 16", "END_OBJECT = IMAGE",
         "END"},
        256);
    // ^IMAGE = 2 with 256-byte records puts the image at byte 256, right behind the padded label.
    test::WriteBytes(dir / "EN0001.IMG", test::Join(label, test::WordsMsb({985, 2009, 1497, 985})));
    test::WriteBytes(dir / "EN0002.IMG", test::Pattern(1000)); // no label, below every rung
    const Outcome o = RunCommand({"messenger", dir.path().string()});
    EXPECT_EQ(o.status, kExitSomeFailed);
    EXPECT_NE(o.err.find("EN0002.IMG"), std::string::npos) << o.err;
    // The span is 2009 - 985 = 1024, so 1497 gives 512 x 255 / 1024 = 127.5, cut to 127. A factor
    // of 256 would give 128, so this value tells the two scalings apart.
    EXPECT_EQ(Png(dir / "EN0001.png"), (std::vector<std::uint8_t>{0, 255, 127, 0}));
    // The side file holds the whole label record, padding included.
    EXPECT_EQ(test::ReadBytes(dir / "EN0001.lbl").size(), 256u);
    EXPECT_FALSE(fs::exists(dir / "EN0002.png"));
    EXPECT_FALSE(fs::exists(dir / "EN0002.lbl"));
}

} // namespace
} // namespace halvorin::cli

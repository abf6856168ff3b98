// Damage of the VICAR, Viking and Mariner products that only their own layouts can have.
#include "damaged_files.h"
#include "recognise.h"
#include "run.h"
#include "temp_dir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>
namespace halvorin {
namespace {
namespace fs = std::filesystem;
using namespace test::damaged;

// The VICAR products: label numbers that point outside any file, a value that never
// meets a blank, and small frames of each kind cut at every length.
std::vector<std::uint8_t> VicarFile(const std::string& items, std::size_t lblsize, std::size_t body,
                                    std::uint8_t fill) {
    std::string label = "LBLSIZE=" + std::to_string(lblsize) + "  " + items;
    label.resize(lblsize, ' ');
    std::vector<std::uint8_t> bytes = Text(label);
    bytes.resize(bytes.size() + body, fill);
    return bytes;
}

std::vector<Hostile> VicarHostileFiles() {
    std::vector<Hostile> files;
    files.push_back({"HeaderRecordsBeyondAnyFile",
                     VicarFile("FORMAT='HALF'  RECSIZE=40  NL=10  NS=16  NLB=2147483647  "
                               "INTFMT='LOW'",
                               256, 2000, 0x81),
                     false}); // the cleaned frames have no header records: a picture there

    files.push_back(
        {"HugeRecsize", VicarFile("RECSIZE=2147483647  NL=10  NS=16  NLB=1", 256, 2000, 7), false});
    std::string huge = "LBLSIZE=2147483647  FORMAT='HALF'  RECSIZE=16  NL=10  NS=8";
    huge.resize(2256, ' ');
    files.push_back({"HugeLblsize", Text(huge), true});
    std::string unended = "LBLSIZE=40  NL=2  NS=2  FORMAT='";
    unended.resize(4000, 'x'); // no blank anywhere behind FORMAT=
    files.push_back({"FormatNeverEnded", Text(unended), false});
    files.push_back(
        {"NumbersBeyond32Bits",
         VicarFile("RECSIZE=4294967312  NL=4294967306  NS=4294967312  NLB=1", 256, 2000, 7), true});
    return files;
}

const std::vector<std::pair<std::string, std::string>>& VicarCommands() {
    static const std::vector<std::pair<std::string, std::string>> commands = {
        {"cassini", "N1234567890_1.img"}, {"voyager-cleaned", "c1234567CLEANED.img"}};
    return commands;
}

TEST(VicarDamagedFiles, HostileLabelsFailCleanly) {
    for (const auto& [id, name] : VicarCommands()) {
        const Command* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        for (const Hostile& file : VicarHostileFiles()) {
            test::TempDir dir;
            test::WriteBytes(dir / name, file.bytes);
            for (bool stretch : {false, true})
                ExpectCleanDecode(*command, dir / name, stretch, file.mustFail,
                                  id + " " + file.name);
        }
    }
}

TEST(VicarDamagedFiles, FramesCutAtEveryLength) {
    // A 16-bit Cassini-like frame (header record, 4-byte prefixes, little-endian) and an
    // 8-bit cleaned-Voyager-like one; each command reads both dialects.
    std::vector<std::vector<std::uint8_t>> frames = {
        VicarFile("FORMAT='HALF'  RECSIZE=16  NL=5  NS=6  NLB=1  INTFMT='LOW'", 200, 96, 0),
        VicarFile("FORMAT='BYTE'  NL=5  NS=6", 200, 30, 0)};
    for (auto& frame : frames)
        for (std::size_t k = 200; k < frame.size(); ++k)
            frame[k] = static_cast<std::uint8_t>(k * 37);
    for (const auto& [id, name] : VicarCommands()) {
        const Command* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        test::TempDir dir;
        for (std::size_t f = 0; f < frames.size(); ++f)
            for (std::size_t cut = 0; cut <= frames[f].size(); ++cut) {
                // A fresh file each time: rewriting one in place makes the file system
                // flush it, which would slow this loop down to seconds.
                const fs::path input = dir / (std::to_string(f) + "-" + std::to_string(cut)) / name;
                test::WriteBytes(input, {frames[f].begin(),
                                         frames[f].begin() + static_cast<std::ptrdiff_t>(cut)});
                ExpectCleanDecode(*command, input, cut % 2 == 0, cut <= 200,
                                  id + " cut at " + std::to_string(cut));
            }
    }
}

// Damage only the Viking products can have: record chains that run past the file, END
// markers cut off at its end, sample sizes out of all proportion, companions that are
// empty, shorter than their frame or not files at all.
struct VikingDamage {
    std::string name;
    std::string command;
    std::string file;
    std::vector<std::uint8_t> bytes;
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> beside; // empty: a folder
};

std::vector<VikingDamage> VikingDamages() {
    const std::string lander = " LINES = 4\r\n LINE_SAMPLES = 5\r\nEND\r\n";
    std::vector<VikingDamage> d;
    // A first record claiming 65535 bytes, odd, in a file of 300: its pad byte lies far out.
    std::vector<std::uint8_t> chain{0xFF, 0xFF};
    chain.resize(300, 'A');
    d.push_back({"DtmRecordChainPastTheFile", "viking-dtm", "m1.img", chain, {}});
    // The END record's pad byte would be the byte after the file.
    auto endLast = Records({"  LINES = 2", "  LINE_SAMPLES = 2"});
    endLast = Joined(endLast, 40, 9);
    endLast.insert(endLast.end(), {3, 0, 'E', 'N', 'D'});
    d.push_back({"DtmEndRecordLastInTheFile", "viking-dtm", "m2.img", endLast, {}});
    d.push_back(
        {"DtmSampleBitsHuge",
         "viking-dtm",
         "s3.img",
         Joined(Records({"  LINES = 1", "  LINE_SAMPLES = 1", "  SAMPLE_BITS = 2147483647", "END"}),
                100, 7),
         {}});
    d.push_back({"DtmSixteenBitsOddLength",
                 "viking-dtm",
                 "m4.img",
                 Joined(Records({"  LINES = 3", "  LINE_SAMPLES = 3", "  SAMPLE_BITS = 16", "END"}),
                        17, 200),
                 {}});
    auto cutLabel = Records({"  LINES = 3", "  LINE_SAMPLES = 3", "  SAMPLE_BITS = 16"});
    cutLabel.erase(cutLabel.end() - 7, cutLabel.end());
    d.push_back({"DtmCutInsideTheLabel", "viking-dtm", "m5.img", cutLabel, {}});

    d.push_back({"LanderEndMarkerIsTheLastByte", "viking-lander", "ABCDEFG.sun", Text(lander), {}});
    d.push_back({"LanderEndMarkerCutOff",
                 "viking-lander",
                 "ABCDEFG.sun",
                 Text(" LINES = 1\r\n LINE_SAMPLES = 3\r\nEND\r"),
                 {}});
    d.push_back({"LanderHugeLines",
                 "viking-lander",
                 "ABCDEFG.red",
                 Joined(Text(" LINES = 2147483647\r\n LINE_SAMPLES = 1\r\nEND\r\n"), 100, 1),
                 {}});
    d.push_back({"LanderOneWideLine",
                 "viking-lander",
                 "ABCDEFG.bb1",
                 Joined(Text(" LINES = 1\r\n LINE_SAMPLES = 65535\r\nEND\r\n"), 70000, 1),
                 {}});

    const auto green = Joined(Text(lander), 20, 77);
    d.push_back({"ColourEmptyCompanions",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.red", {}}, {"ABCDEFG.blu", {}}}});
    d.push_back({"ColourOneByteCompanions",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.RED", {1}}, {"ABCDEFG.BLU", {2}}}});
    d.push_back({"ColourCompanionIsAFolder",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 green,
                 {{"ABCDEFG.red", Text("x")}, {"ABCDEFG.blu", {}}}});
    d.push_back({"ColourGreenCutBeforeItsImage",
                 "viking-lander-colour",
                 "ABCDEFG.grn",
                 Text(" LINES = 800\r\nEND\r\n"),
                 {{"ABCDEFG.red", green}, {"ABCDEFG.blu", green}}});
    return d;
}

class VikingDamagedFiles : public ::testing::TestWithParam<VikingDamage> {};

TEST_P(VikingDamagedFiles, FailCleanlyOrFitTheBitmap) {
    const VikingDamage& c = GetParam();
    const Command& command = *FindCommand(c.command);
    test::TempDir dir;
    const fs::path input = dir / c.file;
    test::WriteBytes(input, c.bytes);
    for (const auto& [name, bytes] : c.beside) {
        if (c.name == "ColourCompanionIsAFolder" && bytes.empty())
            fs::create_directory(dir / name);
        else
            test::WriteBytes(dir / name, bytes);
    }
    for (const bool stretch : {false, true}) {
        RawData raw;
        Bitmap bitmap(800, 800, PixelFormat::Grey8);
        BrightnessRange range;
        CompanionBuffers companions;
        const fs::path base = command.outputBase ? command.outputBase(input) : input;
        DecodeContext context{raw, bitmap, range, stretch, base, &companions};
        try {
            const DecodeResult result = DecodeFile(command, input, context);
            EXPECT_GE(result.rows, 1);
            EXPECT_LE(result.rows, bitmap.height());
            EXPECT_LE(static_cast<long long>(bitmap.width()) * bitmap.height(), kMaxPixels);
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        } catch (const LabelValueError&) {
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Viking, VikingDamagedFiles, ::testing::ValuesIn(VikingDamages()),
                         [](const ::testing::TestParamInfo<VikingDamage>& param) {
                             return param.param.name;
                         });

// Mariner files (968-byte records): one byte short of the first line, a line and a byte,
// labels of codes without ASCII, and sizes at and past the product's 4 MiB cap, under the
// archive name and both raw names.
struct MarinerDamage {
    std::string name;
    std::size_t size;
    std::uint8_t fill;
    bool mustFail;
    int rows;
    bool complete;
};

class DamagedMarinerFiles
    : public ::testing::TestWithParam<std::tuple<const char*, MarinerDamage, bool>> {};

TEST_P(DamagedMarinerFiles, FailCleanlyOrDrawWhatTheRecordsHold) {
    const auto& [id, damage, stretch] = GetParam();
    const Command& command = *FindCommand(id);
    test::TempDir dir;
    const fs::path input = dir / (std::string(id) == "mariner9-pds" ? "mr9a0001.img"
                                  : std::string(id) == "mariner10"  ? "mve_0123.001"
                                                                    : "mme_0123.001");
    test::WriteBytes(input, std::vector<std::uint8_t>(damage.size, damage.fill));
    RawData raw;
    Bitmap bitmap(800, 800, PixelFormat::Grey8);
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, stretch, input};
    if (damage.mustFail) {
        try {
            DecodeFile(command, input, context);
            ADD_FAILURE() << "decoded";
        } catch (const DecodeError&) {
        } catch (const IoError&) {
        }
        return;
    }
    const DecodeResult result = DecodeFile(command, input, context);
    EXPECT_EQ(result.rows, damage.rows);
    EXPECT_EQ(result.complete, damage.complete);
    EXPECT_EQ(bitmap.width(), 832);
    EXPECT_EQ(bitmap.height(), damage.rows);
    // Every pixel is the fill byte, stretched or not: a flat image keeps its level.
    for (int y = 0; y < damage.rows; ++y)
        for (int x = 0; x < 832; ++x) ASSERT_EQ(bitmap.row(y)[x], damage.fill) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    Mariner, DamagedMarinerFiles,
    ::testing::Combine(
        ::testing::Values("mariner9-pds", "mariner9-raw", "mariner10"),
        ::testing::Values(MarinerDamage{"OneByteShortOfALine", 1935, 0x40, true, 0, false},
                          MarinerDamage{"LabelRecordAlone", 968, 0xC1, true, 0, false},
                          MarinerDamage{"LabelWithoutAsciiAndOneLine", 1936, 0xFF, false, 1, true},
                          MarinerDamage{"OneLineAndAByte", 1937, 0x3F, false, 1, false},
                          MarinerDamage{"AtTheCap", std::size_t{4} << 20, 0xBB, false, 700, true},
                          MarinerDamage{"PastTheCap", (std::size_t{4} << 20) + 1, 0x11, true, 0,
                                        false}),
        ::testing::Bool()),
    [](const auto& param) {
        std::string name = std::string(std::get<0>(param.param)) + "_" +
                           std::get<1>(param.param).name +
                           (std::get<2>(param.param) ? "_stretched" : "");
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

} // namespace
} // namespace halvorin

/*
 * Runs the three Mariner commands in process, from argument parsing to finished files, and checks
 * the exit status, both output streams and what is left on disk. MarinerFile makes the input from
 * a simple fill rule, so the expected pixels can be computed and no stored pictures are needed.
 * Cli hands back the run's status and text, and a temporary folder keeps each run's files apart.
 */
#include "cli_run.h"
#include "pipeline/picture_readers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

constexpr std::size_t kRecord = 968;

// A Mariner file whose line k (from 0) holds the value 10 + k in every pixel; an EBCDIC
// "PIC" label for raw files, an ASCII one for archive files.
std::vector<std::uint8_t> MarinerFile(std::size_t lines, bool raw) {
    // One record more than there are lines, for the label in front: 20 lines give 21 x 968 = 20328
    // bytes.
    std::vector<std::uint8_t> bytes((lines + 1) * kRecord, 0);
    for (std::size_t k = kRecord; k < bytes.size(); ++k)
        bytes[k] = static_cast<std::uint8_t>(10 + k / kRecord - 1);
    const std::vector<std::uint8_t> label = raw ? std::vector<std::uint8_t>{0xD7, 0xC9, 0xC3}
                                                : std::vector<std::uint8_t>{'P', 'I', 'C'};
    std::copy(label.begin(), label.end(), bytes.begin());
    return bytes;
}

int Cli(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    out = o.str();
    err = e.str();
    return status;
}

struct CliCase {
    const char* id;
    const char* input;
    const char* picture;
    const char* label;
    bool raw;
};

TEST(MarinerCli, EachCommandConvertsItsFilesEndToEnd) {
    for (const CliCase& c :
         {CliCase{"mariner9-pds", "mr9a0001.img", "mr9a0001.png", "mr9a0001.lbl", false},
          CliCase{"mariner9-raw", "mme_0123.001", "mme_0123001.png", "mme_0123001.lbl", true},
          CliCase{"mariner10", "mve_0042.17", "mve_004217.png", "mve_004217.lbl", true}}) {
        test::TempDir dir;
        // The file lies one folder below the one named on the command line, so the run has to
        // search subfolders to find it.
        test::WriteBytes(dir / "vol" / c.input, MarinerFile(20, c.raw));
        std::string out, err;
        EXPECT_EQ(Cli({c.id, dir.path().string(), "--jobs", "2"}, out, err), kExitOk) << err;
        EXPECT_EQ(out, std::string(c.id) + ": 1 file: 1 converted, 0 failed\n") << out;
        const auto png = test::ReadPng(test::ReadBytes(dir / "vol" / c.picture));
        ASSERT_EQ(png.width, 832);
        ASSERT_EQ(png.height, 20);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 832; ++x)
                ASSERT_EQ(png.pixels[static_cast<std::size_t>(y * 832 + x)], 10 + y) << c.id;
        // The raw label's D7 C9 C3 must come out as ASCII, and the zeros filling the rest of the
        // label record must be gone.
        const auto label = test::ReadBytes(dir / "vol" / c.label);
        EXPECT_EQ(std::string(label.begin(), label.end()), "PIC") << c.id;
    }
}

TEST(MarinerCli, ShortArchiveFileIsNamedWithItsReason) {
    test::TempDir dir;
    // 1935 is 2 x 968 - 1, one byte less than a label record and one line.
    test::WriteBytes(dir / "mr9a0001.img", std::vector<std::uint8_t>(1935, 'L'));
    std::string out, err;
    EXPECT_EQ(Cli({"mariner9-pds", dir.path().string()}, out, err), kExitSomeFailed);
    EXPECT_NE(err.find("mr9a0001.img"), std::string::npos) << err;
    // Too short for a label record and a line: not taken for a Mariner file at all.
    EXPECT_NE(err.find("not a file of this product"), std::string::npos) << err;
}

TEST(MarinerCli, ListShowsTheThreeCommands) {
    std::string out, err;
    EXPECT_EQ(Cli({"--list"}, out, err), kExitOk);
    EXPECT_NE(out.find("mariner9-pds\tMariner 9 PDS Daten\n"), std::string::npos) << out;
    EXPECT_NE(out.find("mariner9-raw\tMariner 9 Rohdaten\n"), std::string::npos) << out;
    EXPECT_NE(out.find("mariner10\tMariner 10\n"), std::string::npos) << out;
}

} // namespace
} // namespace halvorin::cli

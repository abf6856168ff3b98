// The two VICAR commands end to end: argv to pictures on disk, read back.
#include "cli_run.h"
#include "decoders/vicar_files.h"
#include "pipeline/picture_readers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

// Both pointers must be valid: they are written after each run, and what they held before is
// replaced. A test can therefore use the same strings for several runs.
int RunArgs(const std::vector<std::string>& args, std::string* out, std::string* err) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    *out = o.str();
    *err = e.str();
    return status;
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value. The pixels are
// thus returned even when the size is wrong, and the caller's comparison still runs.
std::vector<std::uint8_t> PngPixels(const fs::path& path, int width, int height) {
    const test::DecodedPicture png = test::ReadPng(test::ReadBytes(path));
    EXPECT_EQ(png.width, width) << path;
    EXPECT_EQ(png.height, height) << path;
    return png.pixels;
}

TEST(VicarCli, ListShowsBothCommands) {
    std::string out, err;
    EXPECT_EQ(RunArgs({"--list"}, &out, &err), kExitOk);
    EXPECT_NE(out.find("cassini\tCassini RAW\n"), std::string::npos) << out;
    EXPECT_NE(out.find("voyager-cleaned\tVoyager korrigiert\n"), std::string::npos) << out;
}

// A Cassini frame of ns x nl with a header record and 24-byte prefixes, 8-bit samples
// x + y, or 16-bit samples 1000 + 10 x.
std::vector<std::uint8_t> CassiniFrame(int ns, int nl, bool wide) {
    // A record is the prefix and one line of samples: 24 + 32 = 56 bytes for the narrow frame, 24
    // + 26 x 2 = 76 for the wide one.
    const int recsize = 24 + ns * (wide ? 2 : 1);
    auto bytes =
        test::VicarLabel(512, "RECSIZE=" + std::to_string(recsize) + "  NL=" + std::to_string(nl) +
                                  "  NS=" + std::to_string(ns) + "  NLB=1  ");
    // The one header record that NLB=1 announces. A decoder that did not skip it would draw 0xff
    // bytes and shift every line.
    bytes.resize(bytes.size() + static_cast<std::size_t>(recsize), 0xff);
    for (int y = 0; y < nl; ++y) {
        // Read as a wide sample, a prefix would be 0xffff. Taken into the range it would push the
        // maximum far above 1250 and darken the whole picture.
        bytes.resize(bytes.size() + 24, 0xff);
        for (int x = 0; x < ns; ++x) {
            if (wide)
                test::AppendSample16(bytes, 1000 + 10 * x, false);
            else
                bytes.push_back(static_cast<std::uint8_t>(x + y));
        }
    }
    return bytes;
}

TEST(VicarCli, CassiniConvertsNarrowAndWideFrames) {
    test::TempDir dir;
    test::WriteBytes(dir / "N1000000000_1.IMG", CassiniFrame(32, 20, false));
    test::WriteBytes(dir / "sub" / "W1000000001_1.img", CassiniFrame(26, 10, true));
    test::WriteBytes(dir / "x1000000002_1.img", CassiniFrame(8, 8, false)); // no mask matches
    std::string out, err;
    // Stops the test on failure, since the pictures read further down would not exist.
    ASSERT_EQ(RunArgs({"cassini", dir.path().string(), "--jobs", "2"}, &out, &err), kExitOk) << err;
    EXPECT_EQ(out, "cassini: 2 files: 2 converted, 0 failed\n");

    std::vector<std::uint8_t> narrow, wide;
    // 8-bit samples are expected as they are, without a stretch; the largest is 31 + 19 = 50.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 32; ++x) narrow.push_back(static_cast<std::uint8_t>(x + y));
    // The samples run from 1000 to 1250, a span of 250. For x = 1 that gives 2560 / 250 = 10, and
    // for x = 25 it gives 256, which has to be held at 255.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 26; ++x) // (10 x) x 256 / 250, the last clamped
            wide.push_back(static_cast<std::uint8_t>(std::min(255, 10 * x * 256 / 250)));
    EXPECT_EQ(PngPixels(dir / "N1000000000_1.png", 32, 20), narrow);
    EXPECT_EQ(PngPixels(dir / "sub" / "W1000000001_1.png", 26, 10), wide);
    EXPECT_TRUE(fs::exists(dir / "N1000000000_1.lbl"));
    EXPECT_FALSE(fs::exists(dir / "x1000000002_1.png"));
}

TEST(VicarCli, VoyagerCleanedConvertsAndNamesTheFileItCannotRead) {
    test::TempDir dir;
    // RECSIZE is 3 samples of 2 bytes, with no header records and the low byte first. The samples
    // are signed, so the lowest is -300.
    auto frame = test::VicarLabel(200, "FORMAT='HALF'  RECSIZE=6  NLB=0  NL=2  NS=3  INTFMT='LOW'");
    for (int v : {-300, -200, -100, 0, 100, 210}) test::AppendSample16(frame, v, true);
    test::WriteBytes(dir / "c2000000CLEANED.img", frame);
    // NL=0 leaves no lines to draw. The bytes behind the label are there so that the file does not
    // fail merely for ending at its label.
    auto broken = test::VicarLabel(200, "FORMAT='BYTE'  RECSIZE=3  NLB=0  NL=0  NS=3");
    broken.resize(300, 7);
    test::WriteBytes(dir / "c2000001CLEANED.img", broken);
    std::string out, err;
    EXPECT_EQ(RunArgs({"voyager-cleaned", dir.path().string(), "--jobs", "1"}, &out, &err),
              kExitSomeFailed);
    EXPECT_EQ(out, "voyager-cleaned: 2 files: 1 converted, 1 failed\n");
    EXPECT_NE(err.find("c2000001CLEANED.img"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "c2000001CLEANED.png"));
    // (v + 300) x 255 / 510
    EXPECT_EQ(PngPixels(dir / "c2000000CLEANED.png", 3, 2),
              (std::vector<std::uint8_t>{0, 50, 100, 150, 200, 255}));
    // The side file is not a byte copy of the label: the blanks between items have become line
    // ends. The first three items take 11 + 2 + 13 + 2 + 9 = 37 characters.
    const auto label = test::ReadBytes(dir / "c2000000CLEANED.lbl");
    EXPECT_EQ(std::string(label.begin(), label.begin() + 37),
              "LBLSIZE=200\r\nFORMAT='HALF'\r\nRECSIZE=6");
}

} // namespace
} // namespace halvorin::cli

// The three Viking commands end to end through halvorin-cli's library: listed, converted,
// pictures read back.
#include "cli_run.h"
#include "pipeline/picture_readers.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Replaces both strings on each call, so a test can run two commands in a row and check only the
// latest output.
int RunArgs(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    out = o.str();
    err = e.str();
    return status;
}

Bytes WithImage(const std::string& label, const Bytes& image) {
    Bytes file(label.begin(), label.end());
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

// Counts up in steps and wraps at 256: step 90 gives 0, 90, 180, 14, 104, 194. Different steps
// make the colour channels tell apart.
Bytes Ramp(std::size_t n, int step) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * step % 256);
    return bytes;
}

TEST(VikingCli, ListShowsTheThreeCommands) {
    std::string out, err;
    ASSERT_EQ(RunArgs({"--list"}, out, err), kExitOk);
    for (const char* line : {"viking-dtm\tDTM Viking\n", "viking-lander\tViking Lander RAW\n",
                             "viking-lander-colour\tViking Lander Farbfotos\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << " in\n" << out;
}

// Each label record is a two-byte length, low byte first, and its text, with a zero added when the
// text is odd: 0x0b is 11 characters, so 2 + 11 + 1 = 14 bytes. The explicit lengths keep the
// zeros in the strings. END stands in a literal of its own because its E would otherwise be read
// as another hex digit of \x00.
TEST(VikingCli, DtmFileBecomesItsPicture) {
    test::TempDir dir;
    // Records: "  LINES = 3" (odd, padded), "  LINE_SAMPLES = 4" (even), END (odd, padded).
    const std::string label = std::string("\x0b\x00  LINES = 3\x00", 14) +
                              std::string("\x12\x00  LINE_SAMPLES = 4", 20) +
                              std::string("\x03\x00"
                                          "END\x00",
                                          6);
    // Twelve bytes for 4 x 3 pixels, all different (0 to 220), so a shifted start or swapped sides
    // would show.
    const Bytes image = Ramp(12, 20);
    test::WriteBytes(dir / "M001.IMG", WithImage(label, image));
    std::string out, err;
    ASSERT_EQ(RunArgs({"viking-dtm", dir.path().string()}, out, err), kExitOk) << err;
    EXPECT_EQ(out, "viking-dtm: 1 file: 1 converted, 0 failed\n");
    const auto png = test::ReadPng(test::ReadBytes(dir / "M001.png"));
    EXPECT_EQ(png.width, 4);
    EXPECT_EQ(png.height, 3);
    EXPECT_EQ(png.pixels, image);
    EXPECT_TRUE(fs::exists(dir / "M001.lbl"));
}

TEST(VikingCli, LanderChannelAndCompositeFromOneFrame) {
    test::TempDir dir;
    // The blank after the last line end still belongs to the label; the image's first byte is the
    // one behind it.
    const std::string label = " LINES = 2\r\n LINE_SAMPLES = 3\r\nEND\r\n ";
    const Bytes red = Ramp(6, 40), green = Ramp(6, 7), blue = Ramp(6, 90);
    test::WriteBytes(dir / "22A012.RED", WithImage(label, red));
    test::WriteBytes(dir / "22A012.GRN", WithImage(label, green));
    test::WriteBytes(dir / "22A012.BLU", WithImage(label, blue));
    test::WriteBytes(dir / "22B013.GRN", WithImage(label, green)); // no companions

    std::string out, err;
    EXPECT_EQ(RunArgs({"viking-lander-colour", dir.path().string(), "--delete-raw"}, out, err),
              kExitSomeFailed);
    // Only the green files are listed, one for each composite, and the red and blue ones are
    // looked up from there. The file that failed counts as neither deleted nor kept.
    EXPECT_EQ(out, "viking-lander-colour: 2 files: 1 converted, 1 failed; 1 deleted, 0 kept\n");
    // The message names the missing companion, not just the listed green file, and spells its
    // ending in lower case.
    EXPECT_NE(err.find("22B013.blu"), std::string::npos) << err;
    const auto colour = test::ReadPng(test::ReadBytes(dir / "22A012col.png"));
    // Must hold before the loop, which reads three bytes for each pixel.
    ASSERT_EQ(colour.channels, 3);
    for (std::size_t j = 0; j < 6; ++j) {
        EXPECT_EQ(colour.pixels[3 * j], red[j]);
        EXPECT_EQ(colour.pixels[3 * j + 1], green[j]);
        EXPECT_EQ(colour.pixels[3 * j + 2], blue[j]);
    }
    EXPECT_FALSE(fs::exists(dir / "22A012.GRN"));
    EXPECT_TRUE(fs::exists(dir / "22B013.GRN"));

    // The green file went with its composite: the red, the blue and the lone green remain.
    ASSERT_EQ(RunArgs({"viking-lander", dir.path().string()}, out, err), kExitOk) << err;
    EXPECT_EQ(out, "viking-lander: 3 files: 3 converted, 0 failed\n");
    // The channel's ending goes into the picture's name, as the red, green and blue files of a
    // frame would otherwise all write the same picture.
    const auto channel = test::ReadPng(test::ReadBytes(dir / "22A012RED.png"));
    EXPECT_EQ(channel.channels, 1);
    EXPECT_EQ(channel.pixels, red);
    EXPECT_TRUE(fs::exists(dir / "22A012RED.lbl"));
}

} // namespace
} // namespace halvorin::cli

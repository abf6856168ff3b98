// The 16-bit PNG option over real files of the 16-bit products: each picture is read back
// with libpng and every sample compared with the file's own, read here independently of
// the decoders. 8-bit products and JPG pictures must come out as without the option.
#include "pipeline/picture_readers.h"
#include "run.h"
#include "temp_dir.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

struct Quiet : RunObserver {};

RunSummary Convert(const std::string& command, const fs::path& tree, RunOptions options) {
    Quiet observer;
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 1;
    return ConvertTree(*FindCommand(command), tree, settings, control, observer);
}

RunOptions Png16() {
    RunOptions o;
    o.png16 = true;
    return o;
}

// The number a VICAR label writes right behind keyword.
int VicarNumber(const Bytes& file, const std::string& keyword) {
    const std::string text(file.begin(), file.begin() + std::min<std::size_t>(file.size(), 4000));
    return std::stoi(text.substr(text.find(keyword) + keyword.size()));
}

struct Stored {
    std::size_t first;  // offset of the first sample
    std::size_t stride; // bytes from one line's first sample to the next's
    int samples, lines;
    bool little, sign;
};

std::vector<std::uint16_t> Expected(const Bytes& file, const Stored& s) {
    std::vector<std::uint16_t> words;
    for (int y = 0; y < s.lines; ++y)
        for (int x = 0; x < s.samples; ++x) {
            const std::uint8_t* p = file.data() + s.first + y * s.stride + 2 * x;
            const unsigned u = s.little ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
            words.push_back(static_cast<std::uint16_t>(s.sign ? u ^ 0x8000u : u));
        }
    return words;
}

// A label of one 512-byte record in front of the Pathfinder frame's bare pixels.
Bytes PathfinderFile(const Bytes& pixels) {
    std::string label =
        "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = "
        "512\r\nLABEL_RECORDS = 1\r\nMISSION_NAME = \"MARS PATHFINDER\"\r\n"
        "^IMAGE = 2\r\nOBJECT = IMAGE\r\n  LINES = 248"
        "\r\n  LINE_SAMPLES = 256\r\n  SAMPLE_BITS = 16\r\nEND_OBJECT = IMAGE\r\nEND\r\n";
    label.resize(512, ' ');
    Bytes file(label.size() + pixels.size());
    std::copy(label.begin(), label.end(), file.begin());
    std::copy(pixels.begin(), pixels.end(),
              file.begin() + static_cast<std::ptrdiff_t>(label.size()));
    return file;
}

struct RealCase {
    const char* command;
    const char* sample; // below the samples folder
    const char* name;   // what the command's mask matches
    std::function<Bytes(const Bytes&)> file;
    std::function<Stored(const Bytes&)> layout;
};

TEST(SixteenBitPng, RealFramesKeepEverySampleExactly) {
    const fs::path samples = test::SamplesDir();
    if (!fs::exists(samples / "cassini")) GTEST_SKIP() << "no sample files at " << samples;
    const auto same = [](const Bytes& b) { return b; };
    const RealCase cases[] = {
        // Unsigned big-endian words behind a binary header record and 24-byte prefixes.
        {"cassini", "cassini/N1727539187_1.IMG", "N1727539187_1.IMG", same,
         [](const Bytes& f) {
             const int lbl = VicarNumber(f, "LBLSIZE="), rec = VicarNumber(f, "RECSIZE=");
             return Stored{static_cast<std::size_t>(lbl + rec + rec - 2 * 1024),
                           static_cast<std::size_t>(rec),
                           1024,
                           1024,
                           false,
                           false};
         }},
        // 'HALF': signed, little-endian (INTFMT='LOW'), from -1930 up.
        {"voyager-cleaned", "voyager_vicar/C2069302_GEOMED.IMG", "c2069302_CLEANED.img", same,
         [](const Bytes& f) {
             return Stored{static_cast<std::size_t>(VicarNumber(f, "LBLSIZE=")),
                           2000,
                           1000,
                           1000,
                           true,
                           true};
         }},
        {"messenger", "messenger/EN0001426030M_truncated.IMG", "EN0001426030M.IMG", same,
         [](const Bytes&) { return Stored{26 * 256, 256, 128, 1, false, false}; }},
        {"pathfinder", "pathfinder/i943630r.raw", "i943630r.img", PathfinderFile,
         [](const Bytes&) { return Stored{512, 512, 256, 248, false, false}; }},
    };
    for (const RealCase& c : cases) {
        SCOPED_TRACE(c.sample);
        test::TempDir dir;
        const Bytes file = c.file(test::ReadBytes(samples / c.sample));
        test::WriteBytes(dir / c.name, file);
        const RunSummary summary = Convert(c.command, dir.path(), Png16());
        ASSERT_EQ(summary.pictures, 1u);
        const fs::path picture = (dir / c.name).replace_extension(".png");
        const test::StoredPng png = test::ReadStoredPng(test::ReadBytes(picture));
        const Stored s = c.layout(file);
        EXPECT_EQ(png.bitDepth, 16);
        EXPECT_EQ(png.colourType, 0);
        ASSERT_EQ(png.width, s.samples);
        ASSERT_EQ(png.height, s.lines);
        EXPECT_EQ(png.samples, Expected(file, s));
    }
}

// JPG pictures and the pictures of 8-bit products stay what they were, byte for byte.
TEST(SixteenBitPng, EightBitProductsAndJpgAreUnchanged) {
    const fs::path samples = test::SamplesDir();
    if (!fs::exists(samples / "cassini")) GTEST_SKIP() << "no sample files at " << samples;
    const struct {
        const char* command;
        const char* sample;
        const char* name;
        bool jpg;
    } cases[] = {
        {"cassini", "cassini/N1489034146_2.IMG", "N1489034146_2.IMG", false}, // 8-bit frame
        {"cassini", "cassini/N1727539187_1.IMG", "N1727539187_1.IMG", true},  // 16-bit as JPG
        {"magellan", "magellan/FF01.IMG", "FF01.IMG", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        Bytes pictures[2];
        for (int deep = 0; deep < 2; ++deep) {
            test::TempDir dir;
            fs::copy_file(samples / c.sample, dir / c.name);
            RunOptions options;
            options.png16 = deep == 1;
            options.jpg = c.jpg;
            ASSERT_EQ(Convert(c.command, dir.path(), options).pictures, 1u);
            pictures[deep] =
                test::ReadBytes((dir / c.name).replace_extension(c.jpg ? ".jpg" : ".png"));
        }
        EXPECT_FALSE(pictures[0].empty());
        EXPECT_EQ(pictures[0], pictures[1]);
    }
}

// One worker converts a 16-bit frame and then an 8-bit one: the first frame's samples
// must not make the second a 16-bit picture.
TEST(SixteenBitPng, SamplesNeverOutliveTheirFile) {
    const fs::path samples = test::SamplesDir();
    if (!fs::exists(samples / "cassini")) GTEST_SKIP() << "no sample files at " << samples;
    test::TempDir dir;
    fs::copy_file(samples / "cassini/N1727539187_1.IMG", dir / "N1.IMG"); // 16-bit, listed first
    fs::copy_file(samples / "cassini/N1489034146_2.IMG", dir / "N2.IMG"); // 8-bit
    ASSERT_EQ(Convert("cassini", dir.path(), Png16()).pictures, 2u);
    EXPECT_EQ(test::ReadStoredPng(test::ReadBytes(dir / "N1.png")).bitDepth, 16);
    EXPECT_EQ(test::ReadStoredPng(test::ReadBytes(dir / "N2.png")).bitDepth, 8);
}

} // namespace
} // namespace halvorin

// Viking Lander colour composites built from the layout: a ".grn" file and its ".red" and
// ".blu" companions with known byte triples, through the decoder and through the run
// into PNG, JPG and GIF pictures read back pixel by pixel.
#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "errors.h"
#include "pipeline/picture_readers.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"
#include "viking.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using test::WriteText;

using Bytes = std::vector<std::uint8_t>;

// Builds one channel file: the label, gap filler bytes of 0x33, then the pixels at the very end.
// Without i / 97 the values would repeat after 256 bytes, and a decoder reading 256 bytes off
// would still match. With seed 3, pixel 0 is 3 and pixel 97 is (291 + 1 + 3) % 256 = 39. Differing
// seeds keep the channels apart, so a swapped channel shows.
Bytes Channel(const std::string& label, std::size_t gap, std::size_t pixels, unsigned seed) {
    Bytes file(label.begin(), label.end());
    file.insert(file.end(), gap, 0x33);
    for (std::size_t i = 0; i < pixels; ++i)
        file.push_back(static_cast<std::uint8_t>((i * seed + i / 97 + seed) % 256));
    return file;
}

// Lines come first here, samples second, the reverse of the width and height order the frames use.
std::string Label(int lines, int samples) {
    return "MISSION = VIKING LANDER 2\r\n LINES = " + std::to_string(lines) +
           "\r\n LINE_SAMPLES = " + std::to_string(samples) + "\r\nEND\r\n  ";
}

// A frame: three files of one layout (the same label, so byte k is one pixel in each).
struct Frame {
    // Whole files, label and gap included, so an index into them is a file offset and not a pixel
    // number.
    Bytes red, green, blue;
    int width = 0, height = 0;

    // The gap separates an image counted back from the end of the file from one assumed to start
    // right behind the label. The three files come out equally long, which lets one start offset
    // serve all of them.
    static Frame Make(int width, int height, std::size_t gap = 17) {
        Frame f;
        f.width = width;
        f.height = height;
        const std::string label = Label(height, width);
        const auto pixels = static_cast<std::size_t>(width) * height;
        f.red = Channel(label, gap, pixels, 3);
        f.green = Channel(label, gap, pixels, 5);
        f.blue = Channel(label, gap, pixels, 11);
        return f;
    }
    // Extensions as spelt on disk; null leaves that file out.
    void write(const fs::path& dir, const std::string& stem, const char* redExt = ".red",
               const char* greenExt = ".grn", const char* blueExt = ".blu") const {
        if (redExt) WriteBytes(dir / (stem + redExt), red);
        if (greenExt) WriteBytes(dir / (stem + greenExt), green);
        if (blueExt) WriteBytes(dir / (stem + blueExt), blue);
    }
    // Reads past a channel's end as 0, the value expected in the picture where a companion has run
    // out.
    std::uint8_t at(const Bytes& channel, std::size_t k) const {
        return k < channel.size() ? channel[k] : 0;
    }
};

// The context refers to the members above it, so it must stay declared last, and a copied Decoding
// would still point into the old one. Use a fresh one for each decode whose starting state
// matters.
struct Decoding {
    RawData raw;
    // Starts in a format and size no test here expects, so the checks afterwards prove that the
    // decoder set both.
    Bitmap bitmap{16, 16, PixelFormat::Grey8};
    BrightnessRange range;
    CompanionBuffers companions;
    DecodeContext context{raw, bitmap, range, false, {}, &companions};

    DecodeResult run(const fs::path& input, bool stretch = false) {
        context.stretch = stretch;
        return DecodeVikingLanderColour(input, context);
    }
};

// Pixel j of the picture is byte first + j of each channel (0 past a channel's end).
void ExpectColours(const Bitmap& bitmap, const Frame& f, std::size_t first) {
    ASSERT_EQ(bitmap.format(), PixelFormat::Rgb24);
    const auto width = static_cast<std::size_t>(bitmap.width());
    for (int y = 0; y < bitmap.height(); ++y)
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t k = first + static_cast<std::size_t>(y) * width + x;
            const std::uint8_t* p = bitmap.row(y) + 3 * x;
            // The green file decides how far the picture reaches: behind its end a pixel is black
            // in all three channels, even where red and blue still have bytes.
            const bool drawn = k < f.green.size();
            ASSERT_EQ(p[0], drawn ? f.at(f.red, k) : 0) << x << "," << y;
            ASSERT_EQ(p[1], drawn ? f.green[k] : 0) << x << "," << y;
            ASSERT_EQ(p[2], drawn ? f.at(f.blue, k) : 0) << x << "," << y;
        }
}

TEST(VikingLanderColour, EveryPixelTakesItsThreeChannelBytes) {
    struct Case {
        const char* name;
        int width, height;
        const char *red, *green, *blue; // extensions as spelt on disk
    };
    // The companions must be found whatever the letter case of their extensions, including the
    // mixed ".Blu", and whatever the green file's own spelling.
    for (const Case c : {Case{"lower case", 7, 5, ".red", ".grn", ".blu"},
                         Case{"upper-case companions", 13, 4, ".RED", ".grn", ".BLU"},
                         Case{"upper-case green", 3, 9, ".red", ".GRN", ".Blu"}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const Frame f = Frame::Make(c.width, c.height);
        f.write(dir.path(), "ABCDEFG", c.red, c.green, c.blue);
        Decoding d;
        const DecodeResult result = d.run(dir / ("ABCDEFG" + std::string(c.green)));
        EXPECT_EQ(result.rows, c.height);
        EXPECT_TRUE(result.complete);
        ASSERT_EQ(d.bitmap.width(), c.width);
        ASSERT_EQ(d.bitmap.height(), c.height);
        ExpectColours(d.bitmap, f, f.green.size() - static_cast<std::size_t>(c.width) * c.height);
    }
}

TEST(VikingLanderColour, AKnownTripleKeepsItsColour) {
    TempDir dir;
    Frame f = Frame::Make(4, 2);
    // The image is the last 8 bytes, so the third from the end is pixel 5, which is 1 * 4 + 1: row
    // 1, column 1.
    const std::size_t k = f.green.size() - 3; // pixel (1, 1)
    f.red[k] = 200;
    f.green[k] = 100;
    f.blue[k] = 50;
    f.write(dir.path(), "ABCDEFG");
    Decoding d;
    d.run(dir / "ABCDEFG.grn");
    // A pixel packs red in the low byte, then green, then blue: 200 + 25600 + 3276800 = 3302600.
    EXPECT_EQ(d.bitmap.pixel(1, 1), 200u + 256u * 100u + 65536u * 50u);
}

TEST(VikingLanderColour, NoLabelGeometryMeans830By800) {
    TempDir dir;
    // Width and height stay 0 in this frame, so ImageStart would be wrong for it. The image starts
    // right behind the 5 label bytes instead, at label.size().
    Frame f;
    const std::string label = "END\r\n";
    f.red = Channel(label, 0, 830 * 800, 3);
    f.green = Channel(label, 0, 830 * 800, 5);
    f.blue = Channel(label, 0, 830 * 800, 11);
    f.write(dir.path(), "ABCDEFG");
    Decoding d;
    EXPECT_EQ(d.run(dir / "ABCDEFG.grn").rows, 800);
    EXPECT_EQ(d.bitmap.width(), 830);
    ExpectColours(d.bitmap, f, label.size());
}

TEST(VikingLanderColour, StretchLeavesTheChannelBytesAsTheyAre) {
    TempDir dir;
    const Frame f = Frame::Make(6, 3);
    f.write(dir.path(), "ABCDEFG");
    Decoding d;
    // A range the image does not fit: its green bytes run from 5 to 90, so measuring would change
    // these limits and stretching by them would change the pixels.
    d.range = {10, 20};
    d.run(dir / "ABCDEFG.grn", true);
    ExpectColours(d.bitmap, f, f.green.size() - 18);
    EXPECT_EQ(d.range.Minbyte, 10); // not measured either
    EXPECT_EQ(d.range.Maxbyte, 20);
}

// A companion shorter than the green file gives 0 for its channel where it has ended;
// the picture is shown but counts as incomplete.
TEST(VikingLanderColour, AShortCompanionGivesZeroWhereItEnds) {
    for (const bool shortRed : {true, false}) {
        SCOPED_TRACE(shortRed ? "red" : "blue");
        TempDir dir;
        Frame f = Frame::Make(10, 6);
        (shortRed ? f.red : f.blue).resize(f.green.size() - 25);
        f.write(dir.path(), "ABCDEFG");
        Decoding d;
        const DecodeResult result = d.run(dir / "ABCDEFG.grn");
        EXPECT_EQ(result.rows, 6);
        EXPECT_FALSE(result.complete);
        ExpectColours(d.bitmap, f, f.green.size() - 60);
    }
}

TEST(VikingLanderColour, AShortGreenFileDrawsFromTheStart) {
    TempDir dir;
    Frame f = Frame::Make(50, 40);
    // The label asks for 2000 pixels and survives the cut whole, but the file is now shorter than
    // that. Drawing starts at offset 0, so the label's own text becomes pixels. 230 bytes at 50 a
    // row fill four rows and begin a fifth, whose last 20 pixels are black.
    f.green.resize(230);
    f.write(dir.path(), "ABCDEFG");
    Decoding d;
    const DecodeResult result = d.run(dir / "ABCDEFG.grn");
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.rows, 5);
    ASSERT_EQ(d.bitmap.height(), 5);
    ExpectColours(d.bitmap, f, 0);
}

// Named as spelt beside the green file, so the user knows what to look for.
TEST(VikingLanderColour, AMissingCompanionFailsTheFrameNamingIt) {
    struct Case {
        const char* name;
        const char *red, *blue;
        std::vector<std::string> named;
    };
    for (const Case& c :
         {Case{"blue", ".red", nullptr, {"ABCDEFG.blu"}},
          Case{"red", nullptr, ".blu", {"ABCDEFG.red"}},
          Case{"both: blue is looked for first", nullptr, nullptr, {"ABCDEFG.blu"}}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Frame::Make(4, 4).write(dir.path(), "ABCDEFG", c.red, ".grn", c.blue);
        Decoding d;
        try {
            d.run(dir / "ABCDEFG.grn");
            // Reached only when nothing was thrown; an exception other than IoError leaves the
            // test and fails it as well.
            ADD_FAILURE() << "decoded";
        } catch (const IoError& e) {
            EXPECT_EQ(e.error(), ENOENT);
            for (const std::string& name : c.named)
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
}

TEST(VikingLanderColour, CommandRow) {
    const Command* c = FindCommand("viking-lander-colour");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, "Viking Lander &Farbfotos");
    EXPECT_EQ(c->target, Target::Mars);
    // Seven question marks: the stems in the run tests below have exactly seven characters so that
    // this mask finds them.
    EXPECT_EQ(c->masks, std::vector<std::string>{"???????.grn"});
    EXPECT_EQ(c->searchCaption, "Suche Dateien für Farbkonvertierung");
    EXPECT_EQ(c->gifReduction, rmQuantizeWindows);
    EXPECT_TRUE(c->skipPathsContainingExtension);
    ASSERT_TRUE(c->outputBase);
    // The base carries no picture extension; the run adds that. The "col" keeps the composite
    // apart from the grey picture of the same green file, which ends in "grn".
    EXPECT_EQ(c->outputBase("/vl/ABCDEFG.grn"), fs::path("/vl/ABCDEFGcol"));
}

// Collects the problems a run reports. The run may use two jobs, so adding takes the lock; the
// tests read the list without it, after RunCommand has returned.
class Recorder : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        problems.push_back(problem);
    }
    std::vector<FileProblem> problems;

  private:
    std::mutex mutex_;
};

// Runs one command over the folder with two jobs. The id must name an existing command, because
// the pointer found is used without a check.
RunSummary RunCommand(const char* id, const fs::path& folder, const RunOptions& options,
                      Recorder& recorder) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 2;
    return ConvertTree(*FindCommand(id), folder, settings, control, recorder);
}

// Takes the formats in the order JPG, GIF, PNG, so (false, false, true) means PNG alone. The other
// options keep their defaults, and a test that deletes raw files sets that itself.
RunOptions Formats(bool jpg, bool gif, bool png) {
    RunOptions o;
    o.jpg = jpg;
    o.gif = gif;
    o.png = png;
    return o;
}

// Offset of the first pixel, counted back from the end of the green file. It holds for red and
// blue too as long as the three files are equally long and the green one is uncut.
std::size_t ImageStart(const Frame& f) {
    return f.green.size() - static_cast<std::size_t>(f.width) * f.height;
}

TEST(VikingLanderColourRun, PngIs24BitRgbWithEveryPixel) {
    TempDir dir;
    const Frame f = Frame::Make(37, 23);
    f.write(dir.path(), "ABCDEFG");
    Recorder recorder;
    const RunSummary summary =
        RunCommand("viking-lander-colour", dir.path(), Formats(false, false, true), recorder);
    EXPECT_EQ(summary.pictures, 1u);
    const auto png = test::ReadPng(ReadBytes(dir / "ABCDEFGcol.png"));
    ASSERT_EQ(png.channels, 3);
    ASSERT_EQ(png.width, 37);
    ASSERT_EQ(png.height, 23);
    const std::size_t first = ImageStart(f);
    for (std::size_t j = 0; j < 37u * 23u; ++j) {
        ASSERT_EQ(png.pixels[3 * j], f.red[first + j]) << j;
        ASSERT_EQ(png.pixels[3 * j + 1], f.green[first + j]) << j;
        ASSERT_EQ(png.pixels[3 * j + 2], f.blue[first + j]) << j;
    }
    EXPECT_FALSE(fs::exists(dir / "ABCDEFGcol.lbl")); // composites write no label copy
}

// Flat colour patches survive JPEG's chroma subsampling within a few levels.
TEST(VikingLanderColourRun, JpgKeepsTheColour) {
    TempDir dir;
    Frame f = Frame::Make(32, 16);
    const std::size_t first = ImageStart(f);
    for (std::size_t j = 0; j < 32u * 16u; ++j) {
        // The colours change at column 16, on the edge of a 16-pixel JPEG block, so halved chroma
        // resolution never averages across the two patches. The points checked, columns 3 and 28
        // of row 8, lie well inside them.
        const bool left = j % 32 < 16;
        f.red[first + j] = left ? 200 : 20;
        f.green[first + j] = left ? 40 : 180;
        f.blue[first + j] = left ? 30 : 60;
    }
    f.write(dir.path(), "ABCDEFG");
    Recorder recorder;
    RunCommand("viking-lander-colour", dir.path(), Formats(true, false, false), recorder);
    const auto jpg = test::ReadJpeg(ReadBytes(dir / "ABCDEFGcol.jpg"));
    ASSERT_EQ(jpg.channels, 3);
    for (const auto& [x, want] :
         {std::pair{3, std::array{200, 40, 30}}, std::pair{28, std::array{20, 180, 60}}})
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(jpg.pixels[static_cast<std::size_t>(3 * (8 * 32 + x) + c)], want[c], 4)
                << x << " channel " << c;
}

TEST(VikingLanderColourRun, GifQuantisesToAColourPalette) {
    TempDir dir;
    // Few colours: the palette holds each exactly.
    Frame few = Frame::Make(20, 10);
    const std::size_t first = ImageStart(few);
    // The cycles of 5, 7 and 3 repeat together after 105 pixels, so there are 105 colours, which
    // fit a GIF palette of 256 without loss.
    for (std::size_t j = 0; j < 200; ++j) {
        few.red[first + j] = static_cast<std::uint8_t>(j % 5 * 50);
        few.green[first + j] = static_cast<std::uint8_t>(j % 7 * 30);
        few.blue[first + j] = static_cast<std::uint8_t>(j % 3 * 90);
    }
    few.write(dir.path(), "FEWCOLS");
    // Many colours: quantised, each pixel close to its own.
    const Frame many = Frame::Make(64, 48);
    many.write(dir.path(), "MANYCOL");
    Recorder recorder;
    EXPECT_EQ(RunCommand("viking-lander-colour", dir.path(), Formats(false, true, false), recorder)
                  .pictures,
              2u);

    const auto check = [](const test::DecodedPicture& gif, const Frame& f, int tolerance) {
        ASSERT_EQ(gif.width, f.width);
        ASSERT_EQ(gif.height, f.height);
        const std::size_t start = ImageStart(f);
        long long error = 0;
        for (std::size_t j = 0; j < gif.pixels.size(); ++j) {
            const auto& colour = gif.palette.at(gif.pixels[j]);
            const int want[3] = {f.red[start + j], f.green[start + j], f.blue[start + j]};
            for (int c = 0; c < 3; ++c) error += std::abs(colour[c] - want[c]);
        }
        // The bound is on the sum, so single pixels may be further off. With tolerance 0 every
        // pixel must match exactly; with 16, the 64 by 48 frame may total 16 * 3 * 3072 = 147456.
        EXPECT_LE(error, static_cast<long long>(tolerance) * 3 *
                             static_cast<long long>(gif.pixels.size()));
    };
    const auto fewGif = test::ReadGif(ReadBytes(dir / "FEWCOLScol.gif"));
    check(fewGif, few, 0);
    const auto manyGif = test::ReadGif(ReadBytes(dir / "MANYCOLcol.gif"));
    check(manyGif, many, 16); // a mean error of at most 16 levels a channel
    // A palette of greys has equal components throughout; one entry with unequal ones shows that
    // colour was kept.
    bool coloured = false;
    for (const auto& c : manyGif.palette) coloured |= c[0] != c[1] || c[1] != c[2];
    EXPECT_TRUE(coloured);
}

TEST(VikingLanderColourRun, DeleteRawTakesOnlyTheGreenFileAfterItsPicture) {
    TempDir dir;
    // No bytes between label and image: a channel the decoder can account for whole.
    Frame::Make(8, 8, 0).write(dir.path(), "ABCDEFG", ".RED", ".GRN", ".BLU");
    RunOptions options = Formats(false, false, true);
    // Deletion covers the raw file the command lists. The companions stay although the picture was
    // made from them too.
    options.deleteRaw = true;
    Recorder recorder;
    EXPECT_EQ(RunCommand("viking-lander-colour", dir.path(), options, recorder).pictures, 1u);
    EXPECT_TRUE(fs::exists(dir / "ABCDEFGcol.png"));
    EXPECT_FALSE(fs::exists(dir / "ABCDEFG.GRN"));
    EXPECT_TRUE(fs::exists(dir / "ABCDEFG.RED"));
    EXPECT_TRUE(fs::exists(dir / "ABCDEFG.BLU"));
}

// One report for the frame, not one per format; nothing written, nothing deleted.
TEST(VikingLanderColourRun, AMissingCompanionIsReportedOnceAndTheGreenFileStays) {
    TempDir dir;
    Frame::Make(8, 8).write(dir.path(), "ABCDEFG", ".red", ".grn", nullptr);
    RunOptions options = Formats(true, true, true);
    // Deletion is asked for so that the last check means something: a frame that failed must keep
    // its raw file.
    options.deleteRaw = true;
    Recorder recorder;
    const RunSummary summary = RunCommand("viking-lander-colour", dir.path(), options, recorder);
    EXPECT_EQ(summary.pictures, 0u);
    EXPECT_EQ(summary.failed, 1u);
    // Stops here on a wrong count, since the lines below read entry 0. Three formats were asked
    // for, yet the frame counts as one failure.
    ASSERT_EQ(recorder.problems.size(), 1u);
    EXPECT_EQ(recorder.problems[0].path, dir / "ABCDEFG.grn");
    EXPECT_EQ(recorder.problems[0].problem, Problem::MissingCompanion);
    EXPECT_NE(recorder.problems[0].detail.find("ABCDEFG.blu"), std::string::npos);
    EXPECT_TRUE(fs::exists(dir / "ABCDEFG.grn"));
}

TEST(VikingLanderColourRun, AnExistingCompositeMeansNothingIsRead) {
    TempDir dir;
    // Both companions are left out on purpose: any attempt to decode this frame would be counted
    // as failed, so a count of 0 proves it was skipped.
    Frame::Make(8, 8).write(dir.path(), "ABCDEFG", nullptr, ".grn", nullptr);
    // Spelt in capitals, while the command's own name would be ABCDEFGcol.png: an existing picture
    // counts whatever its letter case.
    WriteText(dir / "ABCDEFGCOL.PNG", "old");
    Recorder recorder;
    const RunSummary summary =
        RunCommand("viking-lander-colour", dir.path(), Formats(false, false, true), recorder);
    EXPECT_EQ(summary.failed, 0u); // the missing companions were never looked for
    EXPECT_EQ(summary.pictures, 0u);
}

// The next grey command draws grey again: its pictures carry one channel.
TEST(VikingLanderColourRun, AGreyCommandAfterwardsWritesGreyPictures) {
    TempDir dir;
    const Frame f = Frame::Make(9, 4);
    f.write(dir.path(), "ABCDEFG");
    Recorder recorder;
    RunCommand("viking-lander-colour", dir.path(), Formats(false, false, true), recorder);
    // Both commands take the same green file, and their output names differ, so the second run
    // does not find its picture already there.
    RunCommand("viking-lander", dir.path(), Formats(false, false, true), recorder);
    EXPECT_EQ(test::ReadPng(ReadBytes(dir / "ABCDEFGcol.png")).channels, 3);
    const auto grey = test::ReadPng(ReadBytes(dir / "ABCDEFGgrn.png"));
    ASSERT_EQ(grey.channels, 1);
    const std::size_t first = ImageStart(f);
    // The grey picture must equal the green file's image bytes unchanged, with nothing left over
    // from the colour run.
    for (std::size_t j = 0; j < grey.pixels.size(); ++j)
        ASSERT_EQ(grey.pixels[j], f.green[first + j]) << j;
}

} // namespace
} // namespace halvorin

// Viking Lander raw channel files built from the layout: a text label ending "END\r\n",
// blanks, bytes nobody reads, then the image one byte a pixel at the very end.
#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "errors.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"
#include "viking.h"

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

// The blanks after "END\r\n" belong to the label: the layout test expects the side file to repeat
// them along with the text.
std::string LanderLabel(const std::string& geometry, std::size_t blanks) {
    return "MISSION = VIKING LANDER 1\r\n" + geometry + "END\r\n" + std::string(blanks, ' ');
}

// Takes lines before samples, the reverse of the width, height order in LayoutCase: Geometry(6, 9)
// describes a picture 9 wide and 6 high.
std::string Geometry(int lines, int samples) {
    return " LINES = " + std::to_string(lines) + "\r\n LINE_SAMPLES = " + std::to_string(samples) +
           "\r\n";
}

// Starts 11, 40, 69 and wraps at 256. The i / 257 term moves the sequence on by one every 257
// bytes; without it the bytes would repeat every 256, and a picture read 256 bytes off would still
// compare equal.
Bytes Pattern(std::size_t n, unsigned seed = 11) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 29 + i / 257 + seed) % 256);
    return bytes;
}

Bytes LanderFile(const std::string& label, std::size_t gap, const Bytes& image) {
    Bytes file(label.begin(), label.end());
    // The filler 0x5A is not a blank, so a label copy that runs past its blanks no longer equals
    // the label.
    file.insert(file.end(), gap, 0x5A);
    file.insert(file.end(), image.begin(), image.end());
    return file;
}

struct Decoding {
    RawData raw;
    // Starts in a size and format that no lander picture here has, so a bitmap the decoder left
    // untouched fails the checks.
    Bitmap bitmap{16, 16, PixelFormat::Rgb24};
    BrightnessRange range;
    // Declared last because members are initialised in declaration order and this one takes the
    // three above. run() overwrites the false and the {} before it decodes.
    DecodeContext context{raw, bitmap, range, false, {}};

    DecodeResult run(const fs::path& input, bool stretch = false) {
        context.stretch = stretch;
        // The side file's name grows from this base: ABCDEFG.sun gives ABCDEFGsun, and the label
        // copy is ABCDEFGsun.lbl.
        context.outputBase = VikingLanderOutputBase(input, "");
        return DecodeVikingLanderRaw(input, context);
    }
};

// Pixel j is byte first + j; pixels past `pixels` are black.
void ExpectPixels(const Bitmap& bitmap, const Bytes& file, std::size_t first, std::size_t pixels) {
    // A failed ASSERT leaves just this helper; the calling test carries on with its next line.
    ASSERT_EQ(bitmap.format(), PixelFormat::Grey8);
    const auto width = static_cast<std::size_t>(bitmap.width());
    const std::size_t all = width * static_cast<std::size_t>(bitmap.height());
    for (std::size_t j = 0; j < all; ++j) {
        // The test on j also keeps the index inside the file when the picture has more pixels than
        // there are bytes, as in the last row of a short file.
        const std::uint8_t want = j < pixels ? file[first + j] : 0;
        ASSERT_EQ(bitmap.row(static_cast<int>(j / width))[j % width], want) << "pixel " << j;
    }
}

// The name becomes part of the test's name, so it may hold letters and digits but no blanks or
// punctuation. The geometry text and width, height must describe the same picture, except where an
// empty text asks for the default size.
struct LayoutCase {
    const char* name;
    std::string geometry;
    std::size_t blanks;
    int width, height;
};

class VikingLanderLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(VikingLanderLayout, DrawsTheLastBytesAndCopiesTheLabelWithItsBlanks) {
    const LayoutCase& c = GetParam();
    TempDir dir;
    const std::string label = LanderLabel(c.geometry, c.blanks);
    // The 41 filler bytes part the label from the image, so a decoder that starts drawing right
    // after the label fails.
    const Bytes file = LanderFile(label, 41, Pattern(static_cast<std::size_t>(c.width) * c.height));
    WriteBytes(dir / "ABCDEFG.sun", file);

    Decoding d;
    const DecodeResult result = d.run(dir / "ABCDEFG.sun");
    EXPECT_EQ(result.rows, c.height);
    EXPECT_TRUE(result.complete);
    EXPECT_FALSE(d.context.sideFileError);
    ASSERT_EQ(d.bitmap.width(), c.width);
    ASSERT_EQ(d.bitmap.height(), c.height);
    const std::size_t image = static_cast<std::size_t>(c.width) * c.height;
    // In "Small" the label takes 63 bytes, the gap 41 and the image 54, 158 in all, so pixel 0 is
    // byte 158 - 54 = 104.
    ExpectPixels(d.bitmap, file, file.size() - image, image);

    const Bytes side = ReadBytes(dir / "ABCDEFGsun.lbl");
    EXPECT_EQ(std::string(side.begin(), side.end()), label);
}

INSTANTIATE_TEST_SUITE_P(Labels, VikingLanderLayout,
                         ::testing::Values(LayoutCase{"Small", Geometry(6, 9), 0, 9, 6},
                                           LayoutCase{"ThreeHundredBlanks", Geometry(4, 5), 300, 5,
                                                      4},
                                           LayoutCase{"NoGeometryMeans830By512", "", 2, 830, 512},
                                           LayoutCase{"Wide", Geometry(1056, 1204), 1, 1204, 1056}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(VikingLander, TheSideFileNeedsEndWithinTheFirst6000Bytes) {
    struct Case {
        const char* name;
        std::size_t padBefore; // bytes of label text before "END\r\n"
        bool written;
    };
    // "END\r\n" at 5995 ends at 5999, inside; at 5996 its LF is the 6001st byte.
    for (const Case c : {Case{"inside", 5995, true}, Case{"straddling", 5996, false},
                         Case{"beyond", 7000, false}}) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        std::string label(c.padBefore, 'x');
        // Swaps 16 bytes for 16, so "END\r\n" stays at padBefore. With no LINE_SAMPLES the width
        // falls back to 830, hence the 830 * 2 image bytes below.
        label.replace(0, 16, " LINES = 2\r\n    ");
        label += "END\r\n";
        WriteBytes(dir / "ABCDEFG.red", LanderFile(label, 0, Pattern(830 * 2)));
        Decoding d;
        // The limit concerns the label copy alone: the picture has its two rows in each of the
        // three cases.
        EXPECT_EQ(d.run(dir / "ABCDEFG.red").rows, 2);
        EXPECT_EQ(fs::exists(dir / "ABCDEFGred.lbl"), c.written);
        if (c.written) {
            // There is no gap here, and the copy still stops at 6000 because the image's first
            // byte is 11, not a blank.
            EXPECT_EQ(ReadBytes(dir / "ABCDEFGred.lbl").size(), 6000u);
        }
    }
}

// A side file of that name that is not ours (a stale or archive copy) is never replaced:
// the picture is still drawn and the kept file reported; our own copy again is fine.
TEST(VikingLander, ASideFileNotOursIsKeptAndReported) {
    TempDir dir;
    const std::string label = LanderLabel(Geometry(2, 3), 1);
    WriteBytes(dir / "ABCDEFG.grn", LanderFile(label, 0, Pattern(6)));
    // Spelled in capitals, while the decoder's own name would be ABCDEFGgrn.lbl: the search for an
    // existing side file has to ignore case.
    WriteText(dir / "ABCDEFGGRN.LBL", "stale");
    Decoding d;
    EXPECT_EQ(d.run(dir / "ABCDEFG.grn").rows, 2);
    const Bytes side = ReadBytes(dir / "ABCDEFGGRN.LBL");
    EXPECT_EQ(std::string(side.begin(), side.end()), "stale");
    EXPECT_FALSE(fs::exists(dir / "ABCDEFGgrn.lbl")); // no second spelling beside it
    ASSERT_TRUE(d.context.sideFileError);
    EXPECT_EQ(d.context.sideFileError->path(), dir / "ABCDEFGGRN.LBL");

    fs::remove(dir / "ABCDEFGGRN.LBL");
    // The first pass writes the label and the second finds it with equal contents; neither may
    // report an error. A new Decoding each time keeps an earlier result from leaking in.
    for (int run = 0; run < 2; ++run) {
        Decoding again;
        again.run(dir / "ABCDEFG.grn");
        EXPECT_FALSE(again.context.sideFileError) << run;
    }
    const Bytes ours = ReadBytes(dir / "ABCDEFGgrn.lbl");
    EXPECT_EQ(std::string(ours.begin(), ours.end()), label);
}

// A folder where the side file belongs cannot be replaced (not even by root): the
// picture is still drawn and the failure travels with the context.
TEST(VikingLander, ASideFileThatCannotBeWrittenDoesNotCostThePicture) {
    TempDir dir;
    const Bytes file = LanderFile(LanderLabel(Geometry(2, 3), 0), 0, Pattern(6));
    WriteBytes(dir / "ABCDEFG.sun", file);
    fs::create_directory(dir / "ABCDEFGsun.lbl");
    Decoding d;
    const DecodeResult result = d.run(dir / "ABCDEFG.sun");
    EXPECT_EQ(result.rows, 2);
    ExpectPixels(d.bitmap, file, file.size() - 6, 6);
    ASSERT_TRUE(d.context.sideFileError);
    EXPECT_EQ(d.context.sideFileError->path().filename(), "ABCDEFGsun.lbl");
}

TEST(VikingLander, StretchMeasuresTheImageBytesOnly) {
    TempDir dir;
    const Bytes image = {60, 70, 80, 90, 100, 110};
    // Label and gap hold bytes far outside 60..110.
    const Bytes file = LanderFile(LanderLabel(Geometry(2, 3), 0), 5, image);
    WriteBytes(dir / "ABCDEFG.sun", file);
    Decoding d;
    d.run(dir / "ABCDEFG.sun", true);
    // The label's line feeds have the value 10 and would pull the minimum below 60 if they were
    // measured.
    EXPECT_EQ(d.range.Minbyte, 60);
    EXPECT_EQ(d.range.Maxbyte, 110);
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(d.bitmap.row(j / 3)[j % 3], (image[j] - 60) * 255 / 50) << j;
}

// The label is 67 bytes and the data 250, so 317 bytes stand against the 40,000 claimed. The label
// is then drawn as pixels too: (317 + 99) / 100 = 4 rows, the last with 17 bytes and 83 black
// pixels.
TEST(VikingLander, AFileShorterThanItsImageDrawsFromTheStart) {
    TempDir dir;
    const Bytes file = LanderFile(LanderLabel(Geometry(400, 100), 0), 0, Pattern(250));
    WriteBytes(dir / "ABCDEFG.sun", file);
    Decoding d;
    const DecodeResult result = d.run(dir / "ABCDEFG.sun");
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.rows, static_cast<int>((file.size() + 99) / 100));
    ASSERT_EQ(d.bitmap.height(), result.rows);
    ExpectPixels(d.bitmap, file, 0, file.size());
}

// A partly filled last row is acceptable, a partly filled first one is not: "less than a line" has
// 165 bytes for a line of 5000. "absurd size" claims 810,000,000,000 pixels, more than 32 bits can
// count.
TEST(VikingLander, FilesWithNothingToDrawFail) {
    struct Case {
        const char* name;
        Bytes file;
    };
    const Case cases[] = {
        {"empty", {}},
        {"less than a line", LanderFile(LanderLabel(Geometry(4, 5000), 0), 0, Pattern(99))},
        {"absurd size", LanderFile(LanderLabel(Geometry(900000, 900000), 0), 0, Pattern(64))},
        {"zero samples", LanderFile(LanderLabel(Geometry(3, 0), 0), 0, Pattern(64))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteBytes(dir / "ABCDEFG.sun", c.file);
        Decoding d;
        EXPECT_THROW(d.run(dir / "ABCDEFG.sun"), DecodeError);
        // Three of these files carry a complete label, so the decoder must reject the image before
        // it writes the copy.
        EXPECT_FALSE(fs::exists(dir / "ABCDEFGsun.lbl")); // no label copy without an image
    }
}

// An empty suffix keeps the extension's letters in their own case; any other suffix takes the
// extension's place, so .GRN and .grn both end in "col". A dot in a folder name stays.
TEST(VikingLander, OutputBaseDropsTheExtensionsDot) {
    struct Case {
        const char* input;
        const char* suffix;
        const char* base;
    };
    for (const Case c :
         {Case{"/vl/ABCDEFG.sun", "", "/vl/ABCDEFGsun"}, Case{"/vl/ab.BB", "", "/vl/abBB"},
          Case{"/v.l/ABCDEFG.GRN", "col", "/v.l/ABCDEFGcol"},
          Case{"/vl/ABCDEFG.grn", "col", "/vl/ABCDEFGcol"}})
        EXPECT_EQ(VikingLanderOutputBase(c.input, c.suffix), fs::path(c.base)) << c.input;
}

TEST(VikingLander, CommandRow) {
    const Command* c = FindCommand("viking-lander");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->caption, "Viking &Lander RAW");
    EXPECT_EQ(c->target, Target::Mars);
    // Vectors compare in order, so rearranging the masks fails this too. The seven question marks
    // demand a stem of exactly seven characters.
    EXPECT_EQ(c->masks, (std::vector<std::string>{"???????.bb?", "???????.sun", "???????.red",
                                                  "???????.grn", "???????.blu", "???????.ir?",
                                                  "???????.n??", "???????.sur"}));
    EXPECT_TRUE(c->skipPathsContainingExtension);
    ASSERT_TRUE(c->outputBase);
    EXPECT_EQ(c->outputBase("/vl/ABCDEFG.sun"), fs::path("/vl/ABCDEFGsun"));
}

// What the run reports, for the tests that go through ConvertTree.
class Recorder : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        // RunLander asks for two jobs, so reports may arrive from more than one thread.
        std::lock_guard lock(mutex_);
        problems.push_back(problem);
    }
    // Read without the lock, so look at it after RunLander has returned.
    std::vector<FileProblem> problems;

  private:
    std::mutex mutex_;
};

RunSummary RunLander(const fs::path& folder, RunOptions options, Recorder& recorder) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 2;
    // The pointer is used unchecked: the command must be in the table, which CommandRow asserts.
    return ConvertTree(*FindCommand("viking-lander"), folder, settings, control, recorder);
}

RunOptions PngOnly() {
    RunOptions o;
    o.png = true;
    return o;
}

// Ten files are written and eight match: .img fits no mask, and ABCDEFGH has eight characters
// before its dot.
TEST(VikingLanderRun, ChannelsOfOneFrameGetPicturesOfTheirOwn) {
    TempDir dir;
    const Bytes file = LanderFile(LanderLabel(Geometry(2, 3), 0), 0, Pattern(6));
    for (const char* name :
         {"ABCDEFG.sun", "ABCDEFG.red", "ABCDEFG.grn", "ABCDEFG.blu", "ABCDEFG.bb1", "ABCDEFG.ir2",
          "ABCDEFG.n12", "ABCDEFG.sur", "ABCDEFG.img", "ABCDEFGH.sun"})
        WriteBytes(dir / name, file);
    Recorder recorder;
    const RunSummary summary = RunLander(dir.path(), PngOnly(), recorder);
    EXPECT_EQ(summary.files, 8u);
    EXPECT_EQ(summary.pictures, 8u);
    EXPECT_EQ(summary.failed, 0u);
    for (const char* base : {"ABCDEFGsun", "ABCDEFGred", "ABCDEFGgrn", "ABCDEFGblu", "ABCDEFGbb1",
                             "ABCDEFGir2", "ABCDEFGn12", "ABCDEFGsur"}) {
        EXPECT_TRUE(fs::exists(dir / (std::string(base) + ".png"))) << base;
        EXPECT_TRUE(fs::exists(dir / (std::string(base) + ".lbl"))) << base;
    }
    // A base without the extension would send all eight channels to this one name.
    EXPECT_FALSE(fs::exists(dir / "ABCDEFG.png"));
}

TEST(VikingLanderRun, AnExistingPictureMeansTheFileIsNotRead) {
    TempDir dir;
    WriteBytes(dir / "ABCDEFG.sun", LanderFile(LanderLabel(Geometry(2, 3), 0), 0, Pattern(6)));
    // Capitals again: this has to count as ABCDEFGsun.png already being there.
    WriteText(dir / "ABCDEFGSUN.PNG", "old");
    Recorder recorder;
    EXPECT_EQ(RunLander(dir.path(), PngOnly(), recorder).pictures, 0u);
    // Decoding would have left a label copy, so its absence shows that the file was passed over
    // before that.
    EXPECT_FALSE(fs::exists(dir / "ABCDEFGsun.lbl"));
}

TEST(VikingLanderRun, APathHoldingAFormatsExtensionSkipsThatFormat) {
    TempDir dir;
    const Bytes file = LanderFile(LanderLabel(Geometry(2, 3), 0), 0, Pattern(6));
    WriteBytes(dir / "x.png/ABCDEFG.sun", file);
    RunOptions options = PngOnly();
    Recorder recorder;
    EXPECT_EQ(RunLander(dir.path(), options, recorder).pictures, 0u);
    // PNG stays switched on, so the count of 1 below shows that the folder name x.png rules out
    // PNG alone.
    options.gif = true;
    EXPECT_EQ(RunLander(dir.path(), options, recorder).pictures, 1u);
    EXPECT_TRUE(fs::exists(dir / "x.png/ABCDEFGsun.gif"));
    EXPECT_FALSE(fs::exists(dir / "x.png/ABCDEFGsun.png"));
}

TEST(VikingLanderRun, AnUnwritableSideFileIsReportedOnceAndThePictureWritten) {
    TempDir dir;
    WriteBytes(dir / "ABCDEFG.sun", LanderFile(LanderLabel(Geometry(2, 3), 0), 0, Pattern(6)));
    fs::create_directory(dir / "ABCDEFGsun.lbl");
    Recorder recorder;
    const RunSummary summary = RunLander(dir.path(), PngOnly(), recorder);
    EXPECT_EQ(summary.pictures, 1u);
    // A lost label copy is a problem but not a failed file: the picture still counts.
    EXPECT_EQ(summary.failed, 0u);
    EXPECT_TRUE(fs::exists(dir / "ABCDEFGsun.png"));
    ASSERT_EQ(recorder.problems.size(), 1u);
    // The problem names the side file that could not be written, not the raw file being converted.
    EXPECT_EQ(recorder.problems[0].path, dir / "ABCDEFGsun.lbl");
    EXPECT_EQ(recorder.problems[0].problem, Problem::CannotWrite);
}

} // namespace
} // namespace halvorin

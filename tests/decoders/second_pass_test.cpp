#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "decompression_record.h"
#include "errors.h"
#include "file_identity.h"
#include "rawdata.h"
#include "run.h"
#include "second_pass.h"
#include "temp_dir.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteBytes;
using test::WriteText;

// A label side file as the first pass writes it: CR/LF text.
std::string Label(const std::string& lines, const std::string& samples) {
    return "\r\nRECORD_TYPE = VARIABLE_LENGTH\r\nOBJECT = IMAGE\r\n LINES                = " +
           lines + "\r\n LINE_SAMPLES         = " + samples + "\r\nEND_OBJECT\r\nEND \r\n";
}

std::vector<std::uint8_t> Pattern(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<std::uint8_t>((i * 31 + i / 7) % 256);
    return bytes;
}

struct Decoding {
    RawData raw;
    Bitmap bitmap{16, 16, PixelFormat::Rgb24};
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, false, {}};

    DecodeResult run(Decoder decoder, const fs::path& input, bool stretch = false) {
        context.stretch = stretch;
        return decoder(input, context);
    }
};

// Pixel (x, y) is byte y * width + x; nothing is left out or shifted.
void ExpectShowsBytes(const Bitmap& bitmap, const std::vector<std::uint8_t>& bytes) {
    ASSERT_EQ(bitmap.format(), PixelFormat::Grey8);
    const auto width = static_cast<std::size_t>(bitmap.width());
    for (int y = 0; y < bitmap.height(); ++y)
        ASSERT_EQ(0, std::memcmp(bitmap.row(y), bytes.data() + static_cast<std::size_t>(y) * width,
                                 width))
            << "row " << y;
}

struct GeometryCase {
    const char* name;
    Decoder decoder;
    const char* file;
    const char* labelName; // empty: no side file
    std::string label;
    int width;
    int height;
};

class SecondPassGeometry : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SecondPassGeometry, DrawsTheFileByteForByte) {
    const GeometryCase& c = GetParam();
    TempDir dir;
    const fs::path input = dir / c.file;
    const auto bytes = Pattern(static_cast<std::size_t>(c.width) * c.height);
    WriteBytes(input, bytes);
    if (*c.labelName != '\0') WriteText(dir / c.labelName, c.label);

    Decoding d;
    if (c.width == 0) { // a value the label reader refuses: the file fails
        EXPECT_THROW(d.run(c.decoder, input), LabelValueError);
        return;
    }
    d.run(c.decoder, input);
    EXPECT_EQ(d.bitmap.width(), c.width);
    EXPECT_EQ(d.bitmap.height(), c.height);
    ExpectShowsBytes(d.bitmap, bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Labels, SecondPassGeometry,
    ::testing::Values(
        GeometryCase{"VoyagerDefault", DecodeVoyagerPass2, "C1234567.xxx", "", "", 800, 800},
        GeometryCase{"VoyagerLabel", DecodeVoyagerPass2, "C1234567.xxx", "C1234567.lbl",
                     Label("400", "600"), 600, 400},
        GeometryCase{"VoyagerUpperCaseLabel", DecodeVoyagerPass2, "C1234567.xxx", "C1234567.LBL",
                     Label("400", "600"), 600, 400},
        GeometryCase{"VoyagerOneValue", DecodeVoyagerPass2, "c1.xxx", "c1.lbl",
                     "\r\n LINES = 20\r\n", 800, 20},
        GeometryCase{"VikingDefault", DecodeVikingOrbiterPass2, "F123A45.xxx", "", "", 1204, 1056},
        GeometryCase{"VikingLabel", DecodeVikingOrbiterPass2, "F123A45.xxx", "F123A45.lbl",
                     Label("1056", "1204"), 1204, 1056},
        GeometryCase{"VikingUnreadableValues", DecodeVikingOrbiterPass2, "f1.xxx", "f1.lbl",
                     "\r\n LINES = \r\n LINE_SAMPLES = none\r\n", 0, 0}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SecondPass, AShortFileLeavesTheRestBlackEvenWhenStretched) {
    TempDir dir;
    // Two lines and a half of a 4 x 4 picture; the bytes run from 10 to 200.
    const std::vector<std::uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70, 80, 200, 100};
    WriteBytes(dir / "c1.xxx", bytes);
    WriteText(dir / "c1.lbl", Label("4", "4"));
    Decoding d;
    d.run(DecodeVoyagerPass2, dir / "c1.xxx", true);
    ASSERT_EQ(d.bitmap.width(), 4);
    EXPECT_EQ(d.bitmap.row(0)[0], 0);   // 10 is the darkest
    EXPECT_EQ(d.bitmap.row(2)[0], 255); // 200 the brightest
    EXPECT_EQ(d.bitmap.row(2)[1], d.range.StretchValue(100));
    for (int x = 2; x < 4; ++x) EXPECT_EQ(d.bitmap.row(2)[x], 0) << x;
    for (int x = 0; x < 4; ++x) EXPECT_EQ(d.bitmap.row(3)[x], 0) << x;
}

TEST(SecondPass, StretchMeasuresTheWholeFileAlsoBeyondThePicture) {
    TempDir dir;
    // A 2 x 1 picture of 100 and 150, followed by bytes 0 and 250 it does not show.
    WriteBytes(dir / "c1.xxx", {100, 150, 0, 250});
    WriteText(dir / "c1.lbl", Label("1", "2"));
    Decoding d;
    d.run(DecodeVoyagerPass2, dir / "c1.xxx", true);
    EXPECT_EQ(d.range.Minbyte, 0);
    EXPECT_EQ(d.range.Maxbyte, 250);
    EXPECT_EQ(d.bitmap.row(0)[0], 102); // 100 * 255 / 250
    EXPECT_EQ(d.bitmap.row(0)[1], 153);
}

TEST(SecondPass, AbsurdOrEmptySizesFailBeforeAnythingIsAllocated) {
    TempDir dir;
    WriteBytes(dir / "c1.xxx", Pattern(64));
    for (const auto& [lines, samples] :
         std::vector<std::pair<std::string, std::string>>{{"2147483647", "2147483647"},
                                                          {"65536", "1"},
                                                          {"1", "70000"},
                                                          {"9000", "9000"},
                                                          {"0", "800"},
                                                          {"800", "0"}}) {
        WriteText(dir / "c1.lbl", Label(lines, samples));
        Decoding d;
        EXPECT_THROW(d.run(DecodeVoyagerPass2, dir / "c1.xxx"), DecodeError)
            << lines << " x " << samples;
        EXPECT_LE(d.bitmap.width(), 16);
    }
}

class Silent : public RunObserver {
  public:
    void fileProblem(const FileProblem& p) override {
        failures += p.path.string() + ": " + p.detail + "\n";
    }
    std::string failures;
};

struct MismatchCase {
    const char* name;
    std::string lines; // as the edited label side file gives them
    std::size_t size;  // of the .xxx, 800 samples a line
    int height;        // of the picture drawn; 0: a failed file; -1: LINES refused
};

// The .xxx must be exactly the image its label describes. Any other size (a label edited
// by hand, a file pcdcomp stopped writing at a cut-off line) is drawn as far as it goes
// but is incomplete, never a reason to delete; absurd sizes fail.
TEST(SecondPass, AnImageWhoseSizeIsNotTheLabelsIsIncomplete) {
    const MismatchCase cases[] = {
        {"Exact", "800", 640000, 800},
        {"EditedToEighty", "80", 640000, 80},
        {"EditedToMinusFive", "-5", 640000, -1}, // once read by its digits as 5
        {"EditedTo1e9", "1e9", 640000, -1},      // once 19
        {"EditedToAThousandMillion", "1000000000", 640000, 0},
        {"CutOffByPcdcomp", "800", 405 * 800, 800}, // 405 lines written before the cut
        {"LessThanALine", "800", 799, 0},
    };
    for (const MismatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const auto bytes = Pattern(c.size);
        WriteBytes(dir / "c1.xxx", bytes);
        WriteText(dir / "c1.lbl", Label(c.lines, "800"));
        Decoding d;
        if (c.height == 0) {
            EXPECT_THROW(d.run(DecodeVoyagerPass2, dir / "c1.xxx"), DecodeError);
            continue;
        }
        if (c.height < 0) {
            EXPECT_THROW(d.run(DecodeVoyagerPass2, dir / "c1.xxx"), LabelValueError);
            continue;
        }
        const DecodeResult result = d.run(DecodeVoyagerPass2, dir / "c1.xxx");
        EXPECT_EQ(result.complete, std::string(c.name) == "Exact");
        ASSERT_EQ(d.bitmap.height(), c.height);
        ASSERT_EQ(d.bitmap.width(), 800);
        const std::size_t drawn = std::min<std::size_t>(c.size, 800u * c.height);
        for (int y = 0; y < c.height; ++y)
            for (int x : {0, 799}) {
                const std::size_t b = static_cast<std::size_t>(y) * 800 + x;
                ASSERT_EQ(d.bitmap.row(y)[x], b < drawn ? bytes[b] : 0) << x << "," << y;
            }
    }
}

// Images whose size is not their label's, with deletion on: each picture is written and
// counted incomplete; the .xxx and its .imq stay.
TEST(SecondPass, MisSizedImagesKeepTheirFilesWhenDeleting) {
    TempDir dir;
    WriteBytes(dir / "tree/C1.xxx", Pattern(405 * 800)); // pcdcomp stopped at a cut line
    WriteText(dir / "tree/C1.lbl", Label("800", "800"));
    WriteText(dir / "tree/C1.imq", "compressed");
    WriteBytes(dir / "tree/C2.xxx", Pattern(800 * 800)); // a label edited to 80 lines
    WriteText(dir / "tree/C2.lbl", Label("80", "800"));
    WriteText(dir / "tree/C2.imq", "compressed");
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    Silent observer;
    const RunSummary summary =
        ConvertTree(*FindCommand("voyager-pass2"), dir / "tree", {}, control, observer);
    EXPECT_EQ(summary.incomplete, 2u);
    for (const char* stem : {"C1", "C2"}) {
        EXPECT_TRUE(fs::exists(dir / "tree" / (std::string(stem) + ".png"))) << stem;
        EXPECT_TRUE(fs::exists(dir / "tree" / (std::string(stem) + ".xxx"))) << stem;
        EXPECT_TRUE(fs::exists(dir / "tree" / (std::string(stem) + ".imq"))) << stem;
    }
}

TEST(SecondPass, EmptyOrMissingImageFails) {
    TempDir dir;
    WriteBytes(dir / "f1.xxx", {});
    Decoding d;
    EXPECT_THROW(d.run(DecodeVikingOrbiterPass2, dir / "f1.xxx"), DecodeError);
    EXPECT_THROW(d.run(DecodeVikingOrbiterPass2, dir / "f2.xxx"), IoError);
}

TEST(SecondPass, TheNextFileIsDrawnWholeWhateverTheBitmapWasBefore) {
    TempDir dir;
    WriteBytes(dir / "c1.xxx", Pattern(800 * 800));
    const auto viking = Pattern(1204 * 1056 + 5);
    WriteBytes(dir / "f1.xxx", viking);
    Decoding d;
    d.run(DecodeVoyagerPass2, dir / "c1.xxx");
    d.run(DecodeVikingOrbiterPass2, dir / "f1.xxx");
    EXPECT_EQ(d.bitmap.width(), 1204);
    EXPECT_EQ(d.bitmap.height(), 1056);
    ExpectShowsBytes(d.bitmap, viking);
}

struct DeletionCase {
    const char* id;
    const char* stem;
    std::size_t size; // the command's default image
    std::size_t width;
};

// The record the first pass ends the side file with, for the image decompressed from imq.
std::string RecordFor(const fs::path& imq, const std::vector<std::uint8_t>& image,
                      std::size_t width) {
    const auto identity = CurrentIdentity(imq);
    imq::DecompressionRecord record;
    record.imqBytes = identity ? identity->size : 0;
    record.imqMtimeNs = identity ? identity->mtimeNs : 0;
    record.imqDevice = identity ? identity->device : 0;
    record.imqInode = identity ? identity->inode : 0;
    record.width = width;
    record.height = image.size() / width;
    record.checksum = imq::PixelChecksumOf(image);
    return "\r\n" + imq::RecordLine(record) + "\r\n";
}

class SecondPassRun : public ::testing::TestWithParam<DeletionCase> {};

// Deleting the raw data removes the decompressed file and its compressed original, which
// the side file's record shows to be one image; the label side file and the picture stay,
// and the first pass's old script goes.
TEST_P(SecondPassRun, DeletesTheDecompressedAndTheCompressedFile) {
    TempDir dir;
    const std::string stem = GetParam().stem;
    WriteBytes(dir / "tree" / (stem + ".xxx"), Pattern(GetParam().size));
    WriteText(dir / "tree" / (stem + ".IMQ"), "compressed");
    WriteText(dir / "tree" / (stem + ".lbl"),
              "label" + RecordFor(dir / "tree" / (stem + ".IMQ"), Pattern(GetParam().size),
                                  GetParam().width));
    WriteText(dir / "settings/run.sh", "old");

    const Command* command = FindCommand(GetParam().id);
    ASSERT_NE(command, nullptr);
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    RunSettings settings;
    settings.settingsRunScript = dir / "settings/run.sh";
    Silent observer;
    const RunSummary summary = ConvertTree(*command, dir / "tree", settings, control, observer);

    EXPECT_EQ(observer.failures, "");
    EXPECT_EQ(summary.pictures, 1u);
    EXPECT_TRUE(fs::exists(dir / "tree" / (stem + ".png")));
    EXPECT_TRUE(fs::exists(dir / "tree" / (stem + ".lbl")));
    EXPECT_FALSE(fs::exists(dir / "tree" / (stem + ".xxx")));
    EXPECT_FALSE(fs::exists(dir / "tree" / (stem + ".IMQ")));
    EXPECT_FALSE(fs::exists(dir / "settings/run.sh"));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SecondPassRun,
    ::testing::Values(DeletionCase{"voyager-pass2", "C1234567", 800 * 800, 800},
                      DeletionCase{"viking-orbiter-pass2", "F123A45", 1204 * 1056, 1204}));

// An empty image is no second pass's product (refused before drawing); one its label makes
// undrawable fails. Either way both files stay.
TEST(SecondPass, AFailedFileKeepsItsCompressedOriginal) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "empty" : "undrawable");
        TempDir dir;
        WriteBytes(dir / "tree/C1.xxx", refused ? std::vector<std::uint8_t>{} : Pattern(64));
        if (!refused) WriteText(dir / "tree/C1.lbl", Label("0", "800"));
        WriteText(dir / "tree/C1.imq", "compressed");
        RunControl control;
        control.setOptions(RunOptions{false, false, true, true, false});
        Silent observer;
        const RunSummary summary =
            ConvertTree(*FindCommand("voyager-pass2"), dir / "tree", {}, control, observer);
        EXPECT_EQ(summary.notProduct, refused ? 1u : 0u);
        EXPECT_EQ(summary.failed, refused ? 0u : 1u);
        EXPECT_TRUE(fs::exists(dir / "tree/C1.imq"));
        EXPECT_TRUE(fs::exists(dir / "tree/C1.xxx"));
    }
}

// Each batch item decompresses, and names the second pass that converts what it leaves.
TEST(DecompressionCommands, BothBatchItemsAreListedAsThePassWithTheirSecondPass) {
    struct Row {
        const char* id;
        const char* secondPass;
    };
    for (const Row row : {Row{"voyager-pass1", "voyager-pass2"},
                          Row{"viking-orbiter-pass1", "viking-orbiter-pass2"}}) {
        const Command* command = FindCommand(row.id);
        ASSERT_NE(command, nullptr) << row.id;
        EXPECT_TRUE(command->decompress) << "a decompression command";
        EXPECT_EQ(command->secondPass, row.secondPass);
        const Command* second = FindCommand(command->secondPass);
        ASSERT_NE(second, nullptr) << row.secondPass;
        EXPECT_FALSE(second->decompress);
        EXPECT_EQ(second->target, command->target);
        EXPECT_EQ(command->decompressesTo, ".xxx");
    }
}

} // namespace
} // namespace halvorin

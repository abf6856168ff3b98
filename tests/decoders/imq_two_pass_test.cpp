// Both passes over real compressed Voyager and Viking Orbiter files, with the pcdcomp we
// build: labels and script, the script run, then pictures equal to the reference output.
#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "decompression_pass.h"
#include "imq_two_pass_cases.h"
#include "label_side_file.h"
#include "names.h"
#include "rawdata.h"
#include "record_label.h"
#include "run.h"
#include "second_pass.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <cctype>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <png.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::Beside;
using test::kTwoPassCases;
using test::ReadBytes;
using test::Real;
using test::SampleBytes;
using test::SamplesDir;
using test::TempDir;
using test::TwoPassCase;

// An 8-bit grey picture, row after row without padding, so that pixels can be compared directly
// with a headerless .raw4 reference. A file that could not be read leaves it empty.
struct Grey {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// Reads through libpng's simplified interface. A failure returns an empty Grey rather than
// throwing, so a missing or broken picture shows up as a mismatch in the caller's comparison.
Grey ReadPngGrey(const fs::path& path) {
    png_image image{};
    // libpng refuses the structure unless its version is filled in first.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    // PNG_IMAGE_SIZE depends on the format, so the format has to be set before this: at one byte a
    // pixel, 800 x 800 needs 640000 bytes.
    Grey grey{static_cast<int>(image.width), static_cast<int>(image.height),
              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // A row stride of 0 means rows packed without gaps, as the size above assumes. This call also
    // releases what the begin call allocated, whether it succeeds or not.
    if (!png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr)) return {};
    return grey;
}

struct Sample {
    const char* source; // below imq/real
    const char* copy;   // below the test's tree
    int width;
    int height;
};

// The copies lie at different depths and keep their mixed case, so walking the tree and matching
// extensions are tested too. The sizes are what the labels must state.
constexpr Sample kSamples[] = {
    {"C2064910.IMQ", "voyager/C2064910.IMQ", 800, 800},
    {"c4400436.imq", "voyager/sub/c4400436.imq", 800, 800},
    {"F427A03.IMQ", "viking/F427A03.IMQ", 1204, 1056},
};

// Gathers the problems of a run as text, with incomplete images apart from real failures. The text
// adds up over every run given the same observer, so a later check also sees earlier problems.
class Collect : public RunObserver {
  public:
    void fileProblem(const FileProblem& p) override {
        // Workers may report at the same time, and both strings are shared. The tests read them
        // without the lock, after ConvertTree has returned.
        std::lock_guard lock(mutex);
        (p.problem == Problem::Incomplete ? incomplete : failures) +=
            p.path.filename().string() + ": " + p.detail + "\n";
    }
    std::mutex mutex;
    std::string failures;
    std::string incomplete;
};

// The first pass as the window runs it: labels, and a script for pcdcomp.
RunSummary Pass1WithScript(const fs::path& tree, const fs::path& scriptFolder,
                           const fs::path& program, RunControl& control, RunObserver& observer) {
    // With a script folder set, the pass queues the files in a script instead of decompressing
    // them: the caller sees them in `queued` and has to run summary.script before any .xxx exists.
    RunSettings settings;
    settings.scriptFolder = scriptFolder;
    settings.programFolder = program;
    // The Voyager first pass is given the Viking Orbiter file as well and must take all three.
    return ConvertTree(*FindCommand("voyager-pass1"), tree, settings, control, observer);
}

void CopySamples(const fs::path& tree) {
    for (const Sample& s : kSamples) {
        fs::create_directories((tree / s.copy).parent_path());
        fs::copy_file(Real() / s.source, tree / s.copy);
        // A copy can inherit read-only permission from the sample.
        fs::permissions(tree / s.copy, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(ImqTwoPasses, RealFilesBecomePicturesEqualToTheReferenceOutput) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    TempDir dir;
    const fs::path tree = dir / "tree";
    CopySamples(tree);

    // First pass: labels as text and the script.
    const fs::path program = halvorin::test::BinaryDir() / "bin";
    RunControl control;
    Collect observer;
    const RunSummary pass1 = Pass1WithScript(tree, dir.path(), program, control, observer);
    EXPECT_EQ(observer.failures, "");
    EXPECT_EQ(pass1.files, 3u);
    EXPECT_EQ(pass1.queued, 3u);
    for (const Sample& s : kSamples) {
        // The labels are read back from disk before anything is decompressed, so this part is
        // tested even where pcdcomp has not been built.
        RawData raw;
        ReadRawFile(raw, LabelPath(tree / s.copy));
        int samples = 0, lines = 0;
        ScanLinesAndSamples(raw, samples, lines);
        EXPECT_EQ(samples, s.width) << s.copy;
        EXPECT_EQ(lines, s.height) << s.copy;
    }

    if (!fs::exists(program / "pcdcomp")) GTEST_SKIP() << "pcdcomp is not built";
    // Everything below needs the .xxx files, so a failed script ends the test here.
    ASSERT_EQ(RunScriptAndWait(pass1.script), 0);
    for (const Sample& s : kSamples) {
        const fs::path reference = (Real() / s.source).replace_extension(".raw4");
        EXPECT_EQ(ReadBytes(ReplaceExtension(tree / s.copy, ".xxx")), ReadBytes(reference))
            << s.copy;
    }

    // Second passes: the pictures.
    control.setOptions(RunOptions{false, false, true, false, false});
    // The fourth option, which turns deletion on in the tests below, is off here: the direct
    // decoding and the repeated first pass further down still need the .imq and .xxx files.
    for (const char* id : {"voyager-pass2", "viking-orbiter-pass2"}) {
        const RunSummary summary = ConvertTree(*FindCommand(id), tree, {}, control, observer);
        EXPECT_EQ(summary.failed, 0u) << observer.failures;
        EXPECT_EQ(summary.incomplete, 0u) << "real images are exactly their labels' size";
    }
    for (const Sample& s : kSamples) {
        const fs::path input = tree / s.copy;
        const Grey picture = ReadPngGrey(fs::path(input).replace_extension(".png"));
        EXPECT_EQ(picture.width, s.width) << s.copy;
        EXPECT_EQ(picture.height, s.height) << s.copy;
        EXPECT_EQ(picture.pixels, ReadBytes((Real() / s.source).replace_extension(".raw4")))
            << s.copy;

        // Decodes the .xxx once more without the run around it, to see the decoder's own complete
        // flag. The width chooses the decoder, as the two Voyager samples are 800 wide and the
        // Viking Orbiter one is 1204.
        RawData raw;
        Bitmap bitmap;
        BrightnessRange range;
        DecodeContext context{raw, bitmap, range, false, {}};
        const fs::path xxx = ReplaceExtension(input, ".xxx");
        const DecodeResult result = s.width == 800 ? DecodeVoyagerPass2(xxx, context)
                                                   : DecodeVikingOrbiterPass2(xxx, context);
        EXPECT_TRUE(result.complete) << "real images are exactly their labels' size: " << s.copy;
    }

    // A second first pass finds nothing left to decompress.
    const RunSummary again = Pass1WithScript(tree, dir.path(), program, control, observer);
    // The files are still found and counted, but with an .xxx beside each of them none goes into
    // the script.
    EXPECT_EQ(again.files, 3u);
    EXPECT_EQ(again.queued, 0u);
}

// The CLI's first pass decompresses on the workers, into the same files pcdcomp writes.
TEST(ImqTwoPasses, InProcessFirstPassWritesWhatPcdcompWrites) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    TempDir dir;
    CopySamples(dir / "tree");
    RunControl control;
    Collect observer;
    RunSettings settings;
    // Without a script folder the workers decompress the files themselves; two workers share the
    // three files.
    settings.jobs = 2;
    const RunSummary pass1 = ConvertTree(*FindCommand("viking-orbiter-pass1"), dir / "tree",
                                         settings, control, observer);
    EXPECT_EQ(observer.failures, "");
    // Work done in-process counts as decompressed, where the script route counts it as queued.
    EXPECT_EQ(pass1.decompressed, 3u);
    EXPECT_EQ(pass1.incomplete + pass1.failed, 0u);
    for (const Sample& s : kSamples) {
        const fs::path reference = (Real() / s.source).replace_extension(".raw4");
        EXPECT_EQ(ReadBytes(ReplaceExtension(dir / "tree" / s.copy, ".xxx")), ReadBytes(reference))
            << s.copy;
        EXPECT_TRUE(fs::exists(LabelPath(dir / "tree" / s.copy)));
    }
}

// The user's only copy of a cut-off image survives both passes with deletion on.
TEST(ImqTwoPasses, ACutOffCompressedFileIsNeverDeleted) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    TempDir dir;
    auto bytes = ReadBytes(Real() / "C2064910.IMQ");
    // Cuts the file in the middle of a compressed line, so its last record is only partly there.
    bytes.resize(150000);
    test::WriteBytes(dir / "c2064910.imq", bytes);
    RunControl control;
    // The fourth option turns deletion on, so the file's survival below is the passes' decision
    // and not a matter of settings.
    control.setOptions(RunOptions{false, false, true, true, false});
    Collect observer;
    const RunSummary pass1 =
        ConvertTree(*FindCommand("voyager-pass1"), dir.path(), {}, control, observer);
    EXPECT_EQ(pass1.incomplete, 1u);
    EXPECT_EQ(pass1.decompressed, 0u);
    // The cut falls inside line 405, which is left out.
    EXPECT_NE(observer.incomplete.find("404"), std::string::npos) << observer.incomplete;
    // Only whole lines are written, 404 * 800 = 323200 bytes, and the file is not filled up to the
    // 640000 of a full image. That short length is what the second pass can notice.
    EXPECT_EQ(ReadBytes(dir / "c2064910.xxx").size(), 404u * 800u) << "pcdcomp's short file";

    const RunSummary pass2 =
        ConvertTree(*FindCommand("voyager-pass2"), dir.path(), {}, control, observer);
    // The picture is written but counted under incomplete, not under pictures, and the sources are
    // kept.
    EXPECT_EQ(pass2.incomplete, 1u);
    EXPECT_EQ(pass2.pictures, 0u);
    EXPECT_TRUE(fs::exists(dir / "c2064910.png")) << "drawn, the rest black";
    EXPECT_TRUE(fs::exists(dir / "c2064910.imq"));
    EXPECT_TRUE(fs::exists(dir / "c2064910.xxx"));
}

// How the two passes run: the window's (a script runs pcdcomp), the CLI's (the first pass
// decompresses in-process), or "auto" (both passes in one run).
enum class Passes { Script, InProcess, Auto };

// Runs the same table of cases once for each way of running the passes, so that the rule for
// deleting cannot differ between them.
class ImqTwoPassDeletion : public ::testing::TestWithParam<Passes> {
  protected:
    // Both passes over tree with deletion on, as the mode runs them.
    void run(const fs::path& tree, const fs::path& scripts, const TwoPassCase& c, bool voyager,
             Collect& observer) {
        RunControl control;
        control.setOptions(RunOptions{false, false, true, true, false});
        // Auto does both passes in one call, which leaves no moment for betweenPasses; the test
        // skips the cases that have such a hook.
        if (GetParam() == Passes::Auto) {
            ConvertTree(*FindCommand("auto"), tree, {}, control, observer);
            return;
        }
        // Left at its defaults, this makes the first pass decompress in-process; only the script
        // mode fills in the folders.
        RunSettings first;
        if (GetParam() == Passes::Script) {
            first.scriptFolder = scripts;
            first.programFolder = halvorin::test::BinaryDir() / "bin";
        }
        const RunSummary pass1 =
            ConvertTree(*FindCommand(voyager ? "voyager-pass1" : "viking-orbiter-pass1"), tree,
                        first, control, observer);
        // The script must have ended before the hook below runs, or pcdcomp could still write over
        // an .xxx the hook has just replaced. Its exit status is not checked, as damaged input is
        // part of the table.
        if (GetParam() == Passes::Script) RunScriptAndWait(pass1.script);
        const fs::path imq = tree / ToLower(c.sample);
        if (c.betweenPasses) c.betweenPasses(imq);
        ConvertTree(*FindCommand(voyager ? "voyager-pass2" : "viking-orbiter-pass2"), tree, {},
                    control, observer);
    }

    static std::string ToLower(std::string text) {
        // std::tolower is undefined for negative values, which a plain char can hold, hence the
        // cast to unsigned char.
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return text;
    }
};

// Deletion on, over damaged and tampered copies of the real files: the compressed file
// and its .xxx go only when the picture is the picture of the intact file, and a whole
// real file still goes.
TEST_P(ImqTwoPassDeletion, DeletesOnlyForThePictureOfTheIntactFile) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    if (GetParam() == Passes::Script && !fs::exists(halvorin::test::BinaryDir() / "bin/pcdcomp"))
        GTEST_SKIP() << "pcdcomp is not built";
    for (const TwoPassCase& c : kTwoPassCases) {
        if (GetParam() == Passes::Auto && c.betweenPasses) continue;
        SCOPED_TRACE(c.name);
        // Each case gets a fresh folder, so no .lbl, .xxx or record from the case before can
        // influence it.
        TempDir dir;
        const fs::path imq = dir / "tree" / ToLower(c.sample);
        fs::create_directories(imq.parent_path());
        test::WriteBytes(imq, SampleBytes(c.sample));
        if (c.beforePass1) c.beforePass1(imq);
        // The table's Voyager samples start with C and its Viking Orbiter sample with F.
        const bool voyager = c.sample[0] == 'C';
        Collect observer;
        run(dir / "tree", dir.path(), c, voyager, observer);
        if (c.deleted) {
            EXPECT_EQ(observer.failures, "");
        } else if (*c.why) {
            // The reason is looked for among the failures, not in observer.incomplete: a
            // compressed file that is kept is reported as a problem of its own, apart from the
            // note that its image is incomplete. Cases with an empty reason, such as the cut
            // before the first image line, check only which files remain.
            EXPECT_NE(observer.failures.find(c.why), std::string::npos) << observer.failures;
        }

        // The .imq and the .xxx go together or stay together, while the label remains either way.
        EXPECT_EQ(!fs::exists(imq), c.deleted);
        EXPECT_EQ(!fs::exists(Beside(imq, ".xxx")), c.deleted);
        EXPECT_TRUE(fs::exists(Beside(imq, ".lbl")));
        // A missing PNG gives no pixels and so cannot equal the reference: a case that deletes its
        // sources without leaving the right picture fails. For kept files the picture is not
        // compared, since damage may have changed it or prevented it.
        const Grey picture = ReadPngGrey(Beside(imq, ".png"));
        if (c.deleted) {
            EXPECT_TRUE(picture.pixels ==
                        ReadBytes((Real() / c.sample).replace_extension(".raw4")));
        }
    }
}

// Gives the mode as the test name's suffix, in the letters and digits GoogleTest allows there.
// Auto leaves the switch and is named by the return after it.
std::string PassesName(const ::testing::TestParamInfo<Passes>& param) {
    switch (param.param) {
    case Passes::Script:
        return "Script";
    case Passes::InProcess:
        return "InProcess";
    case Passes::Auto:
        break;
    }
    return "Auto";
}

// Each mode becomes a test of its own, so a missing pcdcomp skips the script mode and leaves the
// other two running.
INSTANTIATE_TEST_SUITE_P(Passes, ImqTwoPassDeletion,
                         ::testing::Values(Passes::Script, Passes::InProcess, Passes::Auto),
                         PassesName);

} // namespace
} // namespace halvorin

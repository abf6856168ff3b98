// Both passes over real compressed Voyager and Viking Orbiter files, with the pcdcomp we
// build: labels and script, the script run, then pictures equal to the reference output.
#include "decoders.h"
#include "decompression_pass.h"
#include "labels.h"
#include "names.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <mutex>
#include <png.h>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::SamplesDir;
using test::TempDir;

struct Grey {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

Grey ReadPngGrey(const fs::path& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    image.format = PNG_FORMAT_GRAY;
    Grey grey{static_cast<int>(image.width), static_cast<int>(image.height),
              std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    if (!png_image_finish_read(&image, nullptr, grey.pixels.data(), 0, nullptr)) return {};
    return grey;
}

struct Sample {
    const char* source; // below imq/real
    const char* copy;   // below the test's tree
    int width;
    int height;
};

constexpr Sample kSamples[] = {
    {"C2064910.IMQ", "voyager/C2064910.IMQ", 800, 800},
    {"c4400436.imq", "voyager/sub/c4400436.imq", 800, 800},
    {"F427A03.IMQ", "viking/F427A03.IMQ", 1204, 1056},
};

fs::path Real() {
    return SamplesDir() / "imq" / "real";
}

class Collect : public RunObserver {
  public:
    void fileProblem(const FileProblem& p) override {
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
    RunSettings settings;
    settings.scriptFolder = scriptFolder;
    settings.programFolder = program;
    return ConvertTree(*FindCommand("voyager-pass1"), tree, settings, control, observer);
}

void CopySamples(const fs::path& tree) {
    for (const Sample& s : kSamples) {
        fs::create_directories((tree / s.copy).parent_path());
        fs::copy_file(Real() / s.source, tree / s.copy);
        fs::permissions(tree / s.copy, fs::perms::owner_read | fs::perms::owner_write);
    }
}

TEST(ImqTwoPasses, RealFilesBecomePicturesEqualToTheReferenceOutput) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    TempDir dir;
    const fs::path tree = dir / "tree";
    CopySamples(tree);

    // First pass: labels as text and the script.
    const fs::path program = fs::path(HALVORIN_BINARY_DIR) / "bin";
    RunControl control;
    Collect observer;
    const RunSummary pass1 = Pass1WithScript(tree, dir.path(), program, control, observer);
    EXPECT_EQ(observer.failures, "");
    EXPECT_EQ(pass1.files, 3u);
    EXPECT_EQ(pass1.queued, 3u);
    for (const Sample& s : kSamples) {
        RawData raw;
        ReadRawFile(raw, LabelPath(tree / s.copy));
        int samples = 0, lines = 0;
        ScanLinesAndSamples(raw, samples, lines);
        EXPECT_EQ(samples, s.width) << s.copy;
        EXPECT_EQ(lines, s.height) << s.copy;
    }

    if (!fs::exists(program / "pcdcomp")) GTEST_SKIP() << "pcdcomp is not built";
    ASSERT_EQ(RunScriptAndWait(pass1.script), 0);
    for (const Sample& s : kSamples) {
        const fs::path reference = (Real() / s.source).replace_extension(".raw4");
        EXPECT_EQ(ReadBytes(ReplaceExtension(tree / s.copy, ".xxx")), ReadBytes(reference))
            << s.copy;
    }

    // Second passes: the pictures.
    control.setOptions(RunOptions{false, false, true, false, false});
    for (const char* id : {"voyager-pass2", "viking-orbiter-pass2"}) {
        const RunSummary summary = ConvertTree(*FindCommand(id), tree, {}, control, observer);
        EXPECT_EQ(summary.failed, 0u) << observer.failures;
    }
    for (const Sample& s : kSamples) {
        const fs::path input = tree / s.copy;
        const Grey picture = ReadPngGrey(fs::path(input).replace_extension(".png"));
        EXPECT_EQ(picture.width, s.width) << s.copy;
        EXPECT_EQ(picture.height, s.height) << s.copy;
        EXPECT_EQ(picture.pixels, ReadBytes((Real() / s.source).replace_extension(".raw4")))
            << s.copy;
    }

    // A second first pass finds nothing left to decompress.
    const RunSummary again = Pass1WithScript(tree, dir.path(), program, control, observer);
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
    settings.jobs = 2;
    const RunSummary pass1 = ConvertTree(*FindCommand("viking-orbiter-pass1"), dir / "tree",
                                         settings, control, observer);
    EXPECT_EQ(observer.failures, "");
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
    bytes.resize(150000);
    test::WriteBytes(dir / "c2064910.imq", bytes);
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    Collect observer;
    const RunSummary pass1 =
        ConvertTree(*FindCommand("voyager-pass1"), dir.path(), {}, control, observer);
    EXPECT_EQ(pass1.incomplete, 1u);
    EXPECT_EQ(pass1.decompressed, 0u);
    EXPECT_NE(observer.incomplete.find("405"), std::string::npos) << observer.incomplete;
    EXPECT_EQ(ReadBytes(dir / "c2064910.xxx").size(), 405u * 800u) << "pcdcomp's short file";

    const RunSummary pass2 =
        ConvertTree(*FindCommand("voyager-pass2"), dir.path(), {}, control, observer);
    EXPECT_EQ(pass2.incomplete, 1u);
    EXPECT_EQ(pass2.pictures, 0u);
    EXPECT_TRUE(fs::exists(dir / "c2064910.png")) << "drawn, the rest black";
    EXPECT_TRUE(fs::exists(dir / "c2064910.imq"));
    EXPECT_TRUE(fs::exists(dir / "c2064910.xxx"));
}

} // namespace
} // namespace halvorin

// Both passes over real compressed Voyager and Viking Orbiter files, with the pcdcomp we
// build: labels and script, the script run, then pictures equal to the reference output.
#include "bitmap.h"
#include "brightness.h"
#include "decoders.h"
#include "decompression_pass.h"
#include "labels.h"
#include "names.h"
#include "rawdata.h"
#include "run.h"
#include "second_pass.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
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

class Collect : public RunObserver {
  public:
    void caption(const std::string& text) override { last = text; }
    void fileFailed(const fs::path& file, const std::string& reason) override {
        failures += file.string() + ": " + reason + "\n";
    }
    std::string last;
    std::string failures;
};

fs::path Real() {
    return SamplesDir() / "imq" / "real";
}

TEST(ImqTwoPasses, RealFilesBecomePicturesEqualToTheReferenceOutput) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    TempDir dir;
    const fs::path tree = dir / "tree";
    for (const Sample& s : kSamples) {
        fs::create_directories((tree / s.copy).parent_path());
        fs::copy_file(Real() / s.source, tree / s.copy);
        fs::permissions(tree / s.copy, fs::perms::owner_read | fs::perms::owner_write);
    }

    // First pass: labels as text and the script.
    const fs::path program = fs::path(HALVORIN_BINARY_DIR) / "bin";
    RunControl control;
    Collect observer;
    const DecompressionResult pass1 =
        RunDecompressionPass(tree, dir.path(), program, control, observer);
    EXPECT_EQ(observer.failures, "");
    EXPECT_EQ(pass1.found, 3u);
    EXPECT_EQ(pass1.queued, 3u);
    EXPECT_EQ(observer.last, "3 von 3 Dateien werden konvertiert");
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
        EXPECT_EQ(summary.incomplete, 0u) << "real images are exactly their labels' size";
    }
    for (const Sample& s : kSamples) {
        const fs::path input = tree / s.copy;
        const Grey picture = ReadPngGrey(fs::path(input).replace_extension(".png"));
        EXPECT_EQ(picture.width, s.width) << s.copy;
        EXPECT_EQ(picture.height, s.height) << s.copy;
        EXPECT_EQ(picture.pixels, ReadBytes((Real() / s.source).replace_extension(".raw4")))
            << s.copy;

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
    const DecompressionResult again =
        RunDecompressionPass(tree, dir.path(), program, control, observer);
    EXPECT_EQ(again.found, 3u);
    EXPECT_EQ(again.queued, 0u);
    EXPECT_EQ(observer.last, "Keine Dateien zum konvertieren");
}

} // namespace
} // namespace halvorin

// A generic run over every other-mission sample, then runs of the other formats over the
// same tree: the label copies and pictures the first run wrote beside the files are no
// images of their own, so no later run fails on them, and each later run converts what
// the first did.
#include "command.h"
#include "run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace halvorin {
namespace {

namespace fs = std::filesystem;

RunSummary RunGeneric(const fs::path& root, RunOptions options) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = 2;
    RunObserver quiet;
    return ConvertTree(*FindCommand("generic"), root, settings, control, quiet);
}

TEST(GenericRerun, LaterRunsFailOnNothingTheFirstWrote) {
    const fs::path samples = halvorin::test::SamplesDir() / "generic";
    if (!fs::is_directory(samples)) GTEST_SKIP() << "no samples at " << samples;
    test::TempDir dir;
    fs::copy(samples, dir.path(), fs::copy_options::recursive);
    RunOptions png;
    const RunSummary first = RunGeneric(dir.path(), png);
    EXPECT_GT(first.pictures, 40u);
    for (const auto& [jpg, gif] : {std::pair{true, false}, std::pair{false, true}}) {
        RunOptions other;
        other.png = false;
        other.jpg = jpg;
        other.gif = gif;
        const RunSummary later = RunGeneric(dir.path(), other);
        EXPECT_EQ(later.failed, first.failed) << (jpg ? "JPG" : "GIF");
        EXPECT_EQ(later.pictures, first.pictures) << (jpg ? "JPG" : "GIF");
    }
}

} // namespace
} // namespace halvorin

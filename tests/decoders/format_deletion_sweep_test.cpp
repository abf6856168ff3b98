// "Delete raw data" with every combination of formats, over every product's whole fixture,
// through the product's own commands and through "auto": a run writes one new picture per
// file, and the raw file (with what goes with it) may go only in the run that leaves a
// complete picture of every format switched on. Once that run is over it must be gone, so
// the gate is seen to open as well as to hold.
#include "command.h"
#include "incomplete_marker.h"
#include "names.h"
#include "sweep_run.h"
#include "sweep_samples.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace halvorin::test::sweep {
namespace {
namespace fs = std::filesystem;

struct Formats {
    bool jpg, gif, png;
    std::string name() const {
        return std::string(jpg ? "J" : "") + (gif ? "G" : "") + (png ? "P" : "");
    }
    std::vector<std::string> extensions() const {
        std::vector<std::string> exts;
        if (jpg) exts.push_back(".jpg");
        if (gif) exts.push_back(".gif");
        if (png) exts.push_back(".png");
        return exts;
    }
};

// Every non-empty set of formats.
std::vector<Formats> AllFormatSets() {
    std::vector<Formats> sets;
    for (int bits = 1; bits < 8; ++bits)
        sets.push_back({(bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0});
    return sets;
}

void RunWith(const std::vector<std::string>& commands, const fs::path& folder,
             const Formats& formats) {
    for (const std::string& id : commands) {
        RunControl control;
        RunOptions options;
        options.jpg = formats.jpg;
        options.gif = formats.gif;
        options.png = formats.png;
        options.deleteRaw = true;
        control.setOptions(options);
        RunSettings settings;
        settings.jobs = 1;
        RunObserver quiet;
        ConvertTree(*FindCommand(id), folder, settings, control, quiet);
    }
}

std::size_t PicturesEndingIn(const fs::path& folder, const std::string& ext) {
    std::size_t n = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (EndsWithNoCase(entry.path().filename().string(), ext)) ++n;
    return n;
}

bool AnyGone(const fs::path& folder, const std::set<std::string>& names) {
    for (const std::string& name : names)
        if (!fs::exists(folder / name)) return true;
    return false;
}

class FormatDeletionSweep : public ::testing::TestWithParam<std::string> {};

TEST_P(FormatDeletionSweep, TheRawFileGoesOnlyWithAPictureOfEveryFormat) {
    const Sample& fixture = FixtureOf(GetParam());
    ASSERT_TRUE(fixture.whole);
    const std::set<std::string> deletable = Deletable(fixture);
    for (const bool viaAuto : {false, true}) {
        const std::vector<std::string> commands =
            viaAuto ? std::vector<std::string>{"auto"} : fixture.commands;
        for (const Formats& formats : AllFormatSets()) {
            SCOPED_TRACE(formats.name() + (viaAuto ? " via auto" : ""));
            TempDir dir;
            WriteFiles(dir.path(), fixture.files);
            const std::size_t wanted = formats.extensions().size();
            for (std::size_t run = 1; run <= wanted + 1; ++run) {
                RunWith(commands, dir.path(), formats);
                std::size_t made = 0;
                for (const std::string& ext : formats.extensions())
                    if (PicturesEndingIn(dir.path(), ext) > 0) ++made;
                EXPECT_EQ(made, std::min(run, wanted)) << "one new picture a run, run " << run;
                if (!AnyGone(dir.path(), deletable)) continue;
                EXPECT_EQ(made, wanted) << "deleted in run " << run << " before every format";
                EXPECT_EQ(PicturesEndingIn(dir.path(), ".incomplete"), 0u);
            }
            for (const std::string& name : deletable)
                EXPECT_FALSE(fs::exists(dir / name))
                    << name << " is still there with every picture made";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProduct, FormatDeletionSweep, ::testing::ValuesIn(SweptProducts()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                             std::string name = param.param;
                             std::erase(name, '-');
                             return name;
                         });

} // namespace
} // namespace halvorin::test::sweep

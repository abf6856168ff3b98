// The parts of an archive run that are plain functions: the shard's value, the file
// list, the JSON strings, the progress text, the output tree's names.
#include "cli_file_list.h"
#include "cli_inputs.h"
#include "cli_json.h"
#include "cli_progress.h"
#include "cli_shard.h"
#include "errors.h"
#include "output_tree.h"

#include <gtest/gtest.h>
#include <map>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

// Plain "auto" needs both index and count from the environment, while "auto/8" brings the count
// itself and needs only the index.
TEST(ResolveShard, FromTheCommandLineAndTheSchedulers) {
    using Env = std::map<std::string, std::string>;
    // The index is the task ID less the array's minimum, which counts as 0 when unset: ID 4 with
    // minimum 1 gives shard 3 of 4, ID 2 without a minimum gives shard 2.
    const struct {
        std::string text;
        Env env;
        unsigned index, count;
    } good[] = {
        {"0/1", {}, 0, 1},
        {"3/4", {}, 3, 4},
        {"auto", {{"SLURM_ARRAY_TASK_ID", "2"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 2, 4},
        // --array=1-4: the first task is shard 0.
        {"auto",
         {{"SLURM_ARRAY_TASK_ID", "4"},
          {"SLURM_ARRAY_TASK_MIN", "1"},
          {"SLURM_ARRAY_TASK_COUNT", "4"}},
         3,
         4},
        {"auto/8", {{"JOB_COMPLETION_INDEX", "7"}}, 7, 8},
        {"auto/4", {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 1, 4},
    };
    for (const auto& c : good) {
        // The lookup behaves like getenv: null for an unset name, otherwise a pointer into the
        // row's map, valid while the row lives.
        const Shard shard = ResolveShard(c.text, [&](const char* name) {
            const auto it = c.env.find(name);
            return it == c.env.end() ? nullptr : it->second.c_str();
        });
        EXPECT_EQ(shard.index, c.index) << c.text;
        EXPECT_EQ(shard.count, c.count) << c.text;
    }
    // An index must lie below its count, so 4/4 is one too far and ID 9 of 4 tasks fails too.
    // Numbers must use up their whole text, and a count given after "auto/" must agree with the
    // scheduler's.
    const struct {
        std::string text;
        Env env;
    } bad[] = {
        {"4/4", {}},
        {"1/0", {}},
        {"-1/4", {}},
        {"1/4x", {}},
        {"2", {}},
        {"auto", {}},
        {"auto", {{"JOB_COMPLETION_INDEX", "1"}}}, // the job does not say how many
        {"auto/2", {{"JOB_COMPLETION_INDEX", "2"}}},
        {"auto/3", {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}},
        {"auto", {{"SLURM_ARRAY_TASK_ID", "x"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}},
        {"auto", {{"SLURM_ARRAY_TASK_ID", "9"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}}, // a gap
    };
    for (const auto& c : bad) {
        EXPECT_THROW(ResolveShard(c.text,
                                  [&](const char* name) {
                                      const auto it = c.env.find(name);
                                      return it == c.env.end() ? nullptr : it->second.c_str();
                                  }),
                     UsageError)
            << c.text;
    }
}

// Machines that mount the archive in different places split it alike; the split is fixed
// by FNV-1a's definition, not by this build.
TEST(Shard, SplitDependsOnThePathBelowTheStartAlone) {
    // An empty input leaves FNV-1a's 64-bit starting value untouched. Another hash would split
    // differently, and shards run by different builds could then overlap or miss files.
    EXPECT_EQ(StableHash(""), 14695981039346656037ull);
    EXPECT_EQ(StableHash("a"), 0xaf63dc4c8601ec8cull);
    std::vector<fs::path> here, there;
    for (int i = 0; i < 50; ++i) {
        here.push_back("/mnt/a/vol/" + std::to_string(i) + ".img");
        there.push_back("/data/vol/" + std::to_string(i) + ".img");
    }
    std::vector<fs::path> all;
    for (unsigned k = 0; k < 3; ++k) {
        // KeepShard cuts the list down in place, so every shard starts from fresh copies of the
        // full lists.
        auto mine = here, theirs = there;
        KeepShard(mine, "/mnt/a", {k, 3});
        KeepShard(theirs, "/data", {k, 3});
        // The loop below indexes both lists by the size of one, so unequal sizes must stop the
        // test here.
        ASSERT_EQ(mine.size(), theirs.size());
        for (std::size_t i = 0; i < mine.size(); ++i)
            EXPECT_EQ(mine[i].filename(), theirs[i].filename());
        all.insert(all.end(), mine.begin(), mine.end());
    }
    std::sort(all.begin(), all.end());
    // The list was built in number order, but path order puts 10.img before 2.img, so it needs
    // sorting as well.
    auto sorted = here;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(all, sorted); // disjoint, and nothing missed
}

TEST(ReadFileList, EntriesAreNamesAndNothingElse) {
    // Empty entries are dropped, a last entry without its separator still counts, and an absolute
    // name ignores the start folder. The NUL row passes its length, 27, because a string built
    // from the bare literal would end at the first NUL.
    const struct {
        std::string text;
        bool nul;
        fs::path start;
        std::vector<fs::path> files;
    } cases[] = {
        {"a.img\n\nb/c.IMG\n", false, "", {"a.img", "b/c.IMG"}},
        {"a.img\nb.img", false, "/arc", {"/arc/a.img", "/arc/b.img"}},
        {"/abs/x.img\n", false, "/arc", {"/abs/x.img"}},
        {std::string("-n\nx.img\0--json\0\0 lead.img\0", 27),
         true,
         "",
         {"-n\nx.img", "--json", " lead.img"}},
    };
    for (const auto& c : cases) {
        std::istringstream in(c.text);
        EXPECT_EQ(ReadFileList(in, c.nul, c.start), c.files) << c.text;
    }
}

TEST(JsonString, EscapesWhatJsonMustAndKeepsEveryByte) {
    const struct {
        std::string text, json;
    } cases[] = {
        {"plain/a.img", R"("plain/a.img")"},
        {"quote\" back\\", R"("quote\" back\\")"},
        {"new\nline\ttab", R"("new\nline\u0009tab")"},
        {"M\xc3\xa4rz \xe2\x82\xac \xf0\x9f\x9a\x80",
         "\"M\xc3\xa4rz \xe2\x82\xac \xf0\x9f\x9a\x80\""},
        {"bad\xff", R"("bad\udcff")"},
        {"overlong\xc0\xaf", R"("overlong\udcc0\udcaf")"},
        {"cut\xe2\x82", R"("cut\udce2\udc82")"},
        {"surrogate\xed\xa0\x80", R"("surrogate\udced\udca0\udc80")"},
    };
    for (const auto& c : cases) EXPECT_EQ(JsonString(c.text), c.json) << c.text;
}

TEST(ProgressText, RateAndTimeLeft) {
    // Time left is the remaining files over the rate so far: 5 files in 2 s is 2.5 a second, so
    // the other 15 need 6 s. With no time elapsed there is no rate to divide by, and a finished
    // run shows no time left.
    const struct {
        std::size_t done, total;
        double seconds;
        std::string text;
    } cases[] = {
        {0, 10, 0.0, "[0/10]"},
        {5, 10, 0.0, "[5/10]"},
        {5, 20, 2.0, "[5/20] 2.5 files/s, 0:06 left"},
        {1200, 100000, 10.0, "[1200/100000] 120 files/s, 13:43 left"},
        {10, 1000000, 10.0, "[10/1000000] 1.0 files/s, 277:46:30 left"},
        {10, 10, 4.0, "[10/10] 2.5 files/s"},
    };
    for (const auto& c : cases) EXPECT_EQ(ProgressText(c.done, c.total, c.seconds), c.text);
}

TEST(OutputTree, PlacesBelowTheOutputFolder) {
    // The trailing slash on the start folder must not change where files land.
    const OutputTree tree("/arc/vol1/", "/out");
    const struct {
        fs::path path, placed;
    } cases[] = {
        {"/arc/vol1/a/b.png", "/out/a/b.png"},
        {"/arc/vol1/./a/../b.lbl", "/out/b.lbl"},
        {"/out/a/b.lbl", "/out/a/b.lbl"}, // a name built from a placed base
    };
    for (const auto& c : cases) EXPECT_EQ(tree.place(c.path), c.placed) << c.path;
    // A path below neither the start nor the output folder has no place in the tree.
    EXPECT_THROW(tree.place("/arc/vol2/x.png"), IoError);
    // A default tree leaves paths as they are, even relative ones.
    EXPECT_EQ(OutputTree().place("rel/x.png"), fs::path("rel/x.png"));
    // Neither folder may hold the other, and they may not be equal, with or without a trailing
    // slash.
    for (const auto& [start, out] : std::vector<std::pair<fs::path, fs::path>>{
             {"/arc", "/arc/out"}, {"/arc/vol", "/arc"}, {"/arc/", "/arc"}})
        EXPECT_THROW(OutputTree(start, out), IoError) << start << ' ' << out;
    // Folders are compared by whole names: "/arc2" begins with the text "/arc" but lies outside
    // it.
    EXPECT_NO_THROW(OutputTree("/arc", "/arc2"));
}

TEST(CommonFolder, HoldsEveryInput) {
    // These paths do not exist, so their last part is taken as a file name and dropped.
    EXPECT_EQ(CommonFolder({"/nonexistent/a/b/x.img", "/nonexistent/a/c/y.img"}),
              fs::path("/nonexistent/a"));
    EXPECT_EQ(CommonFolder({"/nonexistent/a/x.img"}), fs::path("/nonexistent/a"));
    // An existing folder is its own answer, not its parent.
    EXPECT_EQ(CommonFolder({"/tmp/"}), fs::path("/tmp"));
    EXPECT_EQ(CommonFolder({"/tmp", "/usr/x"}), fs::path("/"));
}

} // namespace
} // namespace halvorin::cli

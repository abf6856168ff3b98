// Decompression commands, the core side; the real rows are tested with the decoders.
#include "run_fakes.h"

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::FakeCommand;
using test::Formats;
using test::Recorder;
using test::RunFake;
using ::testing::ElementsAre;

// ---- Decompression commands (the core side; the real rows are tested with the decoders) --

struct FakeDecompression {
    Command command;
    std::atomic<int> sideFiles{0};
    FakeDecompression() {
        command.id = "fake-pass1";
        command.masks = {"*.cmp"};
        // Either extension beside the input marks it as done. The match ignores case: below, d.PNG
        // is enough to have d.cmp left alone.
        command.doneWhenExists = {".out", ".png"};
        // The lambda holds this, so the fake must outlive any copy of its command.
        command.writeSideFiles = [this](const fs::path& input, DecodeContext&) {
            ++sideFiles;
            test::WriteText(LabelPath(input), "label");
        };
        // The first byte says what happens: 0 fails, 1 is cut off, 2 is complete.
        command.decompress = [](const fs::path& input, DecodeContext& c) {
            // Byte 0 throws before the .out is written, so a failed input leaves no output. Bytes
            // 1 and 2 both leave one and differ only in the second member of the result.
            ReadRawFile(c.raw, input);
            if (c.raw.at(0) == 0) throw DecodeError(input, "damaged histogram");
            test::WriteText(ReplaceExtension(input, ".out"), "pixels");
            return DecodeResult{3, c.raw.at(0) == 2};
        };
    }
};

TEST(ConvertTree, ADecompressionCommandCountsDecompressedCutOffAndFailedApart) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.cmp", {2});
    test::WriteBytes(dir / "b.cmp", {1});
    test::WriteBytes(dir / "c.cmp", {0});
    test::WriteBytes(dir / "d.cmp", {2});
    test::WriteText(dir / "d.PNG", "converted already");
    test::WriteText(dir / "a.LBL", "label there");
    FakeDecompression fake;
    Recorder r;
    // The last flag asks for deletion, which gives the closing loop its point: the inputs must
    // stay in spite of it.
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_EQ(s.files, 4u);
    EXPECT_EQ(s.decompressed, 1u);
    EXPECT_EQ(s.incomplete, 1u);
    EXPECT_EQ(s.failed, 1u);
    // Only a.cmp has a label, in capitals. The three calls are for b, c and d, so a label is
    // written even where decompression fails or is not needed.
    EXPECT_EQ(fake.sideFiles, 3) << "every file without a label, done or not";
    EXPECT_FALSE(fs::exists(dir / "d.out"));
    EXPECT_TRUE(r.pictures.empty());
    ASSERT_EQ(r.problems.size(), 2u);
    // The order of the two problems is left open: b.cmp must be Incomplete, and whatever else is
    // there must be a failure.
    for (const FileProblem& p : r.problems)
        EXPECT_EQ(p.problem,
                  p.path == dir / "b.cmp" ? Problem::Incomplete : Problem::DecompressionFailed);
    for (const char* name : {"a.cmp", "b.cmp", "c.cmp", "d.cmp"})
        EXPECT_TRUE(fs::exists(dir / name)) << "a first pass never deletes";
}

TEST(ConvertTree, WithAScriptFolderTheDecompressionIsLeftToTheScript) {
    test::TempDir dir;
    test::WriteBytes(dir / "tree/a.cmp", {2});
    test::WriteBytes(dir / "tree/b.cmp", {2});
    test::WriteText(dir / "tree/b.out", "done");
    fs::create_directory(dir / "tmp");
    FakeDecompression fake;
    Recorder r;
    RunControl control;
    RunSettings settings;
    settings.scriptFolder = dir / "tmp";
    settings.programFolder = dir / "prog";
    const RunSummary s = ConvertTree(fake.command, dir / "tree", settings, control, r);
    // Two files match the mask, but b.out marks b.cmp as done, so only a.cmp is queued.
    EXPECT_EQ(s.queued, 1u);
    EXPECT_EQ(s.decompressed, 0u);
    // Byte 2 would make the fake write a.out, so its absence shows that the command's own
    // decompress was not called.
    EXPECT_FALSE(fs::exists(dir / "tree/a.out"));
    EXPECT_EQ(s.script, dir / "tmp" / "run.sh");
    const auto script = test::ReadBytes(s.script);
    const std::string text(script.begin(), script.end());
    EXPECT_NE(text.find("pcdcomp 'a.cmp' 'a.xxx' 4"), std::string::npos) << text;
    EXPECT_EQ(text.find("b.cmp"), std::string::npos) << text;
}

} // namespace
} // namespace halvorin

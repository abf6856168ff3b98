// What became of each listed file: one outcome per file, counts that add up to the files
// listed, incomplete pictures that a rerun still names, the all-formats deletion rule, the
// dry run and several inputs.
#include "bitmap.h"
#include "incomplete_marker.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <mutex>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Keeps the outcome of each file under its name, and the problems in the order they arrive. The
// callbacks lock because RunOver uses two jobs and both may report. Reading through of() or the
// public members takes no lock, so do it only after ConvertTree has returned.
class Outcomes : public RunObserver {
  public:
    void fileDone(const FileOutcome& outcome) override {
        std::lock_guard lock(mutex_);
        // The key is the bare file name, so a test that looks files up here needs names that
        // differ even across folders.
        byName[outcome.path.filename().string()] = outcome;
    }
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        problems.push_back(problem);
    }
    // at() throws for a name without an outcome, so a report that never came fails the test
    // instead of passing as a default value.
    Outcome of(const std::string& name) const { return byName.at(name).outcome; }
    std::map<std::string, FileOutcome> byName;
    std::vector<FileProblem> problems;

  private:
    std::mutex mutex_;
};

// The file's first byte says what it is: 1 whole, 2 cut off, 3 unreadable, 4 another
// product's. Its decode proves the whole file for the deletion gate.
struct ByteCommand {
    std::atomic<int> decodes{0};
    // Looked at on each decode, so a test can switch it between two runs of the same command.
    std::atomic<bool> cutOff{false}; // every image ends early
    Command command;
    ByteCommand() {
        command.id = "bytes";
        command.masks = {"*.raw"};
        // Decided by the stem alone: skip.raw is turned away although its byte says it is whole.
        command.nameFilter = [](const fs::path& p, FileAccess&) { return p.stem() != "skip"; };
        command.recognise = [](const FileHead& head) {
            return head.bytes.at(0) == 4 ? kNotThis : kLabelForm;
        };
        command.decode = [this](const fs::path& input, DecodeContext& c) {
            // Counted before the read, so attempts that end in an exception count too.
            ++decodes;
            ReadRawFile(c.raw, input);
            if (c.raw.at(0) == 3) throw DecodeError(input, "no image");
            c.bitmap.reset(2, 2);
            DecodeResult result{2, c.raw.at(0) != 2 && !cutOff};
            // The account covers the whole file even when the image is cut off. In the deletion
            // tests it is therefore the incomplete picture that keeps the raw file, not a gap in
            // the proof.
            result.files.push_back(
                {input, c.raw.identity(), c.raw.count(), ByteAccount{0, 0, c.raw.count(), 0}, {}});
            return result;
        };
    }
};

RunOptions Formats(bool jpg, bool png, bool deleteRaw = false) {
    RunOptions o;
    o.jpg = jpg;
    o.png = png;
    o.deleteRaw = deleteRaw;
    return o;
}

RunSummary RunOver(const Command& command, const std::vector<fs::path>& inputs,
                   const RunOptions& options, Outcomes& outcomes, bool dryRun = false) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    // With two jobs the order of reports is not fixed, so tests that depend on order or on timing
    // set up their own run with one.
    settings.jobs = 2;
    settings.dryRun = dryRun;
    return ConvertTree(command, inputs, settings, control, outcomes);
}

// Adds up the ways a listed file can end, to be compared with s.files. Unreadable folders are
// counted in failed but are not listed files, so they are taken out first; otherwise the sum would
// come out too high. Decompressed files have no term here, so the sum suits only commands that
// decode to pictures.
std::size_t Accounted(const RunSummary& s) {
    return s.written + s.alreadyDone + s.incomplete + (s.failed - s.unreadableFolders) +
           s.notProduct + s.passedOver + s.queued + s.notReached;
}

TEST(RunOutcomes, EveryListedFileEndsInOneOutcomeAndTheCountsAddUp) {
    test::TempDir dir;
    test::WriteBytes(dir / "written.raw", {1});
    test::WriteBytes(dir / "done.raw", {1});
    test::WriteText(dir / "done.png", "an earlier run's");
    test::WriteBytes(dir / "cut.raw", {2});
    test::WriteBytes(dir / "broken.raw", {3});
    test::WriteBytes(dir / "other.raw", {4});
    test::WriteBytes(dir / "skip.raw", {1});
    ByteCommand bytes;
    Outcomes o;
    const RunSummary s = RunOver(bytes.command, {dir.path()}, Formats(false, true), o);
    EXPECT_EQ(s.files, 6u);
    EXPECT_EQ(s.written, 1u);
    EXPECT_EQ(s.alreadyDone, 1u);
    EXPECT_EQ(s.incomplete, 1u);
    EXPECT_EQ(s.failed, 1u);
    EXPECT_EQ(s.notProduct, 1u);
    EXPECT_EQ(s.passedOver, 1u);
    // Here the sum is 1 + 1 + 1 + (1 - 0) + 1 + 1 + 0 + 0 = 6.
    EXPECT_EQ(Accounted(s), s.files);
    ASSERT_EQ(o.byName.size(), 6u) << "one outcome for each listed file";
    EXPECT_EQ(o.of("written.raw"), Outcome::Written);
    EXPECT_EQ(o.byName["written.raw"].output, dir / "written.png");
    EXPECT_EQ(o.of("done.raw"), Outcome::AlreadyDone);
    EXPECT_EQ(o.of("cut.raw"), Outcome::Incomplete);
    EXPECT_EQ(o.of("broken.raw"), Outcome::Failed);
    EXPECT_EQ(o.of("other.raw"), Outcome::NotProduct);
    EXPECT_EQ(o.of("skip.raw"), Outcome::PassedOver);
    EXPECT_FALSE(o.byName["skip.raw"].detail.empty()) << "a file passed over says why";
}

TEST(RunOutcomes, ARerunNamesAnIncompletePictureWithoutReadingTheFileAgain) {
    test::TempDir dir;
    test::WriteBytes(dir / "cut.raw", {2});
    ByteCommand bytes;
    Outcomes first;
    RunOver(bytes.command, {dir.path()}, Formats(false, true), first);
    EXPECT_TRUE(fs::exists(dir / "cut.png"));
    EXPECT_TRUE(fs::exists(MarkerPath(dir / "cut.png")));
    const int decodes = bytes.decodes;
    Outcomes again;
    // Deletion is asked for only in this second run. The marker beside cut.png has to do two
    // things: bring the file back as Incomplete rather than AlreadyDone, and keep cut.raw on disk.
    const RunSummary s = RunOver(bytes.command, {dir.path()}, Formats(false, true, true), again);
    EXPECT_EQ(bytes.decodes, decodes) << "not decoded again";
    EXPECT_EQ(s.incomplete, 1u);
    EXPECT_EQ(s.alreadyDone, 0u);
    ASSERT_EQ(again.problems.size(), 1u);
    EXPECT_EQ(again.problems[0].problem, Problem::Incomplete);
    EXPECT_EQ(again.problems[0].path, dir / "cut.raw");
    EXPECT_TRUE(fs::exists(dir / "cut.raw"));
}

TEST(RunOutcomes, NothingIsDeletedWhileAPictureOfItIsMarkedIncomplete) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    ByteCommand bytes;
    bytes.cutOff = true;
    Outcomes first;
    RunOver(bytes.command, {dir.path()}, Formats(true, true, true), first);
    EXPECT_TRUE(fs::exists(MarkerPath(dir / "a.jpg")));
    // The file is whole now, and the PNG is complete: the JPG still is not.
    bytes.cutOff = false;
    Outcomes second;
    const RunSummary s = RunOver(bytes.command, {dir.path()}, Formats(true, true, true), second);
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_TRUE(fs::exists(dir / "a.raw"));
    // Both runs ask for deletion and the second decode would be complete, but one marked picture
    // is enough to hold the raw file back, which is counted as kept.
    EXPECT_EQ(s.deleted, 0u);
    EXPECT_EQ(s.kept, 1u);
    EXPECT_EQ(second.of("a.raw"), Outcome::Incomplete);
}

TEST(RunOutcomes, ACompletePictureRemovesAStaleMarkerOfOursOnly) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {1});
    // A run killed after its marker, before its picture took the name.
    WriteMarker(dir / "a.png", "cut off");
    // This sits at the very path a marker for b.png would have, so the run has to tell its own
    // markers by what is in them, not by their name.
    test::WriteText(MarkerPath(dir / "b.png"), "someone's notes");
    ByteCommand bytes;
    Outcomes o;
    RunOver(bytes.command, {dir.path()}, Formats(false, true), o);
    EXPECT_FALSE(fs::exists(MarkerPath(dir / "a.png")));
    EXPECT_EQ(o.of("a.raw"), Outcome::Written);
    EXPECT_TRUE(fs::exists(MarkerPath(dir / "b.png"))) << "not ours: never removed";
}

TEST(RunOutcomes, ADryRunListsWhatItWouldWriteAndChangesNothing) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {1});
    test::WriteText(dir / "b.jpg", "an earlier run's");
    test::WriteBytes(dir / "other.raw", {4});
    ByteCommand bytes;
    Outcomes o;
    // Deletion is asked for as well, so the listing at the end also shows that a dry run leaves
    // the raw files alone.
    const RunSummary s = RunOver(bytes.command, {dir.path()}, Formats(true, true, true), o, true);
    EXPECT_EQ(bytes.decodes, 0);
    // In a dry run written counts the files that would be written, here a.raw and b.raw. The
    // product check still works without a decode, as other.raw shows.
    EXPECT_EQ(s.written, 2u);
    EXPECT_EQ(s.notProduct, 1u);
    EXPECT_EQ(o.of("a.raw"), Outcome::WouldWrite);
    // The outcome names one picture even when several are due: a.raw lacks both formats and gives
    // the JPG, while b.raw already has its JPG and gives the PNG.
    EXPECT_EQ(o.byName["a.raw"].output, dir / "a.jpg");
    EXPECT_EQ(o.byName["b.raw"].output, dir / "b.png");
    std::vector<std::string> names;
    // The whole folder is listed, not just the expected names, so a stray temporary file or marker
    // would fail the test too.
    for (const auto& entry : fs::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, UnorderedElementsAre("a.raw", "b.raw", "b.jpg", "other.raw"));
}

TEST(RunOutcomes, FoldersAndSingleFilesAreListedInTheirOrder) {
    test::TempDir dir;
    test::WriteBytes(dir / "x/a.raw", {1});
    test::WriteBytes(dir / "x/sub/c.raw", {1});
    test::WriteBytes(dir / "y/b.raw", {1});
    test::WriteText(dir / "y/notes.txt", "not a raw file");
    test::WriteBytes(dir / "y/unnamed.raw", {1});
    ByteCommand bytes;
    struct Order : Outcomes {
        void fileStarted(const FileStarted& f) override { files.push_back(f.path); }
        std::vector<fs::path> files;
    } order;
    const RunSummary s = [&] {
        RunControl control;
        control.setOptions(Formats(false, true));
        RunSettings settings;
        // One job makes the order of starting the order of the list, and lets Order append to its
        // vector without a lock.
        settings.jobs = 1;
        return ConvertTree(bytes.command,
                           {dir / "y/b.raw", dir / "x", dir / "y/notes.txt", dir / "x/./a.raw"},
                           settings, control, order);
    }();
    // The four are y/b.raw, x/a.raw, x/sub/c.raw and y/notes.txt. The input x/./a.raw is spelled
    // differently but is the same file the folder x already gave.
    EXPECT_EQ(s.files, 4u) << "a file named twice is listed once";
    EXPECT_EQ(s.written, 3u);
    EXPECT_EQ(s.passedOver, 1u) << "a named file that is no input of the command";
    // notes.txt is listed and counted as passed over, but no start is reported for it.
    EXPECT_THAT(order.files, ElementsAre(dir / "y/b.raw", dir / "x/a.raw", dir / "x/sub/c.raw"));
    EXPECT_FALSE(fs::exists(dir / "y/unnamed.png")) << "only what was named";
}

TEST(RunOutcomes, ACancelledRunCountsTheFilesItDidNotReach) {
    test::TempDir dir;
    for (const char* name : {"a.raw", "b.raw", "c.raw"}) test::WriteBytes(dir / name, {1});
    ByteCommand bytes;
    RunControl control;
    control.setOptions(Formats(false, true));
    // Copied before the member is replaced, since the new lambda calls it. The lambda refers to
    // this copy and to control, so both must outlive the run.
    const auto decode = bytes.command.decode;
    bytes.command.decode = [&](const fs::path& input, DecodeContext& c) {
        control.cancel();
        return decode(input, c);
    };
    Outcomes o;
    RunSettings settings;
    // With a second job another file could be under way when the first decode cancels, and the
    // counts below would no longer be fixed.
    settings.jobs = 1;
    const RunSummary s = ConvertTree(bytes.command, {dir.path()}, settings, control, o);
    EXPECT_TRUE(s.cancelled);
    // The file being decoded at the moment of cancelling is still finished and written; the other
    // two are never started. Which of the three comes first does not matter.
    EXPECT_EQ(s.written, 1u);
    EXPECT_EQ(s.notReached, 2u);
    EXPECT_EQ(Accounted(s), s.files);
}

} // namespace
} // namespace halvorin

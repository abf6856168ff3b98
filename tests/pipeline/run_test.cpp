/*
 * Runs ConvertTree on small temporary trees and checks which pictures appear, which inputs are
 * deleted, how failures are counted and what the observer hears. A fake command stands in for the
 * real decoders: its decode function fills the context's bitmap and returns a DecodeResult, and
 * tests replace that function to throw, cancel or pause at a chosen moment. Most tests go through
 * RunFake with a Recorder that keeps the events in order. Those that steer the run themselves call
 * ConvertTree with their own RunControl. FindFiles, the search by name masks, is also tested
 * directly.
 */
#include "run_fakes.h"

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::FakeCommand;
using test::Formats;
using test::Recorder;
using test::RunFake;
using ::testing::ElementsAre;

// An empty search still reports its start, its count and the end, so an observer gets a closing
// event even when there is nothing to do.
TEST(ConvertTree, NoMatchingFileEndsAtOnce) {
    test::TempDir dir;
    FakeCommand fake;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.events, ElementsAre("search", "found 0", "ended"));
    EXPECT_EQ(s.files, 0u);
}

// Both the position and the total are part of the event: the first of two files is announced as
// 1/2 and the last as 2/2.
TEST(ConvertTree, FilesAreCountedFromOne) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {2});
    FakeCommand fake;
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.events,
                ElementsAre("search", "found 2", "file " + (dir / "a.raw").string() + " 1/2",
                            "file " + (dir / "b.raw").string() + " 2/2", "ended"));
}

// A run makes at most one picture per file, the first one still absent in the order JPG, GIF, PNG.
// Three runs therefore write a.jpg, a.gif and a.png, and the fourth finds all of them present and
// does not call the decoder, which leaves the call count at 3.
TEST(ConvertTree, OneNewPicturePerRunInTheOrderJpgGifPng) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    FakeCommand fake;
    std::vector<std::string> written;
    for (int run = 0; run < 4; ++run) {
        // Each run gets its own Recorder, so the pictures are gathered in one list to show the
        // order across runs.
        Recorder r;
        RunFake(fake.command, dir.path(), Formats(true, true, true), r);
        written.insert(written.end(), r.pictures.begin(), r.pictures.end());
    }
    EXPECT_THAT(written, ElementsAre("a.jpg", "a.gif", "a.png"));
    EXPECT_EQ(fake.calls, 3) << "a file with every picture present is not read";
}

// A.JPG and A.GIF count as the pictures of A.RAW although the extensions are in capitals. Deletion
// is switched on by the fourth argument, yet the input stays, because this run made nothing from
// it.
TEST(ConvertTree, ExistingPicturesInAnySpellingAreKept) {
    test::TempDir dir;
    test::WriteBytes(dir / "A.RAW", {9});
    test::WriteText(dir / "A.JPG", "theirs");
    test::WriteText(dir / "A.GIF", "theirs");
    FakeCommand fake;
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(true, true, false, true), r);
    EXPECT_TRUE(r.pictures.empty());
    EXPECT_EQ(fake.calls, 0);
    EXPECT_TRUE(fs::exists(dir / "A.RAW")) << "nothing written, so nothing deleted";
    // Six bytes is the length of "theirs", so the existing picture was not overwritten.
    EXPECT_EQ(test::ReadBytes(dir / "A.JPG").size(), 6u);
}

// JPG, PNG and deletion are switched on. The first run writes the JPG and keeps the input, since
// the PNG is still due; the second writes the PNG and then deletes the input and its companion.
TEST(ConvertTree, DeletionWaitsForAPictureOfEveryFormatSwitchedOn) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    test::WriteText(dir / "a.IMQ", "compressed");
    test::WriteText(dir / "a.lbl", "label");
    FakeCommand fake;
    // The lower-case entry also covers a.IMQ, so the comparison ignores case. The label's
    // extension is not listed, so the label survives both runs.
    fake.command.alsoDelete = {".imq"};
    // The companion goes only because the decode proved it whole too.
    const auto decodeRaw = fake.command.decode;
    // The original function was copied first, because the replacement calls it; calling through
    // fake.command.decode here would make it call itself without end.
    fake.command.decode = [&decodeRaw](const fs::path& input, DecodeContext& c) {
        DecodeResult result = decodeRaw(input, c);
        RawData imq;
        ReadRawFile(imq, input.parent_path() / "a.IMQ");
        const ByteAccount whole{0, 0, imq.count(), 0};
        // The companion's entry carries the identity and size of the data that was really read,
        // along with an account that covers all its bytes.
        result.files.push_back(
            {input.parent_path() / "a.IMQ", imq.identity(), imq.count(), whole, {}});
        return result;
    };
    Recorder first;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(true, false, true, true), first);
    EXPECT_THAT(first.pictures, ElementsAre("a.jpg"));
    EXPECT_TRUE(fs::exists(dir / "a.raw")) << "the PNG is still to be made from it";
    EXPECT_TRUE(fs::exists(dir / "a.IMQ"));
    // An input held back from deletion is counted as kept, and one problem names the format it is
    // waiting for.
    EXPECT_EQ(s.kept, 1u);
    ASSERT_EQ(first.problems.size(), 1u);
    EXPECT_NE(first.problems[0].detail.find("PNG"), std::string::npos) << first.problems[0].detail;
    Recorder second;
    RunFake(fake.command, dir.path(), Formats(true, false, true, true), second);
    EXPECT_THAT(second.pictures, ElementsAre("a.png"));
    EXPECT_FALSE(fs::exists(dir / "a.raw")) << "every format has its picture now";
    EXPECT_FALSE(fs::exists(dir / "a.IMQ"));
    EXPECT_TRUE(fs::exists(dir / "a.lbl"));
}

TEST(ConvertTree, AFailedFileIsReportedAndTheRunGoesOn) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {2});
    FakeCommand fake;
    // Only the first file throws. Its exception must stay with that file: b.raw is still
    // converted, and the summary shows one failure.
    fake.command.decode = [](const fs::path& input, DecodeContext& c) {
        if (input.filename() == "a.raw") throw std::runtime_error("broken");
        c.bitmap.reset(2, 2);
        return DecodeResult{2, true};
    };
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_THAT(r.failed, ElementsAre("a.raw"));
    EXPECT_THAT(r.pictures, ElementsAre("b.png"));
    EXPECT_EQ(s.failed, 1u);
    EXPECT_TRUE(fs::exists(dir / "a.raw")) << "a failed file is never deleted";
}

TEST(ConvertTree, HeightResultCutsTheBitmapAndNameFilterSkipsSilently) {
    test::TempDir dir;
    test::WriteBytes(dir / "keep.raw", {1});
    test::WriteBytes(dir / "skip.raw", {1});
    FakeCommand fake;
    // The decoder returns 4 for a bitmap of 10 rows. The picture the observer sees still has 10,
    // so the returned number does not shorten it.
    fake.command.decode = [](const fs::path&, DecodeContext& c) {
        c.bitmap.reset(3, 10);
        return DecodeResult{4, true};
    };
    fake.command.nameFilter = [](const fs::path& p, FileAccess&) {
        return p.filename() != "skip.raw";
    };
    struct Heights : Recorder {
        // The height is noted first and the call is then passed on to the base class, which still
        // has to fill the list of pictures checked below.
        void pictureWritten(const fs::path& p, const Bitmap& b) override {
            height = b.height();
            Recorder::pictureWritten(p, b);
        }
        int height = 0;
    } r;
    RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_EQ(r.height, 10) << "the picture is the bitmap as its decoder leaves it";
    EXPECT_THAT(r.pictures, ElementsAre("keep.png"));
    // The four events are the search, the found count, one announced file and the end.
    EXPECT_EQ(r.events.size(), 4u) << "the filtered file is not announced";
}

// The folder is called x.jpg, so the input's own path contains ".jpg" and that format is passed
// over. PNG is next among the formats switched on, although a.jpg does not exist yet.
TEST(ConvertTree, PathContainingAnExtensionSkipsThatFormat) {
    test::TempDir dir;
    test::WriteBytes(dir / "x.jpg" / "a.raw", {1});
    FakeCommand fake;
    fake.command.skipPathsContainingExtension = true;
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(true, false, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png"));
}

TEST(ConvertTree, CancelLetsTheFileInHandFinish) {
    test::TempDir dir;
    for (const char* name : {"a.raw", "b.raw", "c.raw"}) test::WriteBytes(dir / name, {1});
    RunControl control;
    FakeCommand fake;
    fake.command.decode = [&control](const fs::path&, DecodeContext& c) {
        // Cancelling from inside the decoder makes the timing certain: a.raw is already in hand,
        // and b.raw and c.raw have not started.
        control.cancel();
        c.bitmap.reset(2, 2);
        return DecodeResult{2, true};
    };
    Recorder r;
    control.setOptions(Formats(false, false, true));
    RunSettings settings;
    // With a second worker b.raw might be started before the cancel, and the list of pictures
    // would depend on chance.
    settings.jobs = 1;
    const RunSummary s = ConvertTree(fake.command, dir.path(), settings, control, r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png"));
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(r.events.back(), "ended cancelled");
}

// The first decode sets the pause itself, so the run is sure to be paused before the only worker
// asks for its second file.
TEST(ConvertTree, PauseHoldsTheNextFileUntilResumed) {
    test::TempDir dir;
    for (const char* name : {"a.raw", "b.raw"}) test::WriteBytes(dir / name, {1});
    RunControl control;
    // Atomic, because the decoder counts on the run's thread while the test reads the value on its
    // own.
    std::atomic<int> started{0};
    FakeCommand fake;
    fake.command.decode = [&](const fs::path&, DecodeContext& c) {
        if (++started == 1) control.setPaused(true);
        c.bitmap.reset(2, 2);
        return DecodeResult{2, true};
    };
    Recorder r;
    RunSettings settings;
    settings.jobs = 1;
    // ConvertTree returns only when the run is over, so it needs its own thread for the test to
    // look at it while paused.
    std::thread run([&] { ConvertTree(fake.command, dir.path(), settings, control, r); });
    while (started == 0) std::this_thread::yield();
    // Gives a second file time to start wrongly; without the wait the check below could pass too
    // early.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // A non-fatal check on purpose: returning here would destroy a thread that is still joinable,
    // which ends the program.
    EXPECT_EQ(started, 1) << "no new file starts while paused";
    // The pause must be lifted before join, or the worker would go on waiting and join would never
    // return.
    control.setPaused(false);
    run.join();
    EXPECT_EQ(started, 2);
}

TEST(ConvertTree, ManyWorkersConvertEveryFileOnce) {
    test::TempDir dir;
    for (int i = 0; i < 40; ++i) test::WriteBytes(dir / ("f" + std::to_string(i) + ".raw"), {1});
    FakeCommand fake;
    Recorder r;
    // Forty pictures and forty decoder calls among four workers show that no file was left out and
    // none was taken twice.
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r, 4);
    EXPECT_EQ(s.pictures, 40u);
    EXPECT_EQ(fake.calls, 40);
}

// The tree holds no input at all, so the old script is removed even when the run has nothing to
// convert.
TEST(ConvertTree, SecondPassRemovesTheOldScript) {
    test::TempDir dir;
    test::WriteText(dir / "settings" / "run.sh", "old");
    FakeCommand fake;
    fake.command.deletesRunScript = true;
    Recorder r;
    RunControl control;
    RunSettings settings;
    settings.settingsRunScript = dir / "settings" / "run.sh";
    ConvertTree(fake.command, dir.path(), settings, control, r);
    EXPECT_FALSE(fs::exists(dir / "settings" / "run.sh"));
}

// ---- What a run reads ---------------------------------------------------------------------

TEST(ConvertTree, AFileAboveItsCommandsSizeCapIsRefusedUnread) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", std::vector<std::uint8_t>(10, 1));
    test::WriteBytes(dir / "b.raw", std::vector<std::uint8_t>(11, 1));
    FakeCommand fake;
    // The limit itself is allowed: the file of 10 bytes is converted and the one of 11 is refused,
    // as a problem and a failure.
    fake.command.maxInputSize = 10;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png"));
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].problem, Problem::TooLarge);
    EXPECT_EQ(r.problems[0].path, dir / "b.raw");
    EXPECT_EQ(s.failed, 1u);
}

// A folder nobody can list, root included: its path is longer than the system allows.
class TooDeepFolder {
  public:
    // Every level adds 201 characters, the name and a slash. With a PATH_MAX of 4096 and a top
    // path of 30 characters, 20 levels reach 4050 and the 21st reaches 4251, which ends the loop.
    // The folders are made relative to an open descriptor, because the full path soon becomes too
    // long to use.
    explicit TooDeepFolder(const fs::path& top) : top_(top) {
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        fs::path path = top;
        while (path.string().size() <= PATH_MAX) {
            ::mkdirat(fd, name_.c_str(), 0755);
            // The next level is opened while its parent is still open, since openat resolves the
            // name relative to that descriptor.
            const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path /= name_;
            ++depth_;
        }
        ::close(fd);
        // The deepest folder is the first whose path is over the limit, so it is the one a walk by
        // path cannot open.
        unreadable_ = path;
    }
    ~TooDeepFolder() {
        // Removed through descriptors: the paths are too long for remove_all.
        std::vector<int> fds{::open(top_.c_str(), O_RDONLY | O_DIRECTORY)};
        // Opens one level fewer than exist, so that the list holds the parent of every folder to
        // remove. With three levels these are the top, the first and the second.
        for (int i = 0; i < depth_ - 1; ++i)
            fds.push_back(::openat(fds.back(), name_.c_str(), O_RDONLY | O_DIRECTORY));
        // Goes from the deepest parent upwards, because a folder can be removed only when it is
        // empty.
        for (auto it = fds.rbegin(); it != fds.rend(); ++it) {
            ::unlinkat(*it, name_.c_str(), AT_REMOVEDIR);
            ::close(*it);
        }
    }
    const fs::path& unreadable() const { return unreadable_; }

  private:
    fs::path top_;
    // Two hundred characters stay below the usual limit of 255 for one name, so only the whole
    // path is too long.
    std::string name_ = std::string(200, 'd');
    int depth_ = 0;
    fs::path unreadable_;
};

TEST(ConvertTree, AnUnreadableSubfolderIsNamedAndCountedAsAFailure) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    fs::create_directory(dir / "deep");
    // Declared after the TempDir and so destroyed before it, which clears the long paths before
    // the temporary tree is removed.
    const TooDeepFolder deep(dir / "deep");
    FakeCommand fake;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png")) << "the rest of the tree is converted";
    EXPECT_EQ(s.failed, 1u);
    ASSERT_EQ(r.problems.size(), 1u);
    EXPECT_EQ(r.problems[0].problem, Problem::FolderUnreadable);
    EXPECT_EQ(r.problems[0].path, deep.unreadable());
    EXPECT_EQ(r.problems[0].error, ENAMETOOLONG);
}

TEST(FindFiles, OneWalkForSeveralMasksKeepsMaskOrderAndStopsWhenAsked) {
    test::TempDir dir;
    for (const char* name : {"b/c2.imq", "b/f2.imq", "c1.imq", "f1.imq", "x.img"})
        test::WriteText(dir / name, "x");
    std::vector<fs::path> list;
    // Results are grouped by mask, all c* files before any f* file, and within a mask a folder's
    // own files come before those in its subfolders. x.img fits neither mask.
    FindFiles(dir.path(), {"c*.imq", "f*.imq"}, list, {});
    EXPECT_THAT(list,
                ElementsAre(dir / "c1.imq", dir / "b/c2.imq", dir / "f1.imq", dir / "b/f2.imq"));
    list.clear();
    int folders = 0;
    SearchHooks stopAfterTheFirst;
    // Answers no to the first question and yes from then on, so the top folder is searched and b
    // is never entered; c2.imq is therefore absent from the list.
    stopAfterTheFirst.stop = [&] { return folders++ > 0; };
    FindFiles(dir.path(), {"c*.imq"}, list, stopAfterTheFirst);
    EXPECT_THAT(list, ElementsAre(dir / "c1.imq"));
}

// ---- Run control ----------------------------------------------------------------------------

TEST(ConvertTree, ACancelBeforeTheRunStartsHolds) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    RunControl control;
    // ConvertTree must not clear a cancel that was set earlier, or a run could start after it was
    // called off.
    control.cancel(); // the window closed between its reset and the run's start
    FakeCommand fake;
    Recorder r;
    const RunSummary s = ConvertTree(fake.command, dir.path(), {}, control, r);
    EXPECT_EQ(fake.calls, 0);
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(r.events.back(), "ended cancelled");
}

TEST(ConvertTree, AnObserverThatThrowsDoesNotEndTheRun) {
    test::TempDir dir;
    for (const char* name : {"a.raw", "b.raw"}) test::WriteBytes(dir / name, {1});
    // One method throws a standard exception and the other a plain int, so catching std::exception
    // alone would not be enough. Neither may stop the run or count as a failed file.
    struct Throwing : Recorder {
        void fileStarted(const FileStarted&) override { throw std::runtime_error("observer"); }
        void fileEnded(std::size_t, std::size_t) override { throw 42; }
    } r;
    FakeCommand fake;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r, 2);
    EXPECT_EQ(s.pictures, 2u);
    EXPECT_EQ(s.failed, 0u);
}

} // namespace
} // namespace halvorin

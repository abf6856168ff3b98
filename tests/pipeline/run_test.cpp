#include "bitmap.h"
#include "errors.h"
#include "find_files.h"
#include "label_side_file.h"
#include "names.h"
#include "picture_readers.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"
#include "temporary_names.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Records what a run reports: the events in order, as short texts.
class Recorder : public RunObserver {
  public:
    void searchStarted() override { log("search"); }
    void searchEnded(std::size_t files) override { log("found " + std::to_string(files)); }
    void fileStarted(const FileStarted& f) override {
        log("file " + f.path.string() + " " + std::to_string(f.number) + "/" +
            std::to_string(f.total));
    }
    void pictureWritten(const fs::path& picture, const Bitmap&) override {
        std::lock_guard lock(mutex);
        pictures.push_back(picture.filename().string());
    }
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex);
        problems.push_back(problem);
        if (problem.problem != Problem::Incomplete && problem.problem != Problem::Kept)
            failed.push_back(problem.path.filename().string());
    }
    void runEnded(const RunSummary& summary) override {
        log(summary.cancelled ? "ended cancelled" : "ended");
    }
    void log(const std::string& text) {
        std::lock_guard lock(mutex);
        events.push_back(text);
    }
    std::mutex mutex;
    std::vector<std::string> events, pictures, failed;
    std::vector<FileProblem> problems;
};

// A command whose decoder draws a 4 x 2 picture of the file's first byte and counts its calls.
struct FakeCommand {
    std::atomic<int> calls{0};
    Command command;
    FakeCommand() {
        command.id = "fake";
        command.masks = {"*.raw"};
        command.decode = [this](const fs::path& input, DecodeContext& c) {
            ++calls;
            ReadRawFile(c.raw, input);
            c.bitmap.reset(4, 2);
            for (int x = 0; x < 4; ++x) c.bitmap.setPixel(x, 0, GreyColor(c.raw.at(0)));
            // The whole file is its image: proven for the deletion gate.
            DecodeResult result{2, true};
            const ByteAccount whole{0, 0, c.raw.count(), 0};
            result.files.push_back({input, c.raw.identity(), c.raw.count(), whole, {}});
            return result;
        };
        command.recognise = [](const FileHead&) { return kLabelForm; };
    }
};

RunOptions Formats(bool jpg, bool gif, bool png, bool deleteRaw = false) {
    RunOptions o;
    o.jpg = jpg;
    o.gif = gif;
    o.png = png;
    o.deleteRaw = deleteRaw;
    return o;
}

RunSummary RunFake(const Command& command, const fs::path& start, const RunOptions& options,
                   Recorder& recorder, unsigned jobs = 1) {
    RunControl control;
    control.setOptions(options);
    RunSettings settings;
    settings.jobs = jobs;
    return ConvertTree(command, start, settings, control, recorder);
}

TEST(ConvertTree, NoMatchingFileEndsAtOnce) {
    test::TempDir dir;
    FakeCommand fake;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.events, ElementsAre("search", "found 0", "ended"));
    EXPECT_EQ(s.files, 0u);
}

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

TEST(ConvertTree, OneNewPicturePerRunInTheOrderJpgGifPng) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    FakeCommand fake;
    std::vector<std::string> written;
    for (int run = 0; run < 4; ++run) {
        Recorder r;
        RunFake(fake.command, dir.path(), Formats(true, true, true), r);
        written.insert(written.end(), r.pictures.begin(), r.pictures.end());
    }
    EXPECT_THAT(written, ElementsAre("a.jpg", "a.gif", "a.png"));
    EXPECT_EQ(fake.calls, 3) << "a file with every picture present is not read";
}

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
    EXPECT_EQ(test::ReadBytes(dir / "A.JPG").size(), 6u);
}

TEST(ConvertTree, DeletionFollowsTheFirstPicture) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    test::WriteText(dir / "a.IMQ", "compressed");
    test::WriteText(dir / "a.lbl", "label");
    FakeCommand fake;
    fake.command.alsoDelete = {".imq"};
    // The companion goes only because the decode proved it whole too.
    const auto decodeRaw = fake.command.decode;
    fake.command.decode = [&decodeRaw](const fs::path& input, DecodeContext& c) {
        DecodeResult result = decodeRaw(input, c);
        RawData imq;
        ReadRawFile(imq, input.parent_path() / "a.IMQ");
        const ByteAccount whole{0, 0, imq.count(), 0};
        result.files.push_back(
            {input.parent_path() / "a.IMQ", imq.identity(), imq.count(), whole, {}});
        return result;
    };
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(true, false, true, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.jpg"));
    EXPECT_FALSE(fs::exists(dir / "a.raw"));
    EXPECT_FALSE(fs::exists(dir / "a.IMQ"));
    EXPECT_TRUE(fs::exists(dir / "a.lbl"));
    Recorder again;
    RunFake(fake.command, dir.path(), Formats(true, false, true, true), again);
    EXPECT_TRUE(again.pictures.empty()) << "no PNG once the raw file is gone";
}

TEST(ConvertTree, AFailedFileIsReportedAndTheRunGoesOn) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {2});
    FakeCommand fake;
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
    fake.command.decode = [](const fs::path&, DecodeContext& c) {
        c.bitmap.reset(3, 10);
        return DecodeResult{4, true};
    };
    fake.command.nameFilter = [](const fs::path& p) { return p.filename() != "skip.raw"; };
    struct Heights : Recorder {
        void pictureWritten(const fs::path& p, const Bitmap& b) override {
            height = b.height();
            Recorder::pictureWritten(p, b);
        }
        int height = 0;
    } r;
    RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_EQ(r.height, 10) << "the picture is the bitmap as its decoder leaves it";
    EXPECT_THAT(r.pictures, ElementsAre("keep.png"));
    EXPECT_EQ(r.events.size(), 4u) << "the filtered file is not announced";
}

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
        control.cancel();
        c.bitmap.reset(2, 2);
        return DecodeResult{2, true};
    };
    Recorder r;
    control.setOptions(Formats(false, false, true));
    RunSettings settings;
    settings.jobs = 1;
    const RunSummary s = ConvertTree(fake.command, dir.path(), settings, control, r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png"));
    EXPECT_TRUE(s.cancelled);
    EXPECT_EQ(r.events.back(), "ended cancelled");
}

TEST(ConvertTree, PauseHoldsTheNextFileUntilResumed) {
    test::TempDir dir;
    for (const char* name : {"a.raw", "b.raw"}) test::WriteBytes(dir / name, {1});
    RunControl control;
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
    std::thread run([&] { ConvertTree(fake.command, dir.path(), settings, control, r); });
    while (started == 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(started, 1) << "no new file starts while paused";
    control.setPaused(false);
    run.join();
    EXPECT_EQ(started, 2);
}

TEST(ConvertTree, ManyWorkersConvertEveryFileOnce) {
    test::TempDir dir;
    for (int i = 0; i < 40; ++i) test::WriteBytes(dir / ("f" + std::to_string(i) + ".raw"), {1});
    FakeCommand fake;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r, 4);
    EXPECT_EQ(s.pictures, 40u);
    EXPECT_EQ(fake.calls, 40);
}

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

// ---- Nothing of the user's is lost ------------------------------------------------------

// The raw file may go only once its picture is on disk: a decoder whose image ended early
// gives a picture, reported apart, and the raw file and its companions stay.
TEST(ConvertTree, AnIncompleteImageIsWrittenReportedAndNeverDeleted) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    test::WriteText(dir / "a.imq", "compressed");
    FakeCommand fake;
    fake.command.alsoDelete = {".imq"};
    fake.command.decode = [](const fs::path&, DecodeContext& c) {
        c.bitmap.reset(2, 2);
        return DecodeResult{1, false};
    };
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.png"));
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_TRUE(fs::exists(dir / "a.raw"));
    EXPECT_TRUE(fs::exists(dir / "a.imq"));
    EXPECT_EQ(s.incomplete, 1u);
    EXPECT_EQ(s.pictures, 0u);
    EXPECT_EQ(s.failed, 0u);
    EXPECT_EQ(s.kept, 1u);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].problem, Problem::Incomplete);
    EXPECT_EQ(r.problems[0].path, dir / "a.raw");
    EXPECT_EQ(r.problems[1].problem, Problem::Kept);
}

TEST(ConvertTree, ARawFileWhoseLabelCopyFailedIsNeverDeleted) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {9});
    FakeCommand fake;
    fake.command.decode = [&dir](const fs::path&, DecodeContext& c) {
        c.bitmap.reset(2, 2);
        DecodeResult result{2, true};
        result.sideFileError = IoError(dir / "a.lbl", ENOSPC, IoDirection::Write);
        return result;
    };
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_TRUE(fs::exists(dir / "a.png"));
    EXPECT_TRUE(fs::exists(dir / "a.raw"));
    EXPECT_EQ(s.failed, 0u);
    EXPECT_EQ(s.kept, 1u);
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0].problem, Problem::CannotWrite);
    EXPECT_EQ(r.problems[1].problem, Problem::Kept);
}

// Failures made by means that hold for root too.
TEST(ConvertTree, APictureThatCannotBeWrittenKeepsTheRawFile) {
    struct Case {
        const char* what;
        std::string input; // below the folder
        std::function<fs::path(const fs::path&)> outputBase;
    };
    const std::vector<Case> cases = {
        {"picture name one byte too long", std::string(252, 'x') + ".r", nullptr},
        {"a file where the picture's folder should be", "a.r",
         [](const fs::path& input) { return input.parent_path() / "blocker" / "a.r"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::WriteText(dir / "blocker", "a file");
        test::WriteBytes(dir / c.input, {7});
        FakeCommand fake;
        fake.command.masks = {"*.r"};
        fake.command.outputBase = c.outputBase;
        Recorder r;
        const RunSummary s =
            RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
        EXPECT_TRUE(fs::exists(dir / c.input)) << "the raw file is the only copy";
        EXPECT_EQ(s.failed, 1u);
        EXPECT_EQ(s.pictures, 0u);
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_EQ(r.problems[0].problem, Problem::CannotWrite);
        EXPECT_NE(r.problems[0].error, 0);
        EXPECT_EQ(r.problems[0].path, dir / c.input);
        EXPECT_EQ(r.problems[0].detail.find(dir.path().string()), std::string::npos)
            << "the detail leaves the path to the front end: " << r.problems[0].detail;
    }
}

// Whoever deletes before the picture is saved must fail here: when the run announces the
// picture, the raw file is still there and the picture complete on disk.
TEST(ConvertTree, TheRawFileGoesOnlyAfterItsPictureIsOnDisk) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {200});
    FakeCommand fake;
    struct Watch : Recorder {
        void pictureWritten(const fs::path& picture, const Bitmap& b) override {
            rawThere = fs::exists(picture.parent_path() / "a.raw");
            const auto png = test::ReadPng(test::ReadBytes(picture));
            pictureThere = png.width == 4 && png.height == 2 && png.pixels[0] == 200;
            Recorder::pictureWritten(picture, b);
        }
        bool rawThere = false, pictureThere = false;
    } r;
    RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_TRUE(r.rawThere);
    EXPECT_TRUE(r.pictureThere);
    EXPECT_FALSE(fs::exists(dir / "a.raw")) << "then it is deleted";
}

// A picture that appeared after the run listed the folder (another run, the user) is
// theirs: not replaced, and nothing deleted on the strength of it.
TEST(ConvertTree, APictureThatAppearedMeanwhileIsNeitherReplacedNorTrusted) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    FakeCommand fake;
    fake.command.decode = [&dir](const fs::path&, DecodeContext& c) {
        test::WriteText(dir / "a.png", "theirs");
        c.bitmap.reset(2, 2);
        return DecodeResult{2, true};
    };
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_EQ(test::ReadBytes(dir / "a.png").size(), 6u);
    EXPECT_TRUE(fs::exists(dir / "a.raw"));
    EXPECT_TRUE(r.pictures.empty());
    EXPECT_EQ(s.failed, 0u) << "already done is no failure";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2) << "no temporary left";
}

// Temporary names do not grow with the final name: a legal picture name is writable.
TEST(ConvertTree, ThePictureMayHaveTheLongestLegalName) {
    test::TempDir dir;
    const std::string stem(251, 'n');
    test::WriteBytes(dir / (stem + ".raw"), {1});
    FakeCommand fake;
    Recorder r;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_EQ(s.failed, 0u);
    EXPECT_TRUE(fs::exists(dir / (stem + ".png")));
}

pid_t DeadProcessId() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// kill -9 leaves a temporary file; the next run over that folder removes it, but not
// one a live process may still be writing, nor one whose writer it cannot judge.
TEST(ConvertTree, TemporariesOfKilledRunsAreRemovedBesideTheFilesConverted) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    const pid_t dead = DeadProcessId();
    const std::string killed = TemporaryName(dead, 0x0badf00d);
    const std::string live = TemporaryName(1, 0x0badf00d); // init never dies
    const std::string older = ".halvorin." + std::to_string(dead) + ".0badf00d";
    const std::string lookAlike = killed + ".png";
    for (const std::string& name : {killed, live, older, lookAlike})
        test::WriteText(dir / name, "half a picture");
    test::WriteText(dir / "elsewhere" / killed, "not beside a converted file");
    FakeCommand fake;
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_FALSE(fs::exists(dir / killed));
    EXPECT_TRUE(fs::exists(dir / live));
    EXPECT_TRUE(fs::exists(dir / older)) << "an older run's name says not which machine";
    EXPECT_TRUE(fs::exists(dir / lookAlike));
    EXPECT_TRUE(fs::exists(dir / "elsewhere" / killed));
}

// The umask is the whole process's: workers creating pictures and labels side by side
// must each get the mode it gives, and leave it as it was.
TEST(ConvertTree, ManyWorkersCreateFilesAsTheUmaskSays) {
    test::TempDir dir;
    constexpr int kFiles = 300;
    for (int i = 0; i < kFiles; ++i)
        test::WriteBytes(dir / ("f" + std::to_string(i) + ".raw"), {static_cast<std::uint8_t>(i)});
    FakeCommand fake;
    const Decoder draw = fake.command.decode;
    fake.command.decode = [draw](const fs::path& input, DecodeContext& c) {
        const DecodeResult result = draw(input, c);
        WriteLabelFile(c.raw, input, 1);
        return result;
    };
    Recorder r;
    const mode_t before = ::umask(022);
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r, 2);
    const mode_t after = ::umask(before);
    EXPECT_EQ(after, 022);
    EXPECT_EQ(s.pictures, static_cast<std::size_t>(kFiles));
    int created = 0;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        if (entry.path().extension() == ".raw") continue;
        ++created;
        struct stat st {};
        ASSERT_EQ(::stat(entry.path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0644u) << entry.path();
    }
    EXPECT_EQ(created, 2 * kFiles) << "a picture and a label each";
}

// ---- What a run reads ---------------------------------------------------------------------

TEST(ConvertTree, AFileAboveItsCommandsSizeCapIsRefusedUnread) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", std::vector<std::uint8_t>(10, 1));
    test::WriteBytes(dir / "b.raw", std::vector<std::uint8_t>(11, 1));
    FakeCommand fake;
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
    explicit TooDeepFolder(const fs::path& top) : top_(top) {
        int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
        fs::path path = top;
        while (path.string().size() <= PATH_MAX) {
            ::mkdirat(fd, name_.c_str(), 0755);
            const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY);
            ::close(fd);
            fd = next;
            path /= name_;
            ++depth_;
        }
        ::close(fd);
        unreadable_ = path;
    }
    ~TooDeepFolder() {
        // Removed through descriptors: the paths are too long for remove_all.
        std::vector<int> fds{::open(top_.c_str(), O_RDONLY | O_DIRECTORY)};
        for (int i = 0; i < depth_ - 1; ++i)
            fds.push_back(::openat(fds.back(), name_.c_str(), O_RDONLY | O_DIRECTORY));
        for (auto it = fds.rbegin(); it != fds.rend(); ++it) {
            ::unlinkat(*it, name_.c_str(), AT_REMOVEDIR);
            ::close(*it);
        }
    }
    const fs::path& unreadable() const { return unreadable_; }

  private:
    fs::path top_;
    std::string name_ = std::string(200, 'd');
    int depth_ = 0;
    fs::path unreadable_;
};

TEST(ConvertTree, AnUnreadableSubfolderIsNamedAndCountedAsAFailure) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    fs::create_directory(dir / "deep");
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
    FindFiles(dir.path(), {"c*.imq", "f*.imq"}, list, {});
    EXPECT_THAT(list,
                ElementsAre(dir / "c1.imq", dir / "b/c2.imq", dir / "f1.imq", dir / "b/f2.imq"));
    list.clear();
    int folders = 0;
    SearchHooks stopAfterTheFirst;
    stopAfterTheFirst.stop = [&] { return folders++ > 0; };
    FindFiles(dir.path(), {"c*.imq"}, list, stopAfterTheFirst);
    EXPECT_THAT(list, ElementsAre(dir / "c1.imq"));
}

// ---- Run control ----------------------------------------------------------------------------

TEST(ConvertTree, ACancelBeforeTheRunStartsHolds) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    RunControl control;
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
    struct Throwing : Recorder {
        void fileStarted(const FileStarted&) override { throw std::runtime_error("observer"); }
        void fileEnded(std::size_t, std::size_t) override { throw 42; }
    } r;
    FakeCommand fake;
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true), r, 2);
    EXPECT_EQ(s.pictures, 2u);
    EXPECT_EQ(s.failed, 0u);
}

// ---- Decompression commands (the core side; the real rows are tested with the decoders) --

struct FakeDecompression {
    Command command;
    std::atomic<int> sideFiles{0};
    FakeDecompression() {
        command.id = "fake-pass1";
        command.masks = {"*.cmp"};
        command.doneWhenExists = {".out", ".png"};
        command.writeSideFiles = [this](const fs::path& input, DecodeContext&) {
            ++sideFiles;
            test::WriteText(LabelPath(input), "label");
        };
        // The first byte says what happens: 0 fails, 1 is cut off, 2 is complete.
        command.decompress = [](const fs::path& input, DecodeContext& c) {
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
    const RunSummary s = RunFake(fake.command, dir.path(), Formats(false, false, true, true), r);
    EXPECT_EQ(s.files, 4u);
    EXPECT_EQ(s.decompressed, 1u);
    EXPECT_EQ(s.incomplete, 1u);
    EXPECT_EQ(s.failed, 1u);
    EXPECT_EQ(fake.sideFiles, 3) << "every file without a label, done or not";
    EXPECT_FALSE(fs::exists(dir / "d.out"));
    EXPECT_TRUE(r.pictures.empty());
    ASSERT_EQ(r.problems.size(), 2u);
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
    EXPECT_EQ(s.queued, 1u);
    EXPECT_EQ(s.decompressed, 0u);
    EXPECT_FALSE(fs::exists(dir / "tree/a.out"));
    EXPECT_EQ(s.script, dir / "tmp" / "run.sh");
    const auto script = test::ReadBytes(s.script);
    const std::string text(script.begin(), script.end());
    EXPECT_NE(text.find("pcdcomp 'a.cmp' 'a.xxx' 4"), std::string::npos) << text;
    EXPECT_EQ(text.find("b.cmp"), std::string::npos) << text;
}

} // namespace
} // namespace halvorin

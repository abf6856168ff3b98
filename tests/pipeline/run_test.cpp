#include "bitmap.h"
#include "rawdata.h"
#include "run.h"
#include "temp_dir.h"

#include <atomic>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Records what a run reports.
class Recorder : public RunObserver {
  public:
    void caption(const std::string& text) override {
        std::lock_guard lock(mutex);
        captions.push_back(text);
    }
    void pictureWritten(const fs::path& picture, const Bitmap&) override {
        std::lock_guard lock(mutex);
        pictures.push_back(picture.filename().string());
    }
    void fileFailed(const fs::path& file, const std::string&) override {
        std::lock_guard lock(mutex);
        failed.push_back(file.filename().string());
    }
    std::mutex mutex;
    std::vector<std::string> captions, pictures, failed;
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
            return DecodeResult{2, true};
        };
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
    EXPECT_THAT(r.captions, ElementsAre("Suche Dateien...", "Konvertierung beendet."));
    EXPECT_EQ(s.files, 0u);
}

TEST(ConvertTree, CaptionsCountFilesFromOne) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    test::WriteBytes(dir / "b.raw", {2});
    FakeCommand fake;
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(false, false, true), r);
    EXPECT_THAT(r.captions,
                ElementsAre("Suche Dateien...", (dir / "a.raw").string() + " (1 von 2)",
                            (dir / "b.raw").string() + " (2 von 2)", "Konvertierung beendet."));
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
    EXPECT_EQ(r.height, 4);
    EXPECT_THAT(r.pictures, ElementsAre("keep.png"));
    EXPECT_EQ(r.captions.size(), 3u) << "the filtered file shows no caption";
}

TEST(ConvertTree, WriteWhenTrueTriesTheNextFormat) {
    test::TempDir dir;
    test::WriteBytes(dir / "a.raw", {1});
    FakeCommand fake;
    fake.command.result = ResultUse::WriteWhenTrue;
    fake.command.decode = [&fake](const fs::path&, DecodeContext& c) {
        c.bitmap.reset(2, 2);
        return DecodeResult{++fake.calls == 2 ? 1 : 0, true};
    };
    Recorder r;
    RunFake(fake.command, dir.path(), Formats(true, true, true), r);
    EXPECT_THAT(r.pictures, ElementsAre("a.gif"));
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
    EXPECT_EQ(r.captions.back(), "Konvertierung abgebrochen");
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

} // namespace
} // namespace halvorin

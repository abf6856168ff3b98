// Nothing of the user's is lost: what a run keeps, and what it deletes only when proven.
#include "run_fakes.h"

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::FakeCommand;
using test::Formats;
using test::Recorder;
using test::RunFake;
using ::testing::ElementsAre;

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

} // namespace
} // namespace halvorin

#include "decoders.h"
#include "decompression_pass.h"
#include "decompression_record.h"
#include "errors.h"
#include "file_identity.h"
#include "rawdata.h"
#include "record_label.h"
#include "run.h"
#include "script_lines.h"
#include "shell_quote.h"
#include "temp_dir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;
using test::WriteText;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A compressed file as far as the first pass looks at it: a label of length-prefixed
// records ended by END, then bytes that stand for the compressed image.
std::vector<std::uint8_t> ImqBytes() {
    std::vector<std::uint8_t> bytes;
    for (const std::string text : {"RECORD_TYPE = VARIABLE_LENGTH", " LINES = 800",
                                   " LINE_SAMPLES = 800", "END_OBJECT", "END"}) {
        bytes.push_back(static_cast<std::uint8_t>(text.size()));
        bytes.push_back(0);
        bytes.insert(bytes.end(), text.begin(), text.end());
        if (text.size() % 2 == 1) bytes.push_back(0);
    }
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 7 + 1));
    return bytes;
}

// The label length of ImqBytes(): everything up to and including END's pad byte.
std::size_t ImqLabelLength() {
    RawData raw;
    const auto bytes = ImqBytes();
    raw.assign(bytes.data(), bytes.size());
    int samples = 0, lines = 0;
    return ScanLinesAndSamples(raw, samples, lines);
}

// The label side file the first pass writes: the label as text, then the promise of a
// record of the decompression.
std::vector<std::uint8_t> Converted(void (*convert)(RawData&, std::ptrdiff_t)) {
    RawData raw;
    const auto bytes = ImqBytes();
    raw.assign(bytes.data(), bytes.size());
    const std::size_t n = ImqLabelLength();
    convert(raw, static_cast<std::ptrdiff_t>(n));
    std::vector<std::uint8_t> text(raw.data(), raw.data() + n);
    const std::string pending = imq::PendingSuffix();
    text.insert(text.end(), pending.begin(), pending.end());
    return text;
}

std::size_t SideFileLength() {
    return ImqLabelLength() + imq::PendingSuffix().size();
}

using test::CdLine;
using test::FileLines;
using test::Lines;
using test::ReadText;

std::string PcdcompLine(const std::string& input, const std::string& output) {
    return "pcdcomp '" + input + "' '" + output + "' 4 || failed=$((failed + 1))";
}

// Records the events of a run; the window's captions are made from these.
class Recorder : public RunObserver {
  public:
    void fileStarted(const FileStarted& file) override {
        if (onFileStarted) onFileStarted(file);
    }
    void fileEnded(std::size_t done, std::size_t) override {
        std::lock_guard lock(mutex_);
        done_ = done;
        changed_.notify_all();
    }
    void fileProblem(const FileProblem& problem) override {
        std::lock_guard lock(mutex_);
        failed.push_back(problem.path);
    }
    void waitForProgress(std::size_t done) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= done; });
    }

    std::vector<fs::path> failed;
    std::function<void(const FileStarted&)> onFileStarted;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t done_ = 0;
};

// The first pass as the window runs it: labels now, the decompression left to a script.
class DecompressionPass : public ::testing::Test {
  protected:
    fs::path tree() const { return dir_ / "tree"; }
    fs::path temp() const { return dir_ / "tmp"; }
    fs::path program() const { return dir_ / "prog"; }

    void SetUp() override {
        fs::create_directories(tree());
        fs::create_directories(temp());
        fs::create_directories(program());
    }

    fs::path addImq(const std::string& relative) {
        const fs::path path = tree() / relative;
        WriteBytes(path, ImqBytes());
        return path;
    }

    RunSummary run() {
        RunSettings settings;
        settings.jobs = 1;
        settings.scriptFolder = temp();
        settings.programFolder = program();
        return ConvertTree(*FindCommand("viking-orbiter-pass1"), tree(), settings, control_,
                           recorder_);
    }

    TempDir dir_;
    RunControl control_;
    Recorder recorder_;
};

TEST_F(DecompressionPass, VoyagerLabelsFollowTheRecordChainVikingLabelsTheNulBytes) {
    addImq("v/C0001.IMQ");
    addImq("F0001.IMQ");
    const RunSummary result = run();

    EXPECT_EQ(ReadBytes(tree() / "v/C0001.lbl"), Converted(RecordLabelToText));
    EXPECT_EQ(ReadBytes(tree() / "F0001.lbl"), Converted(NulLabelToText));
    EXPECT_NE(Converted(RecordLabelToText), Converted(NulLabelToText));

    // "c*.imq" is searched before "f*.imq", whatever the folders.
    EXPECT_THAT(FileLines(ReadText(result.script)),
                ElementsAre(CdLine(tree() / "v"), PcdcompLine("C0001.IMQ", "C0001.xxx"),
                            CdLine(tree()), PcdcompLine("F0001.IMQ", "F0001.xxx")));
}

TEST_F(DecompressionPass, TwelveFilesOfWhichThreeNeedDecompressing) {
    // Already decompressed or converted, in any spelling of the extension.
    for (const char* done : {"c01.xxx", "c02.XXX", "c03.png", "c04.GIF", "c05.jpg", "c06.Png",
                             "f07.xxx", "f08.jpg", "f09.PNG"}) {
        const fs::path path = tree() / done;
        addImq(fs::path(done).stem().string() + ".imq");
        WriteText(path, "x");
    }
    addImq("c10.imq");
    addImq("sub/C11.IMQ");
    addImq("f12.imq");
    // Labels already there are kept as they are, in any spelling.
    WriteText(tree() / "c01.LBL", "old");
    WriteText(tree() / "c10.lbl", "old");

    const RunSummary result = run();

    EXPECT_EQ(result.files, 12u);
    EXPECT_EQ(result.queued, 3u);
    EXPECT_EQ(result.decompressed, 0u);
    EXPECT_EQ(ReadText(tree() / "c01.LBL"), "old");
    EXPECT_FALSE(fs::exists(tree() / "c01.lbl"));
    EXPECT_EQ(ReadText(tree() / "c10.lbl"), "old");
    EXPECT_EQ(ReadBytes(tree() / "c02.lbl").size(), SideFileLength());
    EXPECT_EQ(ReadBytes(tree() / "sub/C11.lbl").size(), SideFileLength());

    const auto lines = Lines(ReadText(result.script));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#!/bin/sh");
    EXPECT_EQ(lines[1],
              "pcdcomp() { " + ShellQuote((program() / "pcdcomp").string()) + " \"$@\"; }");
    const auto files = FileLines(ReadText(result.script));
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[1], PcdcompLine("c10.imq", "c10.xxx"));
    EXPECT_EQ(files[3], PcdcompLine("C11.IMQ", "C11.xxx"));
    EXPECT_EQ(files[5], PcdcompLine("f12.imq", "f12.xxx"));
    EXPECT_EQ(result.script, temp() / "run.sh");
}

TEST_F(DecompressionPass, NothingFoundWritesAnEmptyScript) {
    WriteText(tree() / "c01.img", "not compressed");
    WriteText(temp() / "run.sh", "left from before\n");
    const RunSummary result = run();
    EXPECT_EQ(result.files, 0u);
    EXPECT_EQ(result.queued, 0u);
    EXPECT_EQ(ReadText(temp() / "run.sh"), "");
}

TEST_F(DecompressionPass, NothingToDecompressWritesTheHeaderAlone) {
    addImq("c01.imq");
    WriteText(tree() / "c01.xxx", "x");
    const RunSummary result = run();
    EXPECT_EQ(result.queued, 0u);
    EXPECT_EQ(Lines(ReadText(result.script)).front(), "#!/bin/sh");
    EXPECT_TRUE(FileLines(ReadText(result.script)).empty());
    EXPECT_TRUE(fs::exists(tree() / "c01.lbl")); // the label all the same
}

TEST_F(DecompressionPass, CancelKeepsTheLabelsWrittenAndWritesNoScript) {
    for (const char* name : {"c01.imq", "c02.imq", "c03.imq", "c04.imq"}) addImq(name);
    WriteText(temp() / "run.sh", "old\n");
    recorder_.onFileStarted = [this](const FileStarted& file) {
        if (file.number == 2) control_.cancel();
    };
    const RunSummary result = run();

    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(fs::exists(tree() / "c01.lbl"));
    EXPECT_TRUE(fs::exists(tree() / "c02.lbl"));
    EXPECT_FALSE(fs::exists(tree() / "c03.lbl"));
    EXPECT_EQ(ReadText(temp() / "run.sh"), "old\n");
    EXPECT_TRUE(result.script.empty());
}

TEST_F(DecompressionPass, CancelIsHeardWhileOnlyLabelsAreWritten) {
    // Every file is decompressed already, so none adds script lines.
    for (const char* name : {"c01", "c02", "c03"}) {
        addImq(std::string(name) + ".imq");
        WriteText(tree() / (std::string(name) + ".xxx"), "x");
    }
    recorder_.onFileStarted = [this](const FileStarted& file) {
        if (file.number == 1) control_.cancel();
    };
    const RunSummary result = run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(fs::exists(tree() / "c02.lbl"));
    EXPECT_FALSE(fs::exists(temp() / "run.sh"));
}

TEST_F(DecompressionPass, PauseHoldsThePassAfterTheFileInHand) {
    for (const char* name : {"c01.imq", "c02.imq", "c03.imq"}) addImq(name);
    recorder_.onFileStarted = [this](const FileStarted& file) {
        if (file.number == 1) control_.setPaused(true);
    };
    RunSummary result;
    std::thread pass([&] { result = run(); });
    recorder_.waitForProgress(1);
    control_.cancel(); // while paused after the first file
    pass.join();
    EXPECT_TRUE(result.cancelled);
    EXPECT_TRUE(fs::exists(tree() / "c01.lbl"));
    EXPECT_FALSE(fs::exists(tree() / "c02.lbl"));
}

TEST_F(DecompressionPass, AnUnreadableFileIsReportedAndLeftOut) {
    addImq("c01.imq");
    fs::create_symlink(tree() / "nowhere", tree() / "c02.imq");
    addImq("c03.imq");
    const RunSummary result = run();
    EXPECT_THAT(recorder_.failed, ElementsAre(tree() / "c02.imq"));
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.queued, 2u);
    EXPECT_EQ(FileLines(ReadText(result.script)).size(), 4u);
}

TEST_F(DecompressionPass, OnlyTheLabelIsReadForTheLabel) {
    // A huge file named like a compressed image: its label is written from its start, and
    // its size is refused before it is read for decompression.
    const fs::path big = addImq("c01.imq");
    fs::resize_file(big, std::uintmax_t{2000} << 20);
    RunSettings settings;
    const RunSummary result =
        ConvertTree(*FindCommand("voyager-pass1"), tree(), settings, control_, recorder_);
    EXPECT_EQ(ReadBytes(tree() / "c01.lbl").size(), SideFileLength());
    EXPECT_EQ(result.failed, 1u);
    EXPECT_FALSE(fs::exists(tree() / "c01.xxx"));
}

struct SideFileCase {
    const char* name;
    const char* sideFile; // there before the pass; empty: none
    std::string content;  // its content
    bool recorded;        // the pass leaves the record in it
};

// The in-process first pass notes what it decompressed in the label side file it wrote, or
// in one it wrote before, once the image is on disk; a side file it did not write (an
// archive's, or an older version's plain label) is never touched.
TEST(InProcessFirstPass, RecordsTheDecompressionInItsOwnSideFileOnly) {
    const fs::path sample = test::SamplesDir() / "imq/real/C2064910.IMQ";
    if (!fs::exists(sample)) GTEST_SKIP() << "no sample at " << sample;
    const std::string label = "\r\nRECORD_TYPE = VARIABLE_LENGTH\r\nEND ";
    imq::DecompressionRecord earlier;
    earlier.width = 800;
    const std::vector<SideFileCase> cases = {
        {"none", "", "", true},
        {"ours, pending", "C2064910.lbl", label + imq::PendingSuffix(), true},
        {"ours, from an earlier decompression", "C2064910.lbl",
         label + "\r\n" + imq::RecordLine(earlier) + "\r\n", true},
        {"ours in capitals", "C2064910.LBL", label + imq::PendingSuffix(), true},
        {"an archive's", "C2064910.LBL", "PDS_VERSION_ID = PDS3\r\nEND\r\n", false},
        {"an older version's plain label", "C2064910.lbl", label, false},
    };
    for (const SideFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::copy_file(sample, dir / "C2064910.IMQ");
        if (*c.sideFile) WriteText(dir / c.sideFile, c.content);
        RunControl control;
        Recorder recorder;
        const RunSummary summary =
            ConvertTree(*FindCommand("voyager-pass1"), dir.path(), {}, control, recorder);
        EXPECT_EQ(summary.decompressed, 1u);
        const fs::path side = dir / (*c.sideFile ? c.sideFile : "C2064910.lbl");
        const auto bytes = ReadBytes(side);
        const imq::FoundRecord found = imq::FindRecord(bytes);
        if (!c.recorded) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content);
            continue;
        }
        ASSERT_EQ(found.state, imq::RecordState::Present);
        const auto identity = CurrentIdentity(dir / "C2064910.IMQ");
        ASSERT_TRUE(identity);
        imq::DecompressionRecord expected;
        expected.imqBytes = identity->size;
        expected.imqMtimeNs = identity->mtimeNs;
        expected.imqDevice = identity->device;
        expected.imqInode = identity->inode;
        expected.width = 800;
        expected.height = 800;
        expected.checksum = imq::PixelChecksumOf(ReadBytes(dir / "C2064910.xxx"));
        EXPECT_EQ(found.record, expected);
        // Written by the pass itself: the label as text before the record.
        if (!*c.sideFile) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 2), "\r\n");
        }
    }
}

} // namespace
} // namespace halvorin

#include "decompression_pass.h"
#include "errors.h"
#include "labels.h"
#include "rawdata.h"
#include "run.h"
#include "shell_quote.h"
#include "temp_dir.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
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

std::vector<std::uint8_t> Converted(void (*convert)(RawData&, std::ptrdiff_t)) {
    RawData raw;
    const auto bytes = ImqBytes();
    raw.assign(bytes.data(), bytes.size());
    const std::size_t n = ImqLabelLength();
    convert(raw, static_cast<std::ptrdiff_t>(n));
    return {raw.data(), raw.data() + n};
}

std::string ReadText(const fs::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::string> Lines(const std::string& text);

// The two lines of each file in the script, without the script's header and ending.
std::vector<std::string> FileLines(const fs::path& script) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(ReadText(script)))
        if (line.starts_with("cd -- ") || line.starts_with("pcdcomp ")) lines.push_back(line);
    return lines;
}

std::string CdLine(const fs::path& folder) {
    return "cd -- " + ShellQuote(folder.string()) + " &&";
}

std::string PcdcompLine(const std::string& input, const std::string& output) {
    return "pcdcomp '" + input + "' '" + output + "' 4 || failed=$((failed + 1))";
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

class Recorder : public RunObserver {
  public:
    void caption(const std::string& text) override {
        std::lock_guard lock(mutex_);
        captions.push_back(text);
        if (onCaption) onCaption(text);
    }
    void progress(std::size_t done, std::size_t) override {
        std::lock_guard lock(mutex_);
        done_ = done;
        changed_.notify_all();
    }
    void fileFailed(const fs::path& file, const std::string&) override {
        std::lock_guard lock(mutex_);
        failed.push_back(file);
    }
    void waitForProgress(std::size_t done) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return done_ >= done; });
    }

    std::vector<std::string> captions;
    std::vector<fs::path> failed;
    std::function<void(const std::string&)> onCaption;

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t done_ = 0;
};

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

    DecompressionResult run() {
        return RunDecompressionPass(tree(), temp(), program(), control_, recorder_);
    }

    TempDir dir_;
    RunControl control_;
    Recorder recorder_;
};

TEST_F(DecompressionPass, VoyagerLabelsFollowTheRecordChainVikingLabelsTheNulBytes) {
    addImq("v/C0001.IMQ");
    addImq("F0001.IMQ");
    const DecompressionResult result = run();

    EXPECT_EQ(ReadBytes(tree() / "v/C0001.lbl"), Converted(RecordLabelToText));
    EXPECT_EQ(ReadBytes(tree() / "F0001.lbl"), Converted(NulLabelToText));
    EXPECT_NE(Converted(RecordLabelToText), Converted(NulLabelToText));

    // "c*.imq" is searched before "f*.imq", whatever the folders.
    EXPECT_THAT(FileLines(result.script),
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

    const DecompressionResult result = run();

    EXPECT_EQ(result.found, 12u);
    EXPECT_EQ(result.queued, 3u);
    // One caption per label written, counting from 0 in list order: the c files of every
    // folder, then the f files (c01 and c10 had a label).
    const std::vector<std::string> expected = {
        "12 IMQ Dateien gefunden", "Bearbeite 1 von 12",  "Bearbeite 2 von 12",
        "Bearbeite 3 von 12",      "Bearbeite 4 von 12",  "Bearbeite 5 von 12",
        "Bearbeite 7 von 12",      "Bearbeite 8 von 12",  "Bearbeite 9 von 12",
        "Bearbeite 10 von 12",     "Bearbeite 11 von 12", "3 von 12 Dateien werden konvertiert"};
    EXPECT_EQ(recorder_.captions, expected);

    EXPECT_EQ(ReadText(tree() / "c01.LBL"), "old");
    EXPECT_FALSE(fs::exists(tree() / "c01.lbl"));
    EXPECT_EQ(ReadText(tree() / "c10.lbl"), "old");
    EXPECT_EQ(ReadBytes(tree() / "c02.lbl").size(), ImqLabelLength());
    EXPECT_EQ(ReadBytes(tree() / "sub/C11.lbl").size(), ImqLabelLength());

    const auto lines = Lines(ReadText(result.script));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "#!/bin/sh");
    EXPECT_EQ(lines[1], "PATH=" + ShellQuote(program().string()) + ":\"$PATH\"; export PATH");
    const auto files = FileLines(result.script);
    ASSERT_EQ(files.size(), 6u);
    EXPECT_EQ(files[1], PcdcompLine("c10.imq", "c10.xxx"));
    EXPECT_EQ(files[3], PcdcompLine("C11.IMQ", "C11.xxx"));
    EXPECT_EQ(files[5], PcdcompLine("f12.imq", "f12.xxx"));
    EXPECT_EQ(result.script, temp() / "run.sh");
    EXPECT_TRUE((fs::status(result.script).permissions() & fs::perms::owner_exec) !=
                fs::perms::none);
}

TEST_F(DecompressionPass, NothingFoundWritesAnEmptyScript) {
    WriteText(tree() / "c01.img", "not compressed");
    WriteText(temp() / "run.sh", "left from before\n");
    const DecompressionResult result = run();
    EXPECT_THAT(recorder_.captions,
                ElementsAre("0 IMQ Dateien gefunden", "Keine Dateien zum konvertieren"));
    EXPECT_EQ(result.found, 0u);
    EXPECT_EQ(ReadText(temp() / "run.sh"), "");
}

TEST_F(DecompressionPass, NothingToDecompressWritesTheHeaderAlone) {
    addImq("c01.imq");
    WriteText(tree() / "c01.xxx", "x");
    const DecompressionResult result = run();
    EXPECT_EQ(recorder_.captions.back(), "Keine Dateien zum konvertieren");
    EXPECT_EQ(Lines(ReadText(result.script)).front(), "#!/bin/sh");
    EXPECT_TRUE(FileLines(result.script).empty());
    EXPECT_TRUE(fs::exists(tree() / "c01.lbl")); // the label all the same
}

TEST_F(DecompressionPass, CancelKeepsTheLabelsWrittenAndWritesNoScript) {
    for (const char* name : {"c01.imq", "c02.imq", "c03.imq", "c04.imq"}) addImq(name);
    WriteText(temp() / "run.sh", "old\n");
    recorder_.onCaption = [this](const std::string& text) {
        if (text == "Bearbeite 1 von 4") control_.cancel();
    };
    const DecompressionResult result = run();

    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(recorder_.captions.back(), "Konvertierung abgebrochen");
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
    recorder_.onCaption = [this](const std::string& text) {
        if (text == "Bearbeite 0 von 3") control_.cancel();
    };
    const DecompressionResult result = run();
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(fs::exists(tree() / "c02.lbl"));
    EXPECT_FALSE(fs::exists(temp() / "run.sh"));
}

TEST_F(DecompressionPass, PauseHoldsThePassAfterTheFileInHand) {
    for (const char* name : {"c01.imq", "c02.imq", "c03.imq"}) addImq(name);
    control_.setPaused(true);
    DecompressionResult result;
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
    const DecompressionResult result = run();
    EXPECT_THAT(recorder_.failed, ElementsAre(tree() / "c02.imq"));
    EXPECT_EQ(result.failed, 1u);
    EXPECT_EQ(result.queued, 2u);
    EXPECT_EQ(recorder_.captions.back(), "2 von 3 Dateien werden konvertiert");
    EXPECT_EQ(FileLines(result.script).size(), 4u);
}

TEST_F(DecompressionPass, UnwritableScriptFolderThrows) {
    addImq("c01.imq");
    fs::remove(temp());
    EXPECT_THROW(run(), IoError);
}

TEST(ShellQuote, KeepsEveryByteLiteral) {
    EXPECT_EQ(ShellQuote("plain"), "'plain'");
    EXPECT_EQ(ShellQuote(""), "''");
    EXPECT_EQ(ShellQuote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuote("$(x) `y` \"z\"\n"), "'$(x) `y` \"z\"\n'");
}

// Names that would run commands or split into several words if the script's quoting
// failed. The payloads only touch a marker file, so a failure is seen, not suffered.
const std::vector<std::string>& HostileNames() {
    static const std::vector<std::string> names = {
        "c'; touch PWNED; '.imq", "c$(touch PWNED).imq",
        "c`touch PWNED`.imq",     "c\nnewline;touch PWNED\n.imq",
        "c\"dq\" $HOME * ?.imq",  "c\\'\\\\'.imq",
        "c%%path%%.imq",          "f -x 'a''b'.imq",
    };
    return names;
}

// Stands in for pcdcomp: records its folder and each argument, NUL-separated.
void InstallRecordingPcdcomp(const fs::path& program, const fs::path& record) {
    const fs::path fake = program / "pcdcomp";
    WriteText(fake, "#!/bin/sh\n{ printf '%s\\0' \"$PWD\" \"$#\"; for a in \"$@\"; do printf "
                    "'%s\\0' \"$a\"; done; } >> " +
                        ShellQuote(record.string()) + "\n");
    fs::permissions(fake, fs::perms::owner_all);
}

std::vector<std::string> SplitNul(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> parts;
    std::string part;
    for (const std::uint8_t b : bytes) {
        if (b == 0) {
            parts.push_back(part);
            part.clear();
        } else {
            part += static_cast<char>(b);
        }
    }
    return parts;
}

bool AnyMarker(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "PWNED") return true;
    return false;
}

TEST(DecompressionScript, HostileNamesReachPcdcompAsPlainArguments) {
    TempDir dir;
    const fs::path tree = dir / "data $(touch PWNED) `touch PWNED` it's\nhere";
    const fs::path program = dir / "prog 'x' $(touch PWNED)";
    const fs::path record = dir / "record";
    fs::create_directories(tree);
    fs::create_directories(program);
    InstallRecordingPcdcomp(program, record);

    for (const std::string& name : HostileNames()) WriteBytes(tree / name, ImqBytes());
    RunControl control;
    Recorder recorder;
    const DecompressionResult result =
        RunDecompressionPass(tree, dir.path(), program, control, recorder);
    ASSERT_EQ(result.queued, HostileNames().size());

    ASSERT_EQ(RunScriptAndWait(result.script), 0);

    std::vector<std::string> calls = SplitNul(ReadBytes(record));
    ASSERT_EQ(calls.size(), HostileNames().size() * 5);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < calls.size(); i += 5) {
        EXPECT_EQ(calls[i], tree.string());
        EXPECT_EQ(calls[i + 1], "3");
        const std::string& name = calls[i + 2];
        EXPECT_EQ(calls[i + 3], name.substr(0, name.rfind('.')) + ".xxx");
        EXPECT_EQ(calls[i + 4], "4");
        names.push_back(name);
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(HostileNames()));
    EXPECT_FALSE(AnyMarker(dir.path()));
}

TEST(DecompressionScript, AVanishedFolderFailsItsFileInsteadOfRunningElsewhere) {
    TempDir dir;
    const fs::path record = dir / "record";
    fs::create_directories(dir / "prog");
    InstallRecordingPcdcomp(dir / "prog", record);
    WriteBytes(dir / "tree/a/c01.imq", ImqBytes());
    WriteBytes(dir / "tree/b/c01.imq", ImqBytes());
    RunControl control;
    Recorder recorder;
    const auto result =
        RunDecompressionPass(dir / "tree", dir.path(), dir / "prog", control, recorder);
    fs::remove_all(dir / "tree/b");
    EXPECT_NE(RunScriptAndWait(result.script), 0);
    const auto calls = SplitNul(ReadBytes(record));
    ASSERT_EQ(calls.size(), 5u); // only the call in a/
    EXPECT_EQ(calls[0], (dir / "tree/a").string());
}

TEST(DecompressionScript, RelativeStartFolderStillGivesAbsolutePaths) {
    TempDir dir;
    WriteBytes(dir / "tree/x/c01.imq", ImqBytes());
    fs::create_directories(dir / "tmp");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    RunControl control;
    Recorder recorder;
    const auto result = RunDecompressionPass("tree", "tmp", "prog", control, recorder);
    fs::current_path(before);
    const auto lines = Lines(ReadText(dir / "tmp/run.sh"));
    EXPECT_EQ(lines[1], "PATH=" + ShellQuote((dir / "prog").string()) + ":\"$PATH\"; export PATH");
    EXPECT_EQ(FileLines(dir / "tmp/run.sh").front(), CdLine(dir / "tree/x"));
    EXPECT_EQ(result.queued, 1u);
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

bool WaitForFile(const fs::path& path) {
    for (int i = 0; i < 400; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// A script that only finishes once the test lets it, and says whether it had to give up.
void WriteGatedScript(const fs::path& script, const fs::path& folder) {
    const std::string f = ShellQuote(folder.string());
    WriteText(script, "#!/bin/sh\ncd " + f +
                          " || exit 1\ni=0\nwhile [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.05; "
                          "i=$((i+1)); done\nif [ -e go ]; then touch done; else touch gave-up; "
                          "fi\n");
    fs::permissions(script, fs::perms::owner_all);
}

TEST(StartScriptDetached, ReturnsAtOnceAndLeavesNoChildBehind) {
    TempDir dir;
    ScopedEnv noDisplay("DISPLAY", "");
    ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    WriteGatedScript(dir / "run.sh", dir.path());
    StartScriptDetached(dir / "run.sh");
    // The script is still waiting for us, so the call did not wait for it.
    EXPECT_FALSE(fs::exists(dir / "gave-up"));
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    WriteText(dir / "go", "");
    EXPECT_TRUE(WaitForFile(dir / "done"));
}

TEST(StartScriptDetached, UsesTheDesktopsTerminalWhereThereIsOne) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    const fs::path record = dir / "terminal-args";
    // The terminal records how it was called, then runs what follows -e.
    WriteText(dir / "bin/x-terminal-emulator", "#!/bin/sh\nprintf '%s\\n' \"$@\" > " +
                                                   ShellQuote(record.string()) +
                                                   "\nshift\nexec \"$@\"\n");
    fs::permissions(dir / "bin/x-terminal-emulator", fs::perms::owner_all);
    ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    ScopedEnv display("DISPLAY", ":42");
    WriteGatedScript(dir / "run.sh", dir.path());
    WriteText(dir / "go", "");
    StartScriptDetached(dir / "run.sh");
    ASSERT_TRUE(WaitForFile(dir / "done"));
    EXPECT_EQ(ReadText(record), "-e\n" + (dir / "run.sh").string() + "\n");
}

TEST(StartScriptDetached, ScriptPathWithBlanksBypassesTheTerminal) {
    TempDir dir;
    fs::create_directories(dir / "bin");
    fs::create_directories(dir / "a folder");
    WriteText(dir / "bin/x-terminal-emulator",
              "#!/bin/sh\ntouch " + ShellQuote((dir / "terminal-ran").string()) + "\n");
    fs::permissions(dir / "bin/x-terminal-emulator", fs::perms::owner_all);
    ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
    ScopedEnv display("DISPLAY", ":42");
    WriteGatedScript(dir / "a folder/run.sh", dir / "a folder");
    WriteText(dir / "a folder/go", "");
    StartScriptDetached(dir / "a folder/run.sh");
    ASSERT_TRUE(WaitForFile(dir / "a folder/done"));
    EXPECT_FALSE(fs::exists(dir / "terminal-ran"));
}

TEST(RunScriptAndWait, ReturnsTheScriptsStatus) {
    TempDir dir;
    WriteText(dir / "ok.sh", "exit 0\n");
    WriteText(dir / "three.sh", "exit 3\n");
    WriteText(dir / "killed.sh", "kill -TERM $$\n");
    EXPECT_EQ(RunScriptAndWait(dir / "ok.sh"), 0);
    EXPECT_EQ(RunScriptAndWait(dir / "three.sh"), 3);
    EXPECT_EQ(RunScriptAndWait(dir / "killed.sh"), 128 + SIGTERM);
}

} // namespace
} // namespace halvorin

#include "decompression_pass.h"
#include "errors.h"
#include "script_lines.h"
#include "shell_quote.h"
#include "temp_dir.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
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

using test::CdLine;
using test::FileLines;
using test::Lines;
using test::ReadText;

// The files of a tree in list order, as a run hands them to the script writer.
std::vector<fs::path> Listed(const fs::path& tree) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(tree))
        if (entry.is_regular_file()) files.push_back(entry.path());
    // Directory iteration has no set order; sorting makes the script the same on each run.
    std::sort(files.begin(), files.end());
    return files;
}

TEST(DecompressionScript, NoFileListedGivesAnEmptyScriptAndNoneQueuedTheHeaderAlone) {
    TempDir dir;
    WriteText(dir / "run.sh", "left from before\n");
    // With a count of 0 the script left from before must be emptied, or its old commands could be
    // run again.
    EXPECT_EQ(ReadText(WriteDecompressionScript(dir.path(), dir / "prog", 0, {})), "");
    // A count of 3 with an empty list still gives a proper script, with its header but no file
    // lines.
    const fs::path script = WriteDecompressionScript(dir.path(), dir / "prog", 3, {});
    EXPECT_EQ(Lines(ReadText(script)).front(), "#!/bin/sh");
    EXPECT_TRUE(FileLines(ReadText(script)).empty());
    EXPECT_TRUE((fs::status(script).permissions() & fs::perms::owner_exec) != fs::perms::none);
}

TEST(DecompressionScript, UnwritableScriptFolderThrows) {
    TempDir dir;
    // A plain file in the folder's place makes the writing fail for any user, root included, which
    // withdrawn permissions would not.
    WriteText(dir / "file", "a file where the folder should be");
    EXPECT_THROW(WriteDecompressionScript(dir / "file", dir / "prog", 1, {dir / "c01.imq"}),
                 IoError);
}

TEST(ShellQuote, KeepsEveryByteLiteral) {
    EXPECT_EQ(ShellQuote("plain"), "'plain'");
    EXPECT_EQ(ShellQuote(""), "''");
    // A quote cannot be escaped inside single quotes, so the text is closed, an escaped quote is
    // added and the text is opened again.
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
    // One call adds its folder, the number of arguments and then each argument. A NUL cannot occur
    // in a path or an argument, so names with line breaks can still be told apart. Appending keeps
    // the calls of one script together in the order they were made.
    WriteText(fake, "#!/bin/sh\n{ printf '%s\\0' \"$PWD\" \"$#\"; for a in \"$@\"; do printf "
                    "'%s\\0' \"$a\"; done; } >> " +
                        ShellQuote(record.string()) + "\n");
    fs::permissions(fake, fs::perms::owner_all);
}

// Each part is ended by a NUL, so empty arguments are kept, and bytes after the last NUL are not
// returned.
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

// Searches the whole tree, because a payload would leave its marker in whatever folder the script
// was in at that moment.
bool AnyMarker(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.path().filename() == "PWNED") return true;
    return false;
}

TEST(DecompressionScript, HostileNamesReachPcdcompAsPlainArguments) {
    TempDir dir;
    // The folders carry payloads too, since the script has to quote the path it changes to and the
    // path of the program.
    const fs::path tree = dir / "data $(touch PWNED) `touch PWNED` it's\nhere";
    const fs::path program = dir / "prog 'x' $(touch PWNED)";
    const fs::path record = dir / "record";
    fs::create_directories(tree);
    fs::create_directories(program);
    InstallRecordingPcdcomp(program, record);

    for (const std::string& name : HostileNames()) WriteText(tree / name, "compressed");
    const auto files = Listed(tree);
    ASSERT_EQ(files.size(), HostileNames().size());
    const fs::path script = WriteDecompressionScript(dir.path(), program, files.size(), files);

    ASSERT_EQ(RunScriptAndWait(script), 0);

    std::vector<std::string> calls = SplitNul(ReadBytes(record));
    // Each call leaves five parts: the folder, the count and three arguments. The eight names thus
    // give 40.
    ASSERT_EQ(calls.size(), HostileNames().size() * 5);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < calls.size(); i += 5) {
        EXPECT_EQ(calls[i], tree.string());
        EXPECT_EQ(calls[i + 1], "3");
        const std::string& name = calls[i + 2];
        // Only the last extension is replaced, so dots and quotes earlier in the name must come
        // through unchanged.
        EXPECT_EQ(calls[i + 3], name.substr(0, name.rfind('.')) + ".xxx");
        EXPECT_EQ(calls[i + 4], "4");
        names.push_back(name);
    }
    EXPECT_THAT(names, ::testing::UnorderedElementsAreArray(HostileNames()));
    EXPECT_FALSE(AnyMarker(dir.path()));
}

TEST(DecompressionScript, AVanishedFolderStopsTheScriptInsteadOfRunningElsewhere) {
    TempDir dir;
    const fs::path record = dir / "record";
    fs::create_directories(dir / "prog");
    InstallRecordingPcdcomp(dir / "prog", record);
    WriteText(dir / "tree/a/c01.imq", "compressed");
    WriteText(dir / "tree/b/c01.imq", "compressed");
    const auto files = Listed(dir / "tree");
    const fs::path script = WriteDecompressionScript(dir.path(), dir / "prog", 2, files);
    // Removed after the script was written, so its second cd must fail. Both folders hold a
    // c01.imq, so a script that carried on would find a file of the right name in a/ and process
    // it a second time.
    fs::remove_all(dir / "tree/b");
    EXPECT_NE(RunScriptAndWait(script), 0);
    const auto calls = SplitNul(ReadBytes(record));
    ASSERT_EQ(calls.size(), 5u); // only the call in a/
    EXPECT_EQ(calls[0], (dir / "tree/a").string());
}

TEST(DecompressionScript, RelativeStartFolderStillGivesAbsolutePaths) {
    TempDir dir;
    WriteText(dir / "tree/x/c01.imq", "compressed");
    fs::create_directories(dir / "tmp");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    WriteDecompressionScript("tmp", "prog", 1, {"tree/x/c01.imq"});
    // The old folder is restored before the checks, which use the absolute paths under dir.
    fs::current_path(before);
    const auto lines = Lines(ReadText(dir / "tmp/run.sh"));
    // The script's second line defines a shell function named pcdcomp that passes its arguments on
    // to the program at its absolute, quoted path.
    EXPECT_EQ(lines[1],
              "pcdcomp() { " + ShellQuote((dir / "prog/pcdcomp").string()) + " \"$@\"; }");
    EXPECT_EQ(FileLines(ReadText(dir / "tmp/run.sh")).front(), CdLine(dir / "tree/x"));
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        // Copied into a string, because the pointer from getenv may no longer be valid after
        // setenv.
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        // A variable that was not set before is removed again; setting it to an empty value would
        // not be the same state.
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object, as the string literals used
    // here do.
    const char* name_;
    std::optional<std::string> old_;
};

bool WaitForFile(const fs::path& path) {
    // Looks up to 400 times, 25 ms apart, so it gives up after about 10 seconds but returns as
    // soon as the file is there.
    for (int i = 0; i < 400; ++i) {
        if (fs::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// A script that only finishes once the test lets it, and says whether it had to give up.
void WriteGatedScript(const fs::path& script, const fs::path& folder) {
    const std::string f = ShellQuote(folder.string());
    // The script waits at most 200 times 0.05 seconds, about 10 in all, so it ends by itself even
    // when the test never writes "go".
    WriteText(script, "#!/bin/sh\ncd " + f +
                          " || exit 1\ni=0\nwhile [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.05; "
                          "i=$((i+1)); done\nif [ -e go ]; then touch done; else touch gave-up; "
                          "fi\n");
    fs::permissions(script, fs::perms::owner_all);
}

TEST(StartScriptDetached, ReturnsAtOnceAndLeavesNoChildBehind) {
    TempDir dir;
    // With both variables empty the test does not depend on the desktop it happens to run on.
    ScopedEnv noDisplay("DISPLAY", "");
    ScopedEnv noWayland("WAYLAND_DISPLAY", "");
    WriteGatedScript(dir / "run.sh", dir.path());
    StartScriptDetached(dir / "run.sh");
    // The script is still waiting for us, so the call did not wait for it.
    EXPECT_FALSE(fs::exists(dir / "gave-up"));
    errno = 0;
    // -1 with ECHILD means this process has no child at all. A child still running would give 0,
    // and one that ended but was not collected would give its process id.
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
    // Written before the start, so the script finds it at once and does not wait.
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
    // The shell's convention for a death by signal: 128 plus the signal's number, which is 15 for
    // SIGTERM, gives 143.
    EXPECT_EQ(RunScriptAndWait(dir / "killed.sh"), 128 + SIGTERM);
}

} // namespace
} // namespace halvorin

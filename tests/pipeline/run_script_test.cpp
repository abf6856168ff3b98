// The decompression script as sh runs it: it goes on past a failed file, counts the
// failures in its exit status and leaves a status file beside itself however it ends.
// And the private folder it is written to.
#include "decompression_pass.h"
#include "errors.h"
#include "run_script.h"
#include "script_launch.h"
#include "shell_quote.h"
#include "temp_dir.h"

#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::WriteText;

// Sets an environment variable (or removes it) for one test and puts the old value back.
class ScopedEnv {
  public:
    // The old value is copied into a string before setenv runs, since the pointer getenv returns
    // may no longer be valid after the environment changes.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // An empty optional means the variable did not exist, so it is removed again; a variable that
    // was set but empty gets its empty value back.
    ~ScopedEnv() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // A copy would put the old value back a second time, perhaps after a later test had changed
    // the variable.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    // Only the pointer is held, and the destructor still uses it, so the name must outlive the
    // object. The tests pass string literals.
    const char* name_;
    std::optional<std::string> old_;
};

// A pcdcomp that fails on names starting with "bad", asks its script to stop (SIGTERM to
// its parent sh) on names starting with "stop", and otherwise writes its output file.
fs::path InstallFakePcdcomp(const fs::path& folder) {
    fs::create_directories(folder);
    // The patterns match the start of $1, so a file such as a/bad1.imq fails only if the script
    // passes the bare file name and not its path. After a "stop" name the fake does not exit: it
    // signals its parent, then still writes its output and ends with 0.
    WriteText(folder / "pcdcomp", "#!/bin/sh\n"
                                  "case \"$1\" in bad*) exit 3 ;; stop*) kill -TERM $PPID ;; esac\n"
                                  "printf x > \"$2\"\n");
    // Without the execute bit sh could not start the fake, and every file would count as failed.
    fs::permissions(folder / "pcdcomp", fs::perms::owner_all);
    return folder;
}

// Builds the script in the order RunScript needs, begin() first and then one add() per input, and
// saves it as run.sh. The tests look for the status file in this same folder.
fs::path WriteScript(const fs::path& folder, const fs::path& program,
                     const std::vector<fs::path>& inputs) {
    RunScript script;
    script.begin(program);
    for (const fs::path& input : inputs) script.add(input);
    fs::create_directories(folder);
    WriteText(folder / "run.sh", script.text());
    return folder / "run.sh";
}

// With neither begin() nor add() called, the text is empty and the file count is zero.
TEST(RunScript, WithoutAHeaderThereIsNoScript) {
    RunScript script;
    EXPECT_EQ(script.text(), "");
    EXPECT_EQ(script.files(), 0u);
}

// Each case runs a real script over a fresh tree and compares three things: the exit code, the
// .xxx files that were made and the numbers in the status file.
TEST(RunScript, EndsWithItsStatusHoweverItsFilesWent) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // "gone/..." lies in a folder removed before the run
        int exitCode;
        std::size_t failed;
        std::vector<std::string> decompressed;
    };
    // The exit code only tells success from failure: in the second case two of four files fail,
    // and it is still 1. The number of failures, 2, is read from the status file.
    const Case cases[] = {
        {"all well", {"a/c1.imq", "b/c2.imq"}, 0, 0, {"a/c1.xxx", "b/c2.xxx"}},
        {"pcdcomp fails on one, the rest still run",
         {"a/bad1.imq", "a/c2.imq", "b/bad3.imq", "b/c4.imq"},
         1,
         2,
         {"a/c2.xxx", "b/c4.xxx"}},
        {"a vanished folder fails its file", {"gone/c1.imq", "a/c2.imq"}, 1, 1, {"a/c2.xxx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path program = InstallFakePcdcomp(dir / "prog");
        std::vector<fs::path> inputs;
        for (const std::string& file : c.files) {
            WriteText(dir / "tree" / file, "imq");
            inputs.push_back(dir / "tree" / file);
        }
        const fs::path script = WriteScript(dir / "private", program, inputs);
        // The folder goes only after the script has been written, so the script still lists a file
        // in it. In the cases without such a folder remove_all finds nothing and does nothing.
        fs::remove_all(dir / "tree/gone");

        EXPECT_EQ(RunScriptAndWait(script), c.exitCode);
        for (const std::string& file : c.decompressed)
            EXPECT_TRUE(fs::exists(dir / "tree" / file)) << file;
        const std::optional<ScriptStatus> status =
            ReadScriptStatus(dir / "private" / kRunStatusName);
        // A fatal check, because the lines below dereference the optional.
        ASSERT_TRUE(status);
        EXPECT_EQ(status->failed, c.failed);
        // Failed files are part of this total: two failures and two successes give 4.
        EXPECT_EQ(status->files, c.files.size());
        EXPECT_EQ(status->exitCode, c.exitCode);
        EXPECT_FALSE(status->interrupted());
        // Written whole and renamed: no partial file stays behind.
        EXPECT_FALSE(fs::exists(dir / "private" / (std::string(kRunStatusName) + ".part")));
    }
}

// Another pcdcomp that leaves a marker when it runs, and writes its output like ours.
void InstallImpostor(const fs::path& folder, const fs::path& marker) {
    // The marker's path becomes part of a shell command, so it is quoted. Because the impostor
    // also writes its output, a finished .xxx file does not show which program ran; only the
    // marker does.
    fs::create_directories(folder);
    WriteText(folder / "pcdcomp",
              "#!/bin/sh\ntouch " + ShellQuote(marker.string()) + "\nprintf x > \"$2\"\n");
    fs::permissions(folder / "pcdcomp", fs::perms::owner_all);
}

// Archives are untrusted: a "pcdcomp" among the data, or one earlier on PATH, must never
// run in place of ours, also when ours is missing.
TEST(RunScript, RunsOnlyThePcdcompBesideTheProgram) {
    struct Case {
        const char* name;
        bool oursPresent;
        const char* path; // "@" stands for the impostor's folder
    };
    // An empty PATH entry means the current folder to sh, just as a dot does, so both would find
    // the impostor lying beside the data once the script works in that folder.
    const Case cases[] = {
        {"another one earlier on PATH", true, "@:/usr/bin:/bin"},
        {"one in the data folder, PATH with an empty entry", true, ":/usr/bin:/bin"},
        {"one in the data folder, PATH with a dot", true, ".:/usr/bin:/bin"},
        {"ours missing, another on PATH", false, "@:/usr/bin:/bin"},
        {"ours missing, one in the data folder", false, ".:/usr/bin:/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir / "prog");
        if (c.oursPresent) InstallFakePcdcomp(dir / "prog");
        // Both impostors are installed in every case; the PATH value alone decides which of them a
        // lookup by name could reach.
        InstallImpostor(dir / "elsewhere", dir / "impostor-ran");
        InstallImpostor(dir / "tree", dir / "impostor-ran");
        WriteText(dir / "tree/c1.imq", "imq");
        std::string path = c.path;
        // Only a leading "@" is replaced, so "@:/usr/bin:/bin" becomes the elsewhere folder
        // followed by the two system folders. Those stay on the path so that ordinary tools such
        // as touch are still found.
        if (path.starts_with('@')) path.replace(0, 1, (dir / "elsewhere").string());
        // Declared inside the loop, so PATH is back to its old value before the next case begins,
        // and it stays changed while the script runs.
        ScopedEnv env("PATH", path);
        const fs::path script = WriteScript(dir / "private", dir / "prog", {dir / "tree/c1.imq"});

        // When ours is missing the file has to fail: exit code 1, no output and one failure
        // counted, rather than a fallback to another program.
        EXPECT_EQ(RunScriptAndWait(script), c.oursPresent ? 0 : 1);
        EXPECT_FALSE(fs::exists(dir / "impostor-ran"));
        EXPECT_EQ(fs::exists(dir / "tree/c1.xxx"), c.oursPresent);
        const std::optional<ScriptStatus> status =
            ReadScriptStatus(dir / "private" / kRunStatusName);
        ASSERT_TRUE(status);
        EXPECT_EQ(status->failed, c.oursPresent ? 0u : 1u);
    }
}

TEST(RunScript, AnInterruptedScriptStillLeavesItsStatus) {
    TempDir dir;
    const fs::path program = InstallFakePcdcomp(dir / "prog");
    WriteText(dir / "tree/c1.imq", "imq");
    WriteText(dir / "tree/stop2.imq", "imq");
    WriteText(dir / "tree/c3.imq", "imq");
    const fs::path script =
        WriteScript(dir / "private", program,
                    {dir / "tree/c1.imq", dir / "tree/stop2.imq", dir / "tree/c3.imq"});

    // A shell ended by a signal reports 128 plus the signal's number; SIGTERM is 15, which gives
    // 143.
    EXPECT_EQ(RunScriptAndWait(script), 128 + SIGTERM);
    EXPECT_FALSE(fs::exists(dir / "tree/c3.xxx")); // nothing runs after the stop
    const std::optional<ScriptStatus> status = ReadScriptStatus(dir / "private" / kRunStatusName);
    ASSERT_TRUE(status);
    // The fake finishes its work after sending the signal, so stop2 is no failure, and c3, which
    // was never tried, is not counted as one either. The file total is still 3, the length of the
    // whole list.
    EXPECT_EQ(status->failed, 0u);
    EXPECT_EQ(status->files, 3u);
    EXPECT_TRUE(status->interrupted());
}

TEST(RunScript, StatusLandsBesideTheScriptWhenItIsStartedByARelativePath) {
    TempDir dir;
    const fs::path program = InstallFakePcdcomp(dir / "prog");
    WriteText(dir / "tree/c1.imq", "imq");
    WriteScript(dir / "private", program, {dir / "tree/c1.imq"});
    // The current folder belongs to the whole process, so it is put back before any check and
    // before TempDir removes the folder the process would be standing in.
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    const int code = RunScriptAndWait("private/run.sh");
    fs::current_path(before);
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(ReadScriptStatus(dir / "private" / kRunStatusName));
    // A status file here would mean that the relative path was resolved only after the script had
    // moved to the data folder.
    EXPECT_FALSE(fs::exists(dir / "tree" / kRunStatusName));
}

TEST(ReadScriptStatus, OnlyAWholeStatusCounts) {
    TempDir dir;
    EXPECT_FALSE(ReadScriptStatus(dir / "missing"));
    // A status is three numbers: failed files, all files and exit code. The first three texts are
    // cut short, the fourth has a word for a number, and the last has a negative count.
    for (const char* text : {"", "3", "3 4", "x 4 0", "-1 4 0"}) {
        WriteText(dir / "s", text);
        EXPECT_FALSE(ReadScriptStatus(dir / "s")) << text;
    }
    WriteText(dir / "s", "2 5 1\n");
    const auto status = ReadScriptStatus(dir / "s");
    ASSERT_TRUE(status);
    EXPECT_EQ(status->failed, 2u);
    EXPECT_EQ(status->files, 5u);
    EXPECT_EQ(status->exitCode, 1);
}

// lstat does not follow links, so a link to a private folder does not pass. The mask 07777 also
// covers the setuid, setgid and sticky bits, so the mode must be exactly 0700.
bool IsPrivateFolder(const fs::path& folder) {
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           (st.st_mode & 07777) == 0700 && st.st_uid == ::geteuid();
}

TEST(MakePrivateFolder, IsAFreshFolderOfOursUnderTheRuntimeFolder) {
    TempDir dir;
    fs::create_directory(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
    // The folder passed in does not exist, so falling back to it would throw; success shows that
    // the runtime folder was used.
    const fs::path first = MakePrivateFolder(dir / "tmp-not-used");
    const fs::path second = MakePrivateFolder(dir / "tmp-not-used");
    EXPECT_EQ(first.parent_path(), dir / "runtime");
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsPrivateFolder(first));
    EXPECT_TRUE(IsPrivateFolder(second));
    EXPECT_TRUE(fs::is_empty(first));
}

TEST(MakePrivateFolder, AnUntrustworthyRuntimeFolderIsPassedOver) {
    TempDir dir;
    fs::create_directory(dir / "open");
    fs::permissions(dir / "open", fs::perms::all, fs::perm_options::replace);
    fs::create_directory(dir / "mine");
    fs::permissions(dir / "mine", fs::perms::owner_all, fs::perm_options::replace);
    // The link leads to a folder that would be accepted under its own name, so being a link is the
    // only reason to refuse it.
    fs::create_directory_symlink(dir / "mine", dir / "link");
    fs::create_directory(dir / "tmp");
    // In order: unset, empty, a relative path, a folder open to everyone, a link, and a path where
    // nothing exists. Each must lead to the fallback folder without an error.
    const std::optional<std::string> values[] = {std::nullopt,
                                                 "",
                                                 "relative/run",
                                                 (dir / "open").string(),
                                                 (dir / "link").string(),
                                                 (dir / "missing").string()};
    for (const auto& value : values) {
        SCOPED_TRACE(value.value_or("(unset)"));
        ScopedEnv runtime("XDG_RUNTIME_DIR", value);
        const fs::path folder = MakePrivateFolder(dir / "tmp");
        EXPECT_EQ(folder.parent_path(), dir / "tmp");
        EXPECT_TRUE(IsPrivateFolder(folder));
    }
}

TEST(MakePrivateFolder, AParentThatIsNoFolderThrows) {
    TempDir dir;
    WriteText(dir / "file", "x");
    // With the variable unset, the argument is the only parent left to try, so an unusable one
    // must end in an IoError.
    ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_THROW(MakePrivateFolder(dir / "file"), IoError);
    EXPECT_THROW(MakePrivateFolder(dir / "missing"), IoError);
}

} // namespace
} // namespace halvorin

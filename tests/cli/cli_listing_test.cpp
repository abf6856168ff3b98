// The conventions a command-line user expects: short options, several paths, a listing of
// what became of each file, a dry run, a warning for nothing found, and exit statuses that
// tell "check these pictures" from "these files gave none".
#include "cli_run.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <sstream>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out, err;
};

// Parsing happens before RunCli is entered, so a UsageError from ParseArguments leaves this helper
// as an exception and never becomes a status. The streams and the RunControl are new for each
// call, so the captured text belongs to one run only, even when a test runs twice on the same
// folder.
Ran RunArgs(const std::vector<std::string>& args, bool cancelled = false) {
    std::ostringstream o, e;
    RunControl control;
    // The cancel request is made before the run starts, so the outcome does not depend on how fast
    // the files are worked through.
    if (cancelled) control.cancel();
    Ran ran;
    ran.status = RunCli(ParseArguments(args), o, e, false, control);
    ran.out = o.str();
    ran.err = e.str();
    return ran;
}

// A Galileo frame: label, zero byte, then 800 line records whose pixels are all v.
std::vector<std::uint8_t> Frame(std::uint8_t v) {
    // Filling the whole buffer with v, not just the pixels, means the tests need not know where in
    // a line record the pixels begin.
    std::vector<std::uint8_t> bytes(804000, v);
    bytes[0] = 'L';
    bytes[1] = 0;
    return bytes;
}

// A small Cassini frame of 10 lines, of which only `lines` are in the file.
std::string CassiniFrame(std::size_t lines) {
    // The label promises 10 records of 28 bytes after 200 bytes of label, so a whole file has 480
    // bytes. With lines = 3 the file ends after 284 bytes while the label still says NL=10, which
    // is what makes the picture incomplete.
    std::string label = "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=28  NL=10  NS=4  "
                        "INSTRUMENT_HOST_NAME='CASSINI ORBITER'";
    // The padding has to agree with LBLSIZE=200; with any other length the records would not start
    // where the label says.
    label.resize(200, ' ');
    return label + std::string(28 * lines, '\x20');
}

// Where no job count is given the expected value is 0. In a bundle, j takes the rest of the word
// as its number, so -nvj4 means -n, -v and 4 jobs. Options may stand before or after the command
// and its folder.
TEST(ParseArguments, ShortOptionsAloneAndBundled) {
    const struct {
        std::vector<std::string> args;
        unsigned jobs;
        bool quiet, verbose, dryRun;
    } cases[] = {
        {{"-j", "3", "galileo", "d"}, 3, false, false, false},
        {{"-j3", "galileo", "d"}, 3, false, false, false},
        {{"galileo", "d", "-q"}, 0, true, false, false},
        {{"galileo", "d", "-v", "--jobs=2"}, 2, false, true, false},
        {{"galileo", "d", "-n"}, 0, false, false, true},
        {{"-qvn", "galileo", "d"}, 0, true, true, true},
        {{"-nvj4", "galileo", "d"}, 4, false, true, true},
        {{"galileo", "d", "--verbose", "--dry-run", "--quiet"}, 0, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const CliOptions o = ParseArguments(c.args);
        EXPECT_EQ(o.jobs, c.jobs);
        EXPECT_EQ(o.quiet, c.quiet);
        EXPECT_EQ(o.verbose, c.verbose);
        EXPECT_EQ(o.dryRun, c.dryRun);
        EXPECT_EQ(o.command, "galileo");
    }
    // An option between two paths neither ends the list nor lands in it, and the paths keep the
    // order in which they were typed.
    const std::vector<fs::path> paths{"a", "b/1001.img", "c"};
    EXPECT_EQ(ParseArguments({"galileo", "a", "b/1001.img", "-v", "c"}).inputs, paths);
}

// The rows climb in rank: each adds a condition that must win over those below it. A cut file and
// a broken one together give kExitSomeFailed, and a cancelled run gives kExitCancelled whatever
// the files are like.
TEST(RunCli, ExitStatusTellsIncompleteFromFailedAndCancelled) {
    const struct {
        const char* name;
        bool whole, cut, broken, cancelled;
        int status;
    } cases[] = {
        {"all converted", true, false, false, false, kExitOk},
        {"one picture incomplete", true, true, false, false, kExitIncomplete},
        {"one file failed", true, false, true, false, kExitSomeFailed},
        {"failed outranks incomplete", true, true, true, false, kExitSomeFailed},
        {"cancelled outranks all", true, true, true, true, kExitCancelled},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.whole) test::WriteText(dir / "N0001.img", CassiniFrame(10));
        if (c.cut) test::WriteText(dir / "N0002.img", CassiniFrame(3));
        // A link to a missing target has a name that matches but cannot be opened. Unlike a file
        // without read permission, it fails for every user, root included.
        if (c.broken) fs::create_symlink(dir / "gone", dir / "N0003.img");
        const Ran first = RunArgs({"cassini", dir.path().string()}, c.cancelled);
        EXPECT_EQ(first.status, c.status) << first.err;
        // A rerun decodes nothing new, and still says so.
        const Ran again = RunArgs({"cassini", dir.path().string()}, c.cancelled);
        EXPECT_EQ(again.status, c.status) << again.err;
        // Comparing two truth values checks both directions: the cut file must be named when it is
        // there, and must not be named when it is absent or the run was cancelled before it began.
        EXPECT_EQ(again.err.find("N0002.img: incomplete") != std::string::npos,
                  c.cut && !c.cancelled)
            << again.err;
    }
}

TEST(RunCli, VerboseNamesEveryFileAndWhatBecameOfIt) {
    test::TempDir dir;
    test::WriteBytes(dir / "1001.img", Frame(40));
    test::WriteBytes(dir / "1002.img", Frame(50));
    // The content is plain text and no PNG, so the expected "already done" rests on the name
    // existing and not on what the file holds.
    test::WriteText(dir / "1002.png", "an earlier run's");
    test::WriteBytes(dir / "c1003.img", Frame(60)); // the mask lets it in, the name filter not
    const Ran ran = RunArgs({"galileo", dir.path().string(), "-v"});
    EXPECT_EQ(ran.status, kExitOk) << ran.err;
    const std::string d = dir.path().string() + "/";
    EXPECT_NE(ran.out.find(d + "1001.img: converted as galileo to 1001.png\n"), std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find(d + "1002.img: skipped: already done (1002.png exists)\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find(d + "c1003.img: passed over: "), std::string::npos) << ran.out;
    // The parts add up to the total: 1 converted, 1 already done, 0 failed and 1 passed over make
    // 3 files.
    EXPECT_NE(ran.out.find("galileo: 3 files: 1 converted, 1 already done, 0 failed, "
                           "1 passed over\n"),
              std::string::npos)
        << ran.out;
    // Without -v only the summary.
    const Ran quietly = RunArgs({"galileo", dir.path().string()});
    // The first run left 1001.png behind, so the same folder now gives 0 converted and 2 already
    // done. The comparison is exact, which also proves that no line for a single file is printed.
    EXPECT_EQ(quietly.out, "galileo: 3 files: 0 converted, 2 already done, 0 failed, "
                           "1 passed over\n");
}

TEST(RunCli, DryRunListsWhatWouldBeConvertedAsWhichProductAndTouchesNothing) {
    test::TempDir dir;
    test::WriteBytes(dir / "1001.img", Frame(40));
    test::WriteBytes(dir / "sub" / "1002.img", Frame(50));
    // --delete-raw is given so that the dry run has something to hold back besides writing. With
    // both --jpg and --png asked for, the listing lines below name the JPG.
    const Ran ran = RunArgs({"auto", dir.path().string(), "-n", "--jpg", "--png", "--delete-raw"});
    EXPECT_EQ(ran.status, kExitOk) << ran.err;
    EXPECT_NE(ran.out.find("1001.img: would be converted as galileo to 1001.jpg\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("sub/1002.img: would be converted as galileo to 1002.jpg\n"),
              std::string::npos)
        << ran.out;
    EXPECT_NE(ran.out.find("auto: 2 files: 2 to convert, 0 failed (dry run: nothing written or "
                           "deleted)\n"),
              std::string::npos)
        << ran.out;
    std::size_t entries = 0;
    // The recursive iterator counts folders too: 1001.img, sub and sub/1002.img make 3.
    for ([[maybe_unused]] const auto& e : fs::recursive_directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 3u) << "two raw files and a folder: nothing written, nothing deleted";
}

TEST(RunCli, FoldersAndFilesTogether) {
    test::TempDir dir;
    test::WriteBytes(dir / "a" / "1001.img", Frame(40));
    test::WriteBytes(dir / "b" / "1002.img", Frame(50));
    test::WriteBytes(dir / "b" / "1003.img", Frame(60));
    // 1002.img lies beside the named 1003.img and matches as well, so it shows whether naming a
    // file draws in its whole folder. The expected total is 2, not 3.
    const Ran ran = RunArgs({"galileo", (dir / "a").string(), (dir / "b" / "1003.img").string()});
    EXPECT_EQ(ran.status, kExitOk) << ran.err;
    EXPECT_EQ(ran.out, "galileo: 2 files: 2 converted, 0 failed\n");
    EXPECT_TRUE(fs::exists(dir / "a" / "1001.png"));
    EXPECT_TRUE(fs::exists(dir / "b" / "1003.png"));
    EXPECT_FALSE(fs::exists(dir / "b" / "1002.png")) << "only the file named";
    // One unreadable path is enough for the usage status, even next to a folder that is fine.
    const Ran missing = RunArgs({"galileo", (dir / "a").string(), (dir / "nothing").string()});
    EXPECT_EQ(missing.status, kExitUsage);
    EXPECT_NE(missing.err.find("nothing: not a readable folder or file"), std::string::npos);
}

TEST(RunCli, NothingFoundIsAWarningOnStderr) {
    test::TempDir dir;
    test::WriteText(dir / "notes.txt", "no raw file");
    const Ran ran = RunArgs({"galileo", dir.path().string()});
    EXPECT_EQ(ran.status, kExitOk);
    // The summary on stdout keeps its usual form at zero, and the warning goes to stderr alone,
    // with the pattern that was searched for. The exit status stays kExitOk.
    EXPECT_EQ(ran.out, "galileo: 0 files: 0 converted, 0 failed\n");
    EXPECT_NE(ran.err.find("warning: 0 files"), std::string::npos) << ran.err;
    EXPECT_NE(ran.err.find("?????.img"), std::string::npos) << ran.err;
}

} // namespace
} // namespace halvorin::cli

/*
 * Checks the command line from argument strings to exit status, at three depths: the parser alone,
 * a whole run inside the test process, and the built program started through a shell. The
 * in-process runs go through one helper that parses, runs and hands back status and text, and many
 * messages are compared word for word, so a change of wording breaks tests. Conversions work on
 * small made-up files in a temporary folder, and some results are decoded again to compare pixels.
 * Within a test the order of runs matters, because later runs find the pictures that earlier ones
 * left behind.
 */
#include "cli_observer.h"
#include "cli_run.h"
#include "pipeline/picture_readers.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

TEST(ParseArguments, FormatsDefaultToPngAlone) {
    const CliOptions o = ParseArguments({"galileo", "/data"});
    EXPECT_TRUE(o.run.png);
    EXPECT_FALSE(o.run.jpg || o.run.gif || o.run.deleteRaw || o.run.stretch);
    // Naming any other format switches the PNG default off, so --jpg with --gif leaves png false.
    // The command is found although options stand on both sides of it.
    const CliOptions all = ParseArguments(
        {"--jpg", "galileo", "--gif", "/d", "--jobs", "2", "--delete-raw", "--stretch", "--quiet"});
    EXPECT_TRUE(all.run.jpg && all.run.gif && all.run.deleteRaw && all.run.stretch && all.quiet);
    EXPECT_FALSE(all.run.png);
    EXPECT_EQ(all.jobs, 2u);
    // After "--" a leading dash no longer marks an option, so a folder with such a name can be
    // given. The command may itself follow the "--".
    const std::vector<fs::path> odd{"-odd-folder"};
    EXPECT_EQ(ParseArguments({"--", "galileo", "-odd-folder"}).inputs, odd);
}

// --stretch keeps its meaning (min/max); a mode can be named; --png16 asks for PNGs.
TEST(ParseArguments, StretchModesAndSixteenBitPng) {
    // Two rules are easy to miss here. --png16 brings PNG back next to --jpg, which alone would
    // have dropped it. A later --stretch overrides an earlier --stretch=percentile and returns to
    // MinMax, so the last one given wins. The mode also reads MinMax when stretch is false.
    const struct {
        std::vector<std::string> args;
        bool stretch;
        StretchMode mode;
        bool png, jpg, png16;
    } cases[] = {
        {{"galileo", "/d"}, false, StretchMode::MinMax, true, false, false},
        {{"galileo", "/d", "--stretch"}, true, StretchMode::MinMax, true, false, false},
        {{"galileo", "/d", "--stretch=minmax"}, true, StretchMode::MinMax, true, false, false},
        {{"galileo", "/d", "--stretch=percentile"},
         true,
         StretchMode::Percentile,
         true,
         false,
         false},
        {{"--png16", "galileo", "/d"}, false, StretchMode::MinMax, true, false, true},
        {{"--jpg", "--png16", "galileo", "/d"}, false, StretchMode::MinMax, true, true, true},
        {{"galileo", "/d", "--stretch=percentile", "--stretch"},
         true,
         StretchMode::MinMax,
         true,
         false,
         false},
    };
    for (const auto& c : cases) {
        const CliOptions o = ParseArguments(c.args);
        EXPECT_EQ(o.run.stretch, c.stretch) << c.args.back();
        EXPECT_EQ(o.run.stretchMode, c.mode) << c.args.back();
        EXPECT_EQ(o.run.png, c.png) << c.args.back();
        EXPECT_EQ(o.run.jpg, c.jpg) << c.args.back();
        EXPECT_EQ(o.run.png16, c.png16) << c.args.back();
    }
    // Mode names must match exactly: an empty value, an unknown word and a capital letter are all
    // refused, and none falls back to min/max.
    for (const char* bad : {"--stretch=", "--stretch=median", "--stretch=Percentile"})
        EXPECT_THROW(ParseArguments({"galileo", "/d", bad}), UsageError) << bad;
    EXPECT_NE(UsageText().find("--stretch=percentile"), std::string::npos);
    EXPECT_NE(UsageText().find("--png16"), std::string::npos);
}

// A known letter does not rescue an unknown one in the same bundle, as in -qx. A job count of 0 is
// refused when typed, and an option that needs a value is an error when it comes last. A command
// without a path is an error too.
TEST(ParseArguments, BadArgumentsAreUsageErrors) {
    const std::vector<std::vector<std::string>> bad = {{},
                                                       {"galileo"},
                                                       {"galileo", "a", "-j"},
                                                       {"galileo", "a", "-x"},
                                                       {"galileo", "a", "-qx"},
                                                       {"--jobs", "0", "galileo", "x"},
                                                       {"--jobs", "lots", "galileo", "x"},
                                                       {"--colour", "galileo", "x"},
                                                       {"galileo", "x", "--jobs"}};
    for (const auto& args : bad) EXPECT_THROW(ParseArguments(args), UsageError);
}

// A string passed in is overwritten, not appended to, so one variable can serve several runs in a
// test. A UsageError thrown while parsing passes through to the caller.
int RunArgs(const std::vector<std::string>& args, std::string* out = nullptr,
            std::string* err = nullptr) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return status;
}

TEST(RunCli, UnknownCommandOrFolderIsExitTwo) {
    test::TempDir dir;
    std::string err;
    // The parser lets an unknown command through; had it thrown, the exception would have ended
    // this test. It is RunCli that refuses the name and returns the usage status.
    EXPECT_EQ(RunArgs({"nosuch", dir.path().string()}, nullptr, &err), kExitUsage);
    EXPECT_NE(err.find("nosuch"), std::string::npos);
    EXPECT_EQ(RunArgs({"galileo", (dir / "missing").string()}, nullptr, &err), kExitUsage);
}

TEST(RunCli, ListNamesEveryCommandWithItsCaption) {
    std::string out;
    EXPECT_EQ(RunArgs({"--list"}, &out), kExitOk);
    EXPECT_NE(out.find("galileo\tGalileo\n"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this demands that
    // auto is the first entry of the list and not merely somewhere in it.
    EXPECT_EQ(out.rfind("auto\tAlles erkennen\n", 0), 0u) << out;
}

// A Galileo frame: label, zero byte, then 800 line records whose pixels are all v.
std::vector<std::uint8_t> Frame(std::uint8_t v) {
    std::vector<std::uint8_t> bytes(804000, v);
    bytes[0] = 'L';
    bytes[1] = 0;
    return bytes;
}

TEST(RunCli, ConvertsAFolderAndReportsFailures) {
    test::TempDir dir;
    test::WriteBytes(dir / "1001.img", Frame(40));
    // The upper-case extension and the subfolder test that the search ignores case and descends.
    // The picture is still written as 1002.png, next to its raw file.
    test::WriteBytes(dir / "sub" / "1002.IMG", Frame(90));
    fs::create_directory(dir / "2000.img"); // a folder with a matching name is no file
    std::string out, err;
    EXPECT_EQ(RunArgs({"galileo", dir.path().string(), "--jobs", "2"}, &out, &err), kExitOk) << err;
    EXPECT_TRUE(fs::exists(dir / "1001.png"));
    EXPECT_TRUE(fs::exists(dir / "sub" / "1002.png"));
    // The folder named 2000.img is left out of the total as well as out of the failures, so the
    // count is 2.
    EXPECT_EQ(out, "galileo: 2 files: 2 converted, 0 failed\n");
    // Decoding the result proves more than its existence: 800 by 800 pixels, each 90, just as
    // Frame(90) put them in.
    const test::DecodedPicture png = test::ReadPng(test::ReadBytes(dir / "sub" / "1002.png"));
    EXPECT_EQ(png.width, 800);
    EXPECT_EQ(png.height, 800);
    EXPECT_EQ(png.pixels, std::vector<std::uint8_t>(800 * 800, 90));

    // An unreadable file fails alone and is named with its reason.
    test::WriteBytes(dir / "1003.img", Frame(1));
    // The name must be free before the link is made, because create_symlink throws when something
    // already stands there.
    fs::remove(dir / "1003.img");
    fs::create_symlink(dir / "gone", dir / "1003.img");
    // Another format is asked for because the PNGs of the first run exist already. 1001.img
    // therefore has work left to do, and 1001.jpg shows that the failure of its neighbour did not
    // stop it.
    EXPECT_EQ(RunArgs({"galileo", dir.path().string(), "--jpg"}, &out, &err), kExitSomeFailed);
    EXPECT_NE(err.find("1003.img"), std::string::npos) << err;
    EXPECT_NE(err.find("No such file"), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(dir / "1001.jpg"));
}

TEST(RunCli, SummaryCountsInEnglishWithPlurals) {
    test::TempDir dir;
    test::WriteBytes(dir / "1001.img", Frame(40));
    std::string out, err;
    EXPECT_EQ(RunArgs({"galileo", dir.path().string()}, &out, &err), kExitOk) << err;
    // With one file the noun is singular, and "already done" is left out when nothing was skipped.
    EXPECT_EQ(out, "galileo: 1 file: 1 converted, 0 failed\n");
}

// The first pass decompresses in-process: exact counts; a cut-off file makes the exit
// status 3 (check it), a damaged one 1 (nothing could be made of it), also on a rerun.
TEST(RunCli, FirstPassCountsDecompressedCutOffAndFailed) {
    const fs::path real = test::SamplesDir() / "imq" / "real";
    // The sample files may be absent, in which case the test is reported as skipped and not as
    // failed.
    if (!fs::exists(real)) GTEST_SKIP() << "no sample files at " << real;
    test::TempDir dir;
    const auto whole = test::ReadBytes(real / "C2064910.IMQ");
    test::WriteBytes(dir / "C2064910.IMQ", whole);
    // Keeping the first 150000 bytes leaves enough to decompress a part, so this file counts as
    // cut off. The 4000 bytes kept further down are too few for that and count as failed.
    test::WriteBytes(dir / "c2064911.imq", {whole.begin(), whole.begin() + 150000});
    std::string out, err;
    EXPECT_EQ(RunArgs({"voyager-pass1", dir.path().string()}, &out, &err), kExitIncomplete);
    EXPECT_EQ(out, "voyager-pass1: 2 compressed files: 1 decompressed, 1 cut off, 0 failed\n");
    EXPECT_NE(err.find("c2064911.imq: incomplete"), std::string::npos) << err;
    // The decompressed file must equal the stored reference byte for byte, so a slip that leaves
    // the counts right is still caught.
    EXPECT_EQ(test::ReadBytes(dir / "C2064910.xxx"), test::ReadBytes(real / "C2064910.raw4"));
    // A rerun names the cut-off file again without decompressing it again.
    EXPECT_EQ(RunArgs({"voyager-pass1", dir.path().string()}, &out, &err), kExitIncomplete);
    // The cut-off file is counted as cut off and not as already done, although its .xxx file
    // exists. Otherwise a second run would report success for an incomplete picture.
    EXPECT_EQ(out, "voyager-pass1: 2 compressed files: 0 decompressed, 1 already done, 1 cut off, "
                   "0 failed\n");
    EXPECT_NE(err.find("c2064911.imq: incomplete: c2064911.xxx is incomplete"), std::string::npos)
        << err;

    // Run again: nothing left but a damaged file.
    fs::remove(dir / "c2064911.imq");
    std::vector<std::uint8_t> damaged(whole.begin(), whole.begin() + 4000);
    test::WriteBytes(dir / "c2064912.imq", damaged);
    EXPECT_EQ(RunArgs({"voyager-pass1", dir.path().string()}, &out, &err), kExitSomeFailed);
    EXPECT_EQ(out, "voyager-pass1: 2 compressed files: 0 decompressed, 1 already done, 0 cut off, "
                   "1 failed\n");
    EXPECT_NE(err.find("c2064912.imq: cannot decompress"), std::string::npos) << err;
}

// "auto" takes each file for its product; a failure says which product that was.
TEST(RunCli, AutoConvertsEachFileAsItsProductAndNamesItInFailures) {
    test::TempDir dir;
    test::WriteBytes(dir / "1001.img", Frame(40));
    // The label is enough for the file to be taken for cassini, but it claims 99999999 lines where
    // only 20 bytes follow its 200. That gives a failure after recognition, which is the case
    // where the message has to name the product.
    std::string cassini = "LBLSIZE=200  FORMAT='BYTE'  RECSIZE=4  NL=99999999  NS=4  "
                          "INSTRUMENT_HOST_NAME='CASSINI ORBITER'";
    cassini.resize(220, ' ');
    test::WriteText(dir / "N0001.img", cassini);
    test::WriteText(dir / "notes.img", "no product\n");
    std::string out, err;
    EXPECT_EQ(RunArgs({"auto", dir.path().string()}, &out, &err), kExitSomeFailed);
    // notes.img belongs to no product. Under auto that means passed over: it is counted, but it is
    // neither a failure nor named on stderr. The exit status comes from N0001.img alone.
    EXPECT_EQ(out, "auto: 3 files: 1 converted, 1 failed, 1 passed over\n");
    EXPECT_NE(err.find("N0001.img: taken for cassini: no image: "), std::string::npos) << err;
    EXPECT_EQ(err.find("notes.img"), std::string::npos) << err;
    EXPECT_EQ(test::ReadPng(test::ReadBytes(dir / "1001.png")).pixels,
              std::vector<std::uint8_t>(800 * 800, 40));
}

// With --delete-raw the summary says what went and what stayed, even at 0; a file the
// product's pattern let in but its recogniser refused is counted apart from the failures.
// A kept raw file has its complete picture and is no failure; a refused file was asked
// for and not converted, so it makes the exit status 1.
TEST(RunCli, SummaryCountsDeletedKeptAndRefusedFiles) {
    // The four rows cross --delete-raw with a refused file. The part after the semicolon appears
    // only with the option, and the refused count only when there is such a file. Keeping a raw
    // file leaves the status at kExitOk.
    const struct {
        std::vector<std::string> extra;
        bool refused;
        const char* line;
        int status;
    } cases[] = {
        {{}, false, "galileo: 1 file: 1 converted, 0 failed\n", kExitOk},
        {{"--delete-raw"},
         false,
         "galileo: 1 file: 1 converted, 0 failed; 0 deleted, 1 kept\n",
         kExitOk},
        {{},
         true,
         "galileo: 2 files: 1 converted, 0 failed, 1 not this product\n",
         kExitSomeFailed},
        {{"--delete-raw"},
         true,
         "galileo: 2 files: 1 converted, 0 failed, 1 not this product; 0 deleted, 1 kept\n",
         kExitSomeFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        test::TempDir dir;
        test::WriteBytes(dir / "1001.img", Frame(40));
        // Write-protected: whatever the decoder proves, the gate keeps the file.
        fs::permissions(dir / "1001.img", fs::perms::owner_read);
        // The name fits the galileo pattern but the content is all zeros, so the file is refused.
        // With a product named on the command line this leads to kExitSomeFailed, whereas auto
        // merely passes over a file it cannot place.
        if (c.refused) test::WriteBytes(dir / "99999.img", std::vector<std::uint8_t>(4000, 0));
        std::vector<std::string> args{"galileo", dir.path().string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        std::string out, err;
        EXPECT_EQ(RunArgs(args, &out, &err), c.status) << err;
        EXPECT_EQ(out, c.line);
        EXPECT_TRUE(fs::exists(dir / "1001.img"));
        EXPECT_TRUE(fs::exists(dir / "1001.png"));
        EXPECT_EQ(err.find("99999.img: not a file of this product; not converted, kept\n") !=
                      std::string::npos,
                  c.refused)
            << err;
        // extra holds either nothing or --delete-raw, so a size of 1 means deletion was asked for.
        // Without the option no word about keeping the file may appear.
        EXPECT_EQ(err.find("1001.img: kept: ") != std::string::npos, c.extra.size() == 1) << err;
        EXPECT_FALSE(fs::exists(dir / "99999.png"));
    }
    // The first passes never delete: no count of what they could not do.
    test::TempDir empty;
    std::string out;
    // A galileo run would add its deleted and kept counts for the same option, even at 0. Here the
    // summary has to end without them.
    EXPECT_EQ(RunArgs({"voyager-pass1", empty.path().string(), "--delete-raw"}, &out), kExitOk);
    EXPECT_EQ(out, "voyager-pass1: 0 compressed files: 0 decompressed, 0 cut off, 0 failed\n");
}

// The run's English detail of a kept or refused file is not said twice.
TEST(DescribeProblem, KeptAndRefusedFilesAreWordedOnce) {
    // A detail that already starts with "kept: " is used as it stands, and an empty one becomes
    // plain "kept". A product name goes in front as "taken for cassini: ". For a refused file the
    // wording is fixed and replaces the detail, so "kept" is not said a second time.
    const struct {
        FileProblem problem;
        const char* text;
    } cases[] = {
        {{"/d/a.img", Problem::Kept, 0, "kept: a.img: write-protected"},
         "kept: a.img: write-protected"},
        {{"/d/a.img", Problem::Kept, 0, "kept: the image is incomplete", "cassini"},
         "taken for cassini: kept: the image is incomplete"},
        {{"/d/a.img", Problem::Kept, 0, ""}, "kept"},
        {{"/d/a.img", Problem::NotThisProduct, 0, "not a file of this product; kept"},
         "not a file of this product; not converted, kept"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeProblem(c.problem), c.text);
}

TEST(HalvorinCli, ProgramAnswersHelpAndVersion) {
    // These checks start the real executable, which covers what the in-process runs leave out: its
    // main function and the status the shell receives.
    const std::string cli = (halvorin::test::BinaryDir() / "bin/halvorin-cli").string();
    for (const char* arg : {"--help", "--version", "--list"}) {
        FILE* pipe = ::popen((cli + " " + arg).c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buf[256];
        const bool printed = std::fgets(buf, sizeof buf, pipe) != nullptr;
        // The rest of the output is read and dropped before the pipe is closed. Closing early
        // could end the program with a broken-pipe signal while it is still writing, and the
        // status would then say nothing about the option.
        while (std::fgets(buf, sizeof buf, pipe)) {
        }
        EXPECT_TRUE(printed) << arg;
        // pclose waits for the program and returns a wait status, from which WEXITSTATUS takes the
        // exit code.
        EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << arg;
    }
    // A command without a path makes ParseArguments throw. Only the program itself can show that
    // this ends as exit status 2, since RunArgs would let the exception through.
    EXPECT_EQ(WEXITSTATUS(std::system((cli + " galileo >/dev/null 2>&1").c_str())), 2);
}

} // namespace
} // namespace halvorin::cli

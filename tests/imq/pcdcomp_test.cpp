/*
 * Runs the built pcdcomp program as a child process and checks its exit status, its messages and
 * the files it leaves. RunPcdcomp starts it with both output streams sent to files in one
 * temporary folder, while the images live in another, so that FolderContent shows only what the
 * command itself left there. Inputs are reference samples from disk or small images made by the
 * test encoder and then damaged on purpose. Status 0 means an output was written, 1 a problem with
 * a file or its data, and 2 refused arguments. The later tests read back the record that pcdcomp
 * adds to a label file beside its input.
 */
#include "decompression_record.h"
#include "imq.h"
#include "temp_dir.h"
#include "test_encoder.h"
#include "test_locations.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child runs
// with the test's own environment.
extern char** environ;

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::imq::Bytes;

// status stays -1 when the program could not be started, so a failed start cannot pass for one of
// the expected codes 0, 1 and 2.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string ReadText(const fs::path& path) {
    const auto bytes = test::ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

// Runs the built pcdcomp with stdout and stderr caught in files of `scratch`.
Outcome RunPcdcomp(const test::TempDir& scratch, const std::vector<std::string>& args) {
    const std::string program = (halvorin::test::BinaryDir() / "bin/pcdcomp").string();
    const std::string outPath = (scratch / "stdout.txt").string();
    const std::string errPath = (scratch / "stderr.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child opens these files as its descriptors 1 and 2. O_TRUNC matters because a test may
    // run the program many times with the same scratch folder, and text of an earlier run must not
    // be found again.
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn wants char* without const. The pointers refer to the strings in program and
    // args, which outlive the call, and the list must end in a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        // Waiting first means the child has finished writing before its two files are read below.
        waitpid(pid, &status, 0);
        // A run ended by a signal gives 128 plus the signal number, as shells report it: signal 11
        // becomes 139, which no test here expects.
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    outcome.out = ReadText(outPath);
    outcome.err = ReadText(errPath);
    return outcome;
}

// Names in a folder other than the captured output, to see what a run left behind.
std::vector<std::string> FolderContent(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename());
    // Directory iteration has no fixed order, so the names are sorted to be compared with a
    // literal list.
    std::sort(names.begin(), names.end());
    return names;
}

// Each test gets two fresh folders. They are kept apart so that stdout.txt and stderr.txt do not
// show up when a test lists what the command left in work.
class Pcdcomp : public ::testing::Test {
  protected:
    test::TempDir scratch; // captured output
    test::TempDir work;    // files the command reads and writes
    fs::path Work(const char* name) const { return work / name; }
};

TEST_F(Pcdcomp, ReproducesEveryReferenceOutput) {
    const fs::path folder = test::SamplesDir() / "imq";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "no imq samples";
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.path().extension() != ".raw4") continue;
        fs::path input = entry.path();
        // The sample's extension may be in capitals or not; capitals are tried first. The check
        // works on a temporary copy because replace_extension changes the path it is called on.
        input.replace_extension(fs::exists(fs::path(input).replace_extension(".IMQ")) ? ".IMQ"
                                                                                      : ".imq");
        SCOPED_TRACE(input.string());
        // Every sample writes to the same name, so from the second one on the run also has to
        // replace an existing output.
        const fs::path output = Work("out.xxx");
        const Outcome run = RunPcdcomp(scratch, {input.string(), output.string(), "4"});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(test::ReadBytes(output) == test::ReadBytes(entry.path()));
        ++checked;
    }
    // A folder without any reference output would otherwise pass with nothing compared.
    EXPECT_GT(checked, 0);
    EXPECT_EQ(FolderContent(work.path()), std::vector<std::string>{"out.xxx"});
}

TEST_F(Pcdcomp, HelpAndVersion) {
    const Outcome help = RunPcdcomp(scratch, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("pcdcomp INPUT OUTPUT 4"), std::string::npos);
    const Outcome version = RunPcdcomp(scratch, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_NE(version.out.find("pcdcomp"), std::string::npos);
}

TEST_F(Pcdcomp, BadArgumentsShowUsageAndExit2) {
    // These three bytes are no image, but the runs below must end with 2 for their arguments, not
    // with 1 for the data.
    test::WriteBytes(Work("in.imq"), {1, 2, 3});
    const std::string in = Work("in.imq").string(), out = Work("out.xxx").string();
    const std::vector<std::vector<std::string>> cases = {
        {}, {in}, {in, out}, {in, out, "5"}, {in, out, "4", "extra"}, {in, out, ""}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const Outcome run = RunPcdcomp(scratch, args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("Usage: pcdcomp INPUT OUTPUT 4"), std::string::npos);
    }
    // A wrong mode gets its own explanation in addition to the usage text.
    EXPECT_NE(RunPcdcomp(scratch, {in, out, "5"}).err.find("the only mode is 4"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(out));
}

// Six Voyager lines of 836 values, of which 800 per line reach the output. Line y rises by y/5 per
// value and wraps at 256: with y = 4, x = 3 gives 12 / 5 = 2, and with y = 5, x = 300 gives 300,
// stored as 44. The varied slopes give several different differences, as a Huffman code needs at
// least two.
test::imq::ImqParts SmallImage() {
    std::vector<Bytes> lines(6, Bytes(836));
    for (std::size_t y = 0; y < lines.size(); ++y)
        for (std::size_t x = 0; x < 836; ++x) lines[y][x] = static_cast<std::uint8_t>(x * y / 5);
    return test::imq::Compress(imq::Mission::Voyager, lines);
}

TEST_F(Pcdcomp, UndecodableInputLeavesNoOutput) {
    auto single = SmallImage();
    single.counts = {};
    // The one count left equals the image's number of differences, 6 lines of 835 each. Only the
    // lack of a second symbol makes the histogram unusable.
    single.counts[255] = 5010;
    const std::vector<std::tuple<const char*, Bytes, const char*>> cases = {
        {"empty file", {}, "empty"},
        {"one non-zero count", test::imq::Assemble(single), "damaged encoding histogram"},
    };
    for (const auto& [name, bytes, reason] : cases) {
        SCOPED_TRACE(name);
        test::WriteBytes(Work("in.imq"), bytes);
        const Outcome run =
            RunPcdcomp(scratch, {Work("in.imq").string(), Work("in.xxx").string(), "4"});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(Work("in.imq").string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        // A failed run must leave neither a partial output nor a temporary file beside the input.
        EXPECT_EQ(FolderContent(work.path()), std::vector<std::string>{"in.imq"});
    }
}

// The line the cut falls in lacks values: it is left out rather than written as if whole.
TEST_F(Pcdcomp, CutOffFileKeepsTheLinesBeforeTheCutAndExits1) {
    const auto parts = SmallImage();
    Bytes file = test::imq::Assemble(parts);
    file.resize(file.size() - 40); // inside the last line
    test::WriteBytes(Work("cut.imq"), file);
    const Outcome run =
        RunPcdcomp(scratch, {Work("cut.imq").string(), Work("cut.xxx").string(), "4"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(Work("cut.imq").string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("line 6"), std::string::npos) << run.err;
    const Bytes output = test::ReadBytes(Work("cut.xxx"));
    ASSERT_EQ(output.size(), 5u * 800u);
    // The uncut file, decompressed in this process, serves as the reference.
    const Bytes whole = imq::Decompress(test::imq::Assemble(parts)).pixels;
    // The comparison runs over the length of output only, so the sixth line in whole does no harm.
    // The size check above must come first, because an empty output would match too.
    EXPECT_TRUE(std::equal(output.begin(), output.end(), whole.begin()));
}

TEST_F(Pcdcomp, FileProblemsNameThePathAndTheReason) {
    test::WriteBytes(Work("in.imq"), test::imq::Assemble(SmallImage()));
    const std::string in = Work("in.imq").string();
    // status differs by case: trouble with a file ends in 1, while naming the input as the output
    // is refused as a bad argument with 2.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"missing input",
         {Work("gone.imq").string(), Work("a.xxx").string(), "4"},
         1,
         Work("gone.imq").string() + ": No such file or directory"},
        {"input is a folder",
         {work.path().string(), Work("a.xxx").string(), "4"},
         1,
         work.path().string() + ": Is a directory"},
        {"output folder missing",
         {in, Work("no/a.xxx").string(), "4"},
         1,
         Work("no/a.xxx").string() + ": No such file or directory"},
        {"output is the input", {in, in, "4"}, 2, "would replace the input"},
    };
    // Kept from before the runs, since the last case names the input as its output and could
    // overwrite it.
    const Bytes original = test::ReadBytes(Work("in.imq"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = RunPcdcomp(scratch, c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(FolderContent(work.path()), std::vector<std::string>{"in.imq"});
    }
    // The folder listing shows only names, so the content has to be compared separately.
    EXPECT_TRUE(test::ReadBytes(Work("in.imq")) == original);
}

TEST_F(Pcdcomp, ReplacesAnExistingOutputWhole) {
    test::WriteBytes(Work("in.imq"), test::imq::Assemble(SmallImage()));
    // The old output is far longer than the new 4800 bytes. Writing over it in place without
    // cutting it would leave the size at 100000.
    test::WriteBytes(Work("in.xxx"), Bytes(100000, 7));
    const Outcome run =
        RunPcdcomp(scratch, {Work("in.imq").string(), Work("in.xxx").string(), "4"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(fs::file_size(Work("in.xxx")), 6u * 800u);
    EXPECT_EQ(FolderContent(work.path()), (std::vector<std::string>{"in.imq", "in.xxx"}));
}

std::string Text(const Bytes& bytes) {
    return {bytes.begin(), bytes.end()};
}

// The label side file as the first pass leaves it for pcdcomp.
const std::string kSideFile = "\r\nRECORD_TYPE = VARIABLE_LENGTH\r\nEND " + imq::PendingSuffix();

// One run on in.imq with a given label file beside it. recorded and warned are separate because a
// label file may be left alone silently, when the output is not the input's own .xxx, or with a
// message, when its content is not the first pass's.
struct SideFileCase {
    const char* name;
    const char* sideFile; // written beside in.imq
    std::string content;
    const char* output;
    bool recorded; // the side file ends in the record
    bool warned;   // pcdcomp says it left the side file as it was
};

// The record goes into the first pass's side file beside the input, in any spelling, when
// the output is the input's own .xxx; any other side file, and any other output, leave it.
TEST_F(Pcdcomp, NotesWhatItDecompressedInTheFirstPassesSideFile) {
    auto parts = SmallImage();
    // The label now declares the six lines that the file holds, so the image counts as whole.
    parts.label[4] = " LINES                           = 6";
    const Bytes input = test::imq::Assemble(parts);
    const std::string archive = "PDS_VERSION_ID = PDS3\r\nEND\r\n";
    const SideFileCase cases[] = {
        {"ours", "in.lbl", kSideFile, "in.xxx", true, false},
        {"ours in capitals", "in.LBL", kSideFile, "in.xxx", true, false},
        {"an archive's label", "in.lbl", archive, "in.xxx", false, true},
        {"output named otherwise", "in.lbl", kSideFile, "out.xxx", false, false},
        {"output of another extension", "in.lbl", kSideFile, "in.raw", false, false},
    };
    for (const SideFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder per case keeps in.lbl and in.LBL from lying side by side.
        test::TempDir dir;
        test::WriteBytes(dir / "in.imq", input);
        test::WriteText(dir / c.sideFile, c.content);
        const Outcome run =
            RunPcdcomp(scratch, {(dir / "in.imq").string(), (dir / c.output).string(), "4"});
        EXPECT_EQ(run.status, 0) << run.err;
        // The message about an untouched label file is only a notice: the status checked above is
        // still 0.
        EXPECT_EQ(run.err.find("left as it is") != std::string::npos, c.warned) << run.err;
        const std::string side = Text(test::ReadBytes(dir / c.sideFile));
        if (!c.recorded) {
            EXPECT_EQ(side, c.content);
            continue;
        }
        // The expected record is built from the file system's own data. Reading it after the run
        // works because the input is not rewritten, so its size, time and inode are still the ones
        // pcdcomp saw.
        struct stat st {};
        ASSERT_EQ(::stat((dir / "in.imq").c_str(), &st), 0);
        const Bytes output = test::ReadBytes(dir / c.output);
        imq::DecompressionRecord expected;
        expected.imqBytes = input.size();
        // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005. The LL
        // constant makes the product at least 64 bits wide.
        expected.imqMtimeNs = st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec;
        expected.imqDevice = static_cast<std::uint64_t>(st.st_dev);
        expected.imqInode = static_cast<std::uint64_t>(st.st_ino);
        expected.width = 800;
        expected.height = 6;
        expected.checksum = imq::PixelChecksumOf(output);
        const imq::FoundRecord found = imq::FindRecord(test::ReadBytes(dir / c.sideFile));
        // The state is asserted first, since the record means nothing unless one was found.
        ASSERT_EQ(found.state, imq::RecordState::Present) << side;
        EXPECT_EQ(found.record, expected);
    }
}

// Without a first pass there is no side file, and pcdcomp makes none.
TEST_F(Pcdcomp, MakesNoSideFileOfItsOwn) {
    test::WriteBytes(Work("in.imq"), test::imq::Assemble(SmallImage()));
    const Outcome run =
        RunPcdcomp(scratch, {Work("in.imq").string(), Work("in.xxx").string(), "4"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(FolderContent(work.path()), (std::vector<std::string>{"in.imq", "in.xxx"}));
}

// damage changes a copy of the whole file in place, and why is the exact text expected in the
// record, empty for a whole image.
struct IncompleteCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    int status;
    std::string why; // in the record
};

// What the record says of a damaged file, and how pcdcomp ends.
TEST_F(Pcdcomp, RecordsWhyAnImageIsNotWhole) {
    auto parts = SmallImage();
    parts.label[4] = " LINES                           = 6";
    const Bytes whole = test::imq::Assemble(parts);
    auto fewer = parts;
    // Dropping two lines but keeping the label gives a file that ends cleanly between records,
    // with four of its six declared lines.
    fewer.lines.resize(4);
    const Bytes four = test::imq::Assemble(fewer);
    // A cut inside a record ends in status 1. An end between records gives 0, yet the record still
    // says which lines are missing.
    const std::vector<IncompleteCase> cases = {
        {"whole", [](Bytes&) {}, 0, ""},
        {"cut inside the last line", [](Bytes& b) { b.resize(b.size() - 40); }, 1,
         "the file is cut off after image line 5"},
        {"cut at a record", [&](Bytes& b) { b = four; }, 0,
         "the file ends after image line 4 of 6"},
    };
    for (const IncompleteCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = whole;
        c.damage(bytes);
        test::WriteBytes(Work("in.imq"), bytes);
        // Written anew for each case, because the previous run has added its record to this file.
        test::WriteText(Work("in.lbl"), kSideFile);
        const Outcome run =
            RunPcdcomp(scratch, {Work("in.imq").string(), Work("in.xxx").string(), "4"});
        EXPECT_EQ(run.status, c.status) << run.err;
        const imq::FoundRecord found = imq::FindRecord(test::ReadBytes(Work("in.lbl")));
        ASSERT_EQ(found.state, imq::RecordState::Present);
        EXPECT_EQ(found.record.incomplete, c.why);
        // The checksum covers the pixels actually written, so it has to match the shorter outputs
        // too.
        EXPECT_EQ(found.record.checksum, imq::PixelChecksumOf(test::ReadBytes(Work("in.xxx"))));
    }
}

} // namespace
} // namespace halvorin

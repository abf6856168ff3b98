// Archive runs through the real front end: an output folder beside a read-only tree,
// lists of hostile names, the JSON stream read by a real parser, shards.
#include "cli_run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace halvorin::cli {
namespace {
namespace fs = std::filesystem;

const std::string kCli = (halvorin::test::BinaryDir() / "bin/halvorin-cli").string();

// A Galileo frame: label, zero byte, then 800 line records whose pixels are all v.
std::vector<std::uint8_t> Frame(std::uint8_t v) {
    std::vector<std::uint8_t> bytes(804000, v);
    bytes[0] = 'L';
    bytes[1] = 0;
    return bytes;
}

int RunArgs(const std::vector<std::string>& args, std::string* out = nullptr,
            std::string* err = nullptr) {
    std::ostringstream o, e;
    RunControl control;
    const int status = RunCli(ParseArguments(args), o, e, false, control);
    if (out) *out = o.str();
    if (err) *err = e.str();
    return status;
}

// Everything about a tree that a run could change: names, kinds, sizes, modes, times
// and contents.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> state;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        std::string about = std::to_string(st.st_mode) + ' ' + std::to_string(st.st_size) + ' ' +
                            std::to_string(st.st_mtim.tv_sec) + '.' +
                            std::to_string(st.st_mtim.tv_nsec);
        if (entry.is_regular_file()) {
            const auto bytes = test::ReadBytes(entry.path());
            about += ' ' + std::string(bytes.begin(), bytes.end());
        }
        state[entry.path().lexically_relative(root).string()] = about;
    }
    return state;
}

std::set<std::string> FilesBelow(const fs::path& root) {
    std::set<std::string> files;
    if (!fs::exists(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root).string());
    return files;
}

void MakeReadOnly(const fs::path& root) {
    for (const auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0555) : fs::perms(0444));
    fs::permissions(root, fs::perms(0555));
}

// A small archive: synthetic frames and a real Cassini frame, which leaves a label copy.
void MakeArchive(const fs::path& root) {
    test::WriteBytes(root / "orbit1" / "1001.img", Frame(40));
    test::WriteBytes(root / "orbit2" / "deep" / "1002.img", Frame(90));
    const fs::path cassini = test::SamplesDir() / "cassini" / "N1488210398_2.IMG";
    if (fs::exists(cassini)) fs::copy_file(cassini, root / "orbit2" / "N1488210398_2.IMG");
}

// The input tree is only read (CI runs as root, where the modes stop nothing: the
// snapshot is what proves it), the pictures and side files mirror its folders, and a
// second run finds them done there.
TEST(OutputDir, ReadOnlyTreeConvertsIntoAnotherFolder) {
    test::TempDir dir;
    const fs::path archive = dir / "archive", out = dir / "out";
    MakeArchive(archive);
    MakeReadOnly(archive);
    const auto before = Snapshot(archive);
    std::string err;
    ASSERT_EQ(
        RunArgs({"auto", archive.string(), "--output-dir", out.string(), "-j2"}, nullptr, &err),
        kExitOk)
        << err;
    EXPECT_EQ(Snapshot(archive), before);
    std::set<std::string> pictures{"orbit1/1001.png", "orbit2/deep/1002.png"};
    const bool cassini = fs::exists(archive / "orbit2" / "N1488210398_2.IMG");
    if (cassini) pictures.insert("orbit2/N1488210398_2.png");
    std::set<std::string> written = FilesBelow(out);
    if (cassini) {
        EXPECT_TRUE(written.contains("orbit2/N1488210398_2.lbl"));
    }
    std::erase_if(written, [](const std::string& f) { return f.ends_with(".lbl"); });
    EXPECT_EQ(written, pictures);

    std::string summary;
    EXPECT_EQ(RunArgs({"auto", archive.string(), "--output-dir", out.string()}, &summary), kExitOk);
    const std::string n = std::to_string(pictures.size());
    EXPECT_NE(summary.find(n + " files: 0 converted, " + n + " already done"), std::string::npos)
        << summary;
    EXPECT_EQ(Snapshot(archive), before);
}

// A picture beside the input is not the mirrored one: the raw file stays until every
// picture asked for is in the output folder.
TEST(OutputDir, DeletionWaitsForThePicturesInTheOutputFolder) {
    const fs::path sample = test::SamplesDir() / "galileo" / "6300r.img";
    if (!fs::exists(sample)) GTEST_SKIP() << "no samples";
    test::TempDir dir;
    const fs::path archive = dir / "archive", out = dir / "out";
    test::WriteBytes(archive / "6300r.img", test::ReadBytes(sample)); // a real frame may go
    test::WriteBytes(archive / "6300r.png", {1, 2, 3});               // an old picture beside it
    const std::vector<std::string> args{"galileo",      archive.string(), "--jpg",     "--png",
                                        "--delete-raw", "--output-dir",   out.string()};
    ASSERT_EQ(RunArgs(args), kExitOk);
    EXPECT_TRUE(fs::exists(out / "6300r.jpg"));
    EXPECT_TRUE(fs::exists(archive / "6300r.img")) << "deleted with its PNG missing";
    ASSERT_EQ(RunArgs(args), kExitOk);
    EXPECT_TRUE(fs::exists(out / "6300r.png"));
    EXPECT_FALSE(fs::exists(archive / "6300r.img"));
    EXPECT_EQ(test::ReadBytes(archive / "6300r.png"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(OutputDir, FoldersInsideOneAnotherAreRefused) {
    test::TempDir dir;
    test::WriteBytes(dir / "archive" / "1001.img", Frame(40));
    const std::vector<std::pair<fs::path, fs::path>> cases{
        {dir / "archive", dir / "archive" / "out"},
        {dir / "archive", dir / "archive"},
        {dir / "archive" / "1001.img", dir.path()},
    };
    for (const auto& [input, out] : cases) {
        std::string err;
        EXPECT_EQ(RunArgs({"galileo", input.string(), "--output-dir", out.string()}, nullptr, &err),
                  kExitUsage)
            << out;
        EXPECT_NE(err.find("--output-dir"), std::string::npos) << err;
        EXPECT_EQ(FilesBelow(dir.path()), std::set<std::string>{"archive/1001.img"});
    }
}

int Shell(const std::string& command) {
    return WEXITSTATUS(std::system(command.c_str()));
}

// Names a list by lines could not carry, and names that read as options, through the
// real program, from a file and from stdin. A file not listed is not converted.
TEST(FilesFrom, NulSeparatedListsCarryHostileNames) {
    test::TempDir dir;
    const fs::path archive = dir / "archive";
    const std::vector<std::string> listed{"-123\n.img", "-456x.img", "sub/-0789.img"};
    for (const std::string& name : listed) test::WriteBytes(archive / name, Frame(60));
    test::WriteBytes(archive / "12345.img", Frame(60));
    std::string list;
    for (const std::string& name : listed) list += name + '\0';
    test::WriteText(dir / "list", list);
    for (const std::string& from : {"--files-from " + (dir / "list").string(),
                                    "--files-from - < " + (dir / "list").string()}) {
        const fs::path out = dir / "out";
        fs::remove_all(out);
        ASSERT_EQ(Shell(kCli + " galileo " + archive.string() + " -0 -q --output-dir " +
                        out.string() + ' ' + from),
                  0)
            << from;
        std::set<std::string> pictures = FilesBelow(out);
        std::erase_if(pictures, [](const std::string& f) { return !f.ends_with(".png"); });
        EXPECT_EQ(pictures, (std::set<std::string>{"-123\n.png", "-456x.png", "sub/-0789.png"}))
            << from;
    }
}

// A listed name must be a file: one that is missing, or a folder, fails (and is not
// searched); a name listed twice is converted once.
TEST(FilesFrom, EntriesThatAreNoFilesFail) {
    test::TempDir dir;
    test::WriteBytes(dir / "archive" / "12345.img", Frame(60));
    fs::create_directories(dir / "archive" / "sub");
    test::WriteBytes(dir / "archive" / "sub" / "23456.img", Frame(60));
    test::WriteText(dir / "list", "12345.img\nmissing.img\nsub\n12345.img\n");
    std::string out, err;
    EXPECT_EQ(RunArgs({"auto", (dir / "archive").string(), "--files-from", (dir / "list").string()},
                      &out, &err),
              kExitSomeFailed);
    EXPECT_NE(out.find("3 files: 1 converted, 2 failed"), std::string::npos) << out;
    EXPECT_NE(err.find("missing.img: cannot read"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "archive" / "sub" / "23456.png"));
}

// Each line an object, read by Python's own parser: the run's events in order, one
// "file" event per listed file, a name that is not UTF-8 given back byte for byte.
constexpr const char* kReadStream = R"(
import json, os, sys
events = [json.loads(line) for line in open(sys.argv[1], encoding="utf-8")]
assert events[0] == {"event": "run", "version": 1, "command": "galileo"}, events[0]
assert events[1]["event"] == "listed", events[1]
assert events[-1]["event"] == "ended", events[-1]
for e in events:
    if e["event"] == "file":
        path = os.fsencode(e["path"])
        there = "output" in e and os.path.exists(os.fsencode(e["output"]))
        print(e["outcome"], os.path.basename(path).hex(), there, sep="\t")
    if e["event"] == "problem":
        print("problem", e["code"], os.path.basename(os.fsencode(e["path"])).hex(), sep="\t")
end = events[-1]
print("ended", end["files"], end["written"], end["failed"], end["exit"], sep="\t")
)";

std::string Hex(const std::string& bytes) {
    std::string hex;
    char two[3];
    for (const unsigned char c : bytes) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

TEST(Json, StreamIsReadByARealParser) {
    test::TempDir dir;
    const fs::path archive = dir / "archive";
    const std::string odd = "1234\xff.img";
    test::WriteBytes(archive / odd, Frame(60));
    test::WriteBytes(archive / "5678\".img", Frame(60));
    test::WriteBytes(archive / "99999.img", {'L', 0, 1}); // not a frame
    test::WriteText(dir / "read.py", kReadStream);
    ASSERT_EQ(Shell(kCli + " galileo " + archive.string() + " --json -j1 --output-dir " +
                    (dir / "out").string() + " > " + (dir / "stream").string() + " 2>/dev/null"),
              1);
    FILE* pipe = ::popen(
        ("python3 " + (dir / "read.py").string() + ' ' + (dir / "stream").string() + " | sort")
            .c_str(),
        "r");
    ASSERT_NE(pipe, nullptr);
    std::string lines;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) lines += buffer;
    ASSERT_EQ(WEXITSTATUS(::pclose(pipe)), 0) << lines;
    std::vector<std::string> expected{
        "ended\t3\t2\t0\t1",
        "not-product\t" + Hex("99999.img") + "\tFalse",
        "problem\tnot-this-product\t" + Hex("99999.img"),
        "written\t" + Hex(odd) + "\tTrue",
        "written\t" + Hex("5678\".img") + "\tTrue",
    };
    std::sort(expected.begin(), expected.end());
    std::string want;
    for (const std::string& line : expected) want += line + '\n';
    EXPECT_EQ(lines, want);
}

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Four shards into one output folder make exactly the single run's files, each file
// converted by one shard; run again, every shard finds its share done.
TEST(Shard, FourShardsMakeTheSingleRunsPictures) {
    test::TempDir dir;
    const fs::path archive = dir / "archive";
    test::WriteBytes(archive / "10000.img", Frame(70));
    for (int i = 1; i < 24; ++i) {
        const fs::path link =
            archive / ("orbit" + std::to_string(i % 3)) / (std::to_string(10000 + i) + ".img");
        fs::create_directories(link.parent_path());
        fs::create_hard_link(archive / "10000.img", link);
    }
    ASSERT_EQ(RunArgs({"galileo", archive.string(), "-q", "--output-dir", (dir / "one").string()}),
              kExitOk);
    std::size_t written = 0;
    for (const bool again : {false, true}) {
        for (int k = 0; k < 4; ++k) {
            std::string out;
            ASSERT_EQ(RunArgs({"galileo", archive.string(), "--json", "--shard",
                               std::to_string(k) + "/4", "--output-dir", (dir / "four").string()},
                              &out),
                      kExitOk);
            const std::size_t mine = Count(out, R"("outcome":"written")");
            if (again) {
                EXPECT_EQ(mine, 0u) << k;
                continue;
            }
            EXPECT_GT(mine, 0u) << "shard " << k << " got nothing";
            written += mine;
        }
    }
    EXPECT_EQ(written, 24u);
    EXPECT_EQ(FilesBelow(dir / "four"), FilesBelow(dir / "one"));
}

} // namespace
} // namespace halvorin::cli

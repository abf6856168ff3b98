// Four shards of one archive run on a real scheduler (tests/cli/run_shards.sh: a
// single-node Slurm, or GNU parallel where slurmd cannot run) against one single run:
// the same pictures, each file converted by exactly one shard, the archive untouched.
#include "temp_dir.h"
#include "test_locations.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

namespace halvorin {
namespace {
namespace fs = std::filesystem;

const std::string kCli = (halvorin::test::BinaryDir() / "bin/halvorin-cli").string();

// Under AddressSanitizer (a debug build) the same tree in a fifth of the volumes: that
// run looks for memory errors, the release run for scale.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kVolumes = 2;
#else
constexpr int kVolumes = 10;
#endif

// A few thousand files of three missions, hard links of three real samples.
std::size_t MakeArchive(const fs::path& seed, const fs::path& archive) {
    const fs::path samples = test::SamplesDir();
    fs::create_directories(seed);
    fs::copy_file(samples / "cassini" / "N1488210398_2.IMG", seed / "cassini");
    fs::copy_file(samples / "galileo" / "6300r.img", seed / "galileo");
    fs::copy_file(samples / "imq" / "real" / "c4400436.imq", seed / "voyager");
    std::size_t files = 0;
    const auto link = [&](const char* from, const fs::path& to) {
        fs::create_hard_link(seed / from, to);
        ++files;
    };
    for (int volume = 0; volume < kVolumes; ++volume) {
        const fs::path folder = archive / ("VOL" + std::to_string(volume)) / "DATA";
        fs::create_directories(folder);
        for (int i = 0; i < 100; ++i) {
            const int n = volume * 100 + i;
            link("cassini", folder / ("N" + std::to_string(1000000000 + n) + "_2.IMG"));
            if (i < 80) link("galileo", folder / (std::to_string(10000 + n) + ".img"));
            if (i < 20) link("voyager", folder / ("c" + std::to_string(4400000 + n) + ".imq"));
        }
    }
    return files;
}

// What a run could change of the archive: every name with its inode, size, mode and
// time, and the bytes behind each inode.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> state;
    std::map<ino_t, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        state[entry.path().lexically_relative(root).string()] =
            std::to_string(st.st_ino) + ' ' + std::to_string(st.st_mode) + ' ' +
            std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.' +
            std::to_string(st.st_mtim.tv_nsec);
        if (entry.is_regular_file() && !contents.contains(st.st_ino)) {
            const auto bytes = test::ReadBytes(entry.path());
            contents[st.st_ino] = std::string(bytes.begin(), bytes.end());
        }
    }
    for (const auto& [inode, bytes] : contents) state["inode " + std::to_string(inode)] = bytes;
    return state;
}

std::set<std::string> Names(const fs::path& root) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file()) names.insert(entry.path().lexically_relative(root).string());
    return names;
}

// Two trees hold the same files with the same bytes (read one pair at a time).
void ExpectSameTrees(const fs::path& a, const fs::path& b) {
    const std::set<std::string> names = Names(a);
    ASSERT_EQ(Names(b), names);
    for (const std::string& name : names)
        EXPECT_TRUE(test::ReadBytes(a / name) == test::ReadBytes(b / name)) << name;
}

// The value of "name":"..." in a line of the stream (the names here need no escapes).
std::string Field(const std::string& line, const std::string& name) {
    const std::string key = "\"" + name + "\":\"";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) return {};
    const std::size_t from = at + key.size();
    return line.substr(from, line.find('"', from) - from);
}

int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ArchiveOnAScheduler, FourShardsMakeExactlyTheSingleRunsPictures) {
    if (!fs::exists(test::SamplesDir() / "galileo" / "6300r.img")) GTEST_SKIP() << "no samples";
    test::TempDir dir;
    const fs::path archive = dir / "archive";
    const std::size_t files = MakeArchive(dir / "seed", archive);
    const auto before = Snapshot(archive);

    ASSERT_EQ(
        Shell(kCli + " auto " + archive.string() + " -q --output-dir " + (dir / "one").string()),
        0);
    const int status = Shell(
        "bash " + (halvorin::test::SourceDir() / "tests/cli/run_shards.sh").string() + " " + kCli +
        ' ' + archive.string() + ' ' + (dir / "four").string() + ' ' + (dir / "logs").string() +
        ' ' + (dir / "work").string() + " > " + (dir / "note").string() + " 2>&1");
    std::ifstream noteFile(dir / "note");
    const std::string note((std::istreambuf_iterator<char>(noteFile)), {});
    if (status == 77) GTEST_SKIP() << note;
    std::cout << note; // which scheduler ran, and why not Slurm where it could not
    ASSERT_EQ(status, 0) << note;

    std::set<std::string> converted;
    std::size_t written = 0;
    for (int k = 0; k < 4; ++k) {
        std::ifstream log(dir / "logs" / ("shard-" + std::to_string(k) + ".jsonl"));
        std::size_t mine = 0;
        bool ended = false;
        for (std::string line; std::getline(log, line);) {
            if (line.find(R"("event":"ended")") != std::string::npos)
                ended = line.find(R"("exit":0})") != std::string::npos;
            if (line.find(R"("event":"file")") == std::string::npos) continue;
            EXPECT_EQ(Field(line, "outcome"), "written") << line;
            EXPECT_TRUE(converted.insert(Field(line, "path")).second) << "twice: " << line;
            ++mine;
        }
        EXPECT_TRUE(ended) << "shard " << k << " did not end with status 0";
        EXPECT_GT(mine, 0u) << "shard " << k;
        written += mine;
    }
    EXPECT_EQ(written, files);
    EXPECT_EQ(converted.size(), files);
    ExpectSameTrees(dir / "four", dir / "one");
    EXPECT_EQ(Snapshot(archive), before);
}

} // namespace
} // namespace halvorin

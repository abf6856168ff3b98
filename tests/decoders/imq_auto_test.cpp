// "Alles erkennen" converts the image it decompresses at once, from memory: the same
// pictures and the same deletions as the two passes run one after the other, and the
// decompressed image is written once and never opened again.
#include "decompression_record.h"
#include "imq_two_pass_cases.h"
#include "run.h"
#include "temp_dir.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace halvorin {
namespace {
namespace fs = std::filesystem;
using test::Beside;
using test::kTwoPassCases;
using test::Real;
using test::TempDir;
using test::TwoPassCase;

// The names opened in a folder while it is watched.
class OpenedNames {
  public:
    explicit OpenedNames(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS);
    }
    ~OpenedNames() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenedNames(const OpenedNames&) = delete;
    OpenedNames& operator=(const OpenedNames&) = delete;

    bool watching() const { return fd_ >= 0; }

    std::set<std::string> names() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                if (event->len > 0) names_.insert(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names_;
    }

  private:
    int fd_;
    std::set<std::string> names_;
};

struct Tree {
    std::map<std::string, std::vector<std::uint8_t>> pictures; // by name
    std::set<std::string> names;
    imq::FoundRecord record; // without what tells one copy of the .imq from another
};

Tree Look(const fs::path& tree, const fs::path& imq) {
    Tree look;
    for (const auto& entry : fs::directory_iterator(tree)) {
        const std::string name = entry.path().filename().string();
        look.names.insert(name);
        if (entry.path().extension() == ".png") look.pictures[name] = test::ReadBytes(entry);
    }
    if (fs::exists(Beside(imq, ".lbl"))) {
        look.record = imq::FindRecord(test::ReadBytes(Beside(imq, ".lbl")));
        look.record.record.imqMtimeNs = look.record.record.imqDevice = look.record.record.imqInode =
            0;
    }
    return look;
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Both passes with deletion on: one after the other, or "auto" (which opens no .xxx).
Tree RunBoth(const TwoPassCase& c, bool recognising, std::set<std::string>* opened) {
    TempDir dir;
    const fs::path tree = dir / "tree";
    const fs::path imq = tree / Lower(c.sample);
    fs::create_directories(tree);
    test::WriteBytes(imq, test::SampleBytes(c.sample));
    if (c.beforePass1) c.beforePass1(imq);
    RunControl control;
    control.setOptions(RunOptions{false, false, true, true, false});
    RunObserver quiet;
    OpenedNames watch(tree);
    EXPECT_TRUE(watch.watching());
    if (recognising) {
        ConvertTree(*FindCommand("auto"), tree, {}, control, quiet);
    } else {
        const bool voyager = c.sample[0] == 'C';
        ConvertTree(*FindCommand(voyager ? "voyager-pass1" : "viking-orbiter-pass1"), tree, {},
                    control, quiet);
        ConvertTree(*FindCommand(voyager ? "voyager-pass2" : "viking-orbiter-pass2"), tree, {},
                    control, quiet);
    }
    if (opened) *opened = watch.names();
    return Look(tree, imq);
}

TEST(ImqAuto, TheSamePicturesAndDeletionsAsBothPassesWithoutReadingTheImageBack) {
    if (!fs::exists(Real())) GTEST_SKIP() << "no sample files at " << Real();
    for (const TwoPassCase& c : kTwoPassCases) {
        if (c.betweenPasses) continue; // "auto" has no time between the passes
        SCOPED_TRACE(c.name);
        std::set<std::string> opened;
        const Tree passes = RunBoth(c, false, nullptr);
        const Tree recognised = RunBoth(c, true, &opened);
        EXPECT_EQ(recognised.names, passes.names);
        EXPECT_TRUE(recognised.pictures == passes.pictures) << "other pictures";
        EXPECT_EQ(recognised.record.state, passes.record.state);
        EXPECT_EQ(recognised.record.record, passes.record.record);
        EXPECT_TRUE(opened.contains(Lower(c.sample))) << "the watch saw the .imq read";
        for (const std::string& name : opened)
            EXPECT_FALSE(name.ends_with(".xxx")) << name << " was opened";
    }
}

} // namespace
} // namespace halvorin

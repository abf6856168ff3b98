// The bash completion of halvorin-cli as bash runs it: command ids first, then a folder,
// options wherever a dash starts a word, and every id and option the program has.
#include "interactive_bash.h"
#include "shell_run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunShell;
using test::TempDir;
using ::testing::UnorderedElementsAreArray;

const std::string kCompletion =
    (halvorin::test::SourceDir() / "packaging/completion/halvorin-cli").string();
const std::string kBin = (halvorin::test::BinaryDir() / "bin").string();
const std::string kCli = kBin + "/halvorin-cli";

// A final newline adds no empty element, but blank lines inside the text are kept.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// What bash offers for the last of words, typed in folder and followed by Tab; words[0]
// is the program as typed.
std::vector<std::string> Complete(const std::vector<std::string>& words, const fs::path& folder,
                                  const std::string& path = "/usr/bin:/bin") {
    // An empty last word leaves a space at the end, so Tab starts a new word: "galileo" and ""
    // give "galileo ". Words are joined unquoted, so bash would split one that contains a space.
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return test::CompleteTypedLine({kCompletion, folder, path}, line);
}

std::vector<std::string> ListedIds() {
    std::vector<std::string> ids;
    // The id is the text before the first tab; a line without a tab is taken whole.
    for (const std::string& line : Lines(RunShell(Quoted(kCli) + " --list").out))
        ids.push_back(line.substr(0, line.find('\t')));
    return ids;
}

std::vector<std::string> StartingWith(const std::vector<std::string>& all,
                                      const std::string& start) {
    std::vector<std::string> some;
    for (const std::string& s : all)
        if (s.starts_with(start)) some.push_back(s);
    return some;
}

// Gives each test a folder with three subfolders and one file, and the ids as the program itself
// lists them. "voyager-data" shares its first letter with the prefix "v" that is also tried on
// ids, so offering paths in place of ids, or the reverse, shows up.
class BashCompletion : public ::testing::Test {
  protected:
    // A skip or a failed assertion here keeps the test body from running. Without the check for
    // ids, an empty list would be expected and a completion that offers nothing would pass.
    void SetUp() override {
        if (!test::HaveBashCompletion())
            GTEST_SKIP() << "bash-completion is not installed (scripts/setup installs it)";
        fs::create_directories(dir_ / "sub");
        fs::create_directories(dir_ / "a folder");
        fs::create_directories(dir_ / "voyager-data");
        test::WriteText(dir_ / "frame.img", "not a folder");
        ids_ = ListedIds();
        ASSERT_FALSE(ids_.empty());
    }
    TempDir dir_;
    std::vector<std::string> ids_;
    const std::vector<std::string> folders_ = {"sub", "a folder", "voyager-data"};
};

TEST_F(BashCompletion, OffersEveryCommandIdFirstThenPaths) {
    struct Case {
        const char* name;
        std::vector<std::string> typed; // after the program
        std::vector<std::string> expected;
    };
    std::vector<std::string> entries = folders_;
    entries.push_back("frame.img");
    // An option and its number do not count as the command: after "--jobs 2" the next word is
    // still completed as an id, whereas after "galileo --jobs=2" it is a path. For "--stretch=p"
    // the expected answer is "percentile" without the option's name, because bash treats the text
    // after "=" as a word of its own.
    const Case cases[] = {
        {"every id", {""}, ids_},
        {"ids by their start", {"v"}, StartingWith(ids_, "v")},
        {"ids after an option", {"--quiet", "ga"}, StartingWith(ids_, "ga")},
        {"ids after --jobs and its number", {"--jobs", "2", "gal"}, {"galileo"}},
        {"ids after --jobs=N", {"--jobs=2", "gal"}, {"galileo"}},
        {"ids after -j and its number", {"-j", "2", "gal"}, {"galileo"}},
        {"ids after -jN", {"-j2", "gal"}, {"galileo"}},
        {"ids after --stretch=value", {"--stretch=percentile", "gal"}, {"galileo"}},
        {"folders and files for PATH", {"galileo", ""}, entries},
        {"paths by their start", {"galileo", "a"}, {"a folder"}},
        {"paths after --", {"--", "-odd", ""}, entries},
        {"more paths after the first", {"galileo", "sub", ""}, entries},
        {"paths after --jobs=N", {"galileo", "--jobs=2", "v"}, {"voyager-data"}},
        {"nothing for the number of --jobs", {"galileo", "--jobs", ""}, {}},
        {"nothing for the number of --jobs=", {"galileo", "--jobs="}, {}},
        {"nothing for the number of -j", {"galileo", "-j", ""}, {}},
        {"values of --stretch=", {"galileo", "sub", "--stretch="}, {"minmax", "percentile"}},
        {"a value of --stretch= by its start", {"galileo", "sub", "--stretch=p"}, {"percentile"}},
        {"no folder for --stretch=", {"--stretch=p"}, {"percentile"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program is typed with its full path, so it is found although the default PATH of
        // Complete leaves out the build's bin folder.
        std::vector<std::string> words = {kCli};
        words.insert(words.end(), c.typed.begin(), c.typed.end());
        // The order is free, but a missing, additional or repeated offer fails the case.
        EXPECT_THAT(Complete(words, dir_.path()), UnorderedElementsAreArray(c.expected));
    }
}

TEST_F(BashCompletion, OffersShortOptions) {
    const std::vector<std::string> offered = Complete({kCli, "galileo", "sub", "-"}, dir_.path());
    for (const char* option : {"-j", "-q", "-v", "-n", "-h", "--dry-run", "--verbose"})
        EXPECT_THAT(offered, ::testing::Contains(option));
}

TEST_F(BashCompletion, OffersEveryOptionTheProgramHas) {
    const std::string help = RunShell(Quoted(kCli) + " --help").out;
    const std::vector<std::string> offered = Complete({kCli, "--"}, dir_.path());
    const std::set<std::string> set(offered.begin(), offered.end());
    std::size_t from = 0;
    std::size_t options = 0;
    // Takes the options from the help text, so a new one is checked without an edit here. A word
    // runs on through letters, digits, "-" and "=": "--dry-run," gives "--dry-run", and an option
    // printed with "=" must be offered with it.
    while ((from = help.find("--", from)) != std::string::npos) {
        std::size_t end = from + 2;
        while (end < help.size() && (std::isalnum(static_cast<unsigned char>(help[end])) ||
                                     help[end] == '-' || help[end] == '='))
            ++end;
        const std::string option = help.substr(from, end - from);
        // A bare "--" has length 2 and names no option, so it is passed over.
        if (option.size() > 2) {
            ++options;
            EXPECT_TRUE(set.contains(option)) << option << " is not offered";
        }
        // The end lies at least two characters further on, so the search always advances.
        from = end;
    }
    // Guards against a help text without options, for which the loop would check nothing.
    EXPECT_GT(options, 0u);
    EXPECT_THAT(Complete({kCli, "--de"}, dir_.path()), UnorderedElementsAreArray({"--delete-raw"}));
    // A dash after "--" starts a name, not an option.
    EXPECT_THAT(Complete({kCli, "--", "--de"}, dir_.path()),
                UnorderedElementsAreArray(std::vector<std::string>{}));
}

TEST_F(BashCompletion, AsksTheProgramOnPathWhenTypedByName) {
    // Here the build's bin folder leads PATH, since a bare name can be resolved only through it.
    // bash picks the completion function by the last part of a typed path, so the second line,
    // with its folder that does not exist, still reaches the same function.
    EXPECT_THAT(Complete({"halvorin-cli", "gal"}, dir_.path(), kBin + ":/usr/bin:/bin"),
                UnorderedElementsAreArray({"galileo"}));
    // A path that names no program falls back to the one on PATH.
    EXPECT_THAT(Complete({"./no-such/halvorin-cli", "gal"}, dir_.path(), kBin + ":/usr/bin:/bin"),
                UnorderedElementsAreArray({"galileo"}));
}

} // namespace
} // namespace halvorin

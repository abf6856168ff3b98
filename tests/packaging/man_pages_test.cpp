// The manual pages against the programs they describe: every command id with its
// product, every option, every exit status and every menu item is in its page, and
// nothing is in a page that the program no longer has. A new command or option that
// nobody documented fails here.
#include "cli_run.h"
#include "main_menu.h"
#include "man_page.h"
#include "pcdcomp.h"
#include "shell_run.h"
#include "temp_dir.h"
#include "test_locations.h"

#include <algorithm>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace halvorin {
namespace {

namespace fs = std::filesystem;
using test::Collapsed;
using test::ManItem;
using test::ManPage;
using test::ManSection;
using test::Quoted;
using test::ReadManPage;
using test::RunShell;

// Most tests read the pages in the source tree; only the last one needs the built copies, where
// placeholders have been filled in.
const fs::path kSourcePages = halvorin::test::SourceDir() / "packaging/man";
const fs::path kBuiltPages = halvorin::test::BinaryDir() / "packaging/man";
const std::string kBin = (halvorin::test::BinaryDir() / "bin").string() + "/";

// Runs a program from the build's bin folder. A status other than 0 is recorded as a failure, but
// whatever was printed is still returned, so the caller goes on and has to cope with empty text.
std::string Output(const std::string& program, const std::string& args) {
    const test::ShellResult result = RunShell(Quoted(kBin + program) + " " + args);
    EXPECT_EQ(result.status, 0) << program << " " << args;
    return result.out;
}

// "id<TAB>caption" lines of halvorin-cli --list.
std::map<std::string, std::string> ListedCommands() {
    std::map<std::string, std::string> commands;
    std::istringstream lines(Output("halvorin-cli", "--list"));
    std::string line;
    while (std::getline(lines, line)) {
        // Only the first tab splits the line. A line without one is not a command and is passed
        // over.
        const auto tab = line.find('\t');
        if (tab != std::string::npos) commands[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return commands;
}

// The long options a text names: "--name" or "--name=value".
std::set<std::string> Options(const std::string& text) {
    // Group 1 demands the start of the text or a character that is no letter, digit or hyphen, so
    // "a--b" names no option. Group 2 is the option, with its value only if that is in lower case
    // or digits: "--jobs N, --jobs=N" gives "--jobs" once, while "--mode=fast" is kept whole.
    static const std::regex option(R"((^|[^A-Za-z0-9-])(--[a-z0-9][a-z0-9-]*(=[a-z0-9]+)?)\b)");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert((*it)[2]);
    return options;
}

// Looks at the tags alone, so an option that is merely mentioned in some item's body does not
// count as documented.
std::set<std::string> TagOptions(const ManSection& section) {
    std::set<std::string> options;
    for (const ManItem& item : section.items) options.merge(Options(item.tag));
    return options;
}

std::set<std::string> Tags(const ManSection& section) {
    std::set<std::string> tags;
    for (const ManItem& item : section.items) tags.insert(item.tag);
    return tags;
}

// A missing section is recorded as a failure and replaced by an empty one, so the caller can go on
// without a null check. Otherwise the reference leads into the page, which has to live as long as
// the result is used.
const ManSection& Section(const ManPage& page, const std::string& name) {
    static const ManSection none;
    const ManSection* section = page.section(name);
    EXPECT_NE(section, nullptr) << "no section " << name;
    return section ? *section : none;
}

TEST(ManPages, HalvorinCliNamesEveryCommandWithItsProduct) {
    const ManPage page = ReadManPage(kSourcePages / "halvorin-cli.1");
    const ManSection& commands = Section(page, "COMMANDS");
    std::map<std::string, std::string> documented;
    for (const ManItem& item : commands.items) documented[item.tag] = item.body;

    const auto listed = ListedCommands();
    // With nothing listed, the loop over the commands would check nothing, and each documented
    // command would be reported as unknown.
    ASSERT_FALSE(listed.empty());
    for (const auto& [id, caption] : listed) {
        SCOPED_TRACE(id);
        const auto it = documented.find(id);
        EXPECT_NE(it, documented.end()) << "command id " << id << " missing from halvorin-cli.1";
        // The failure is already recorded; going on would read through the end iterator.
        if (it == documented.end()) continue;
        // The menu caption in parentheses, then what the product is.
        EXPECT_THAT(it->second, ::testing::StartsWith("(" + Collapsed(caption) + ") "));
        // The parentheses and the blank after them take 3 of the 20 characters, so a caption
        // without surplus blanks must be followed by at least 18 characters of description.
        EXPECT_GT(it->second.size(), caption.size() + 20) << "no description of the product";
    }
    for (const auto& [tag, body] : documented)
        EXPECT_TRUE(listed.contains(tag)) << "halvorin-cli.1 documents a command the program "
                                             "does not have: "
                                          << tag;
}

TEST(ManPages, EveryOptionOfEachProgramIsDocumentedAndNoOther) {
    struct Case {
        const char* program;
        const char* page;
    };
    for (const Case& c : {Case{"halvorin-cli", "halvorin-cli.1"}, Case{"pcdcomp", "pcdcomp.1"}}) {
        SCOPED_TRACE(c.program);
        const std::set<std::string> help = Options(Output(c.program, "--help"));
        // Shows that the help text was really read. With an empty set, the loops over the help's
        // options would pass without checking anything.
        ASSERT_TRUE(help.contains("--help"));
        const ManPage page = ReadManPage(kSourcePages / c.page);
        const std::set<std::string> documented = TagOptions(Section(page, "OPTIONS"));
        for (const std::string& option : help)
            EXPECT_TRUE(documented.contains(option)) << option << " missing from " << c.page;
        // The other direction: an option dropped from the program but left in the page is caught
        // here.
        for (const std::string& option : documented)
            EXPECT_TRUE(help.contains(option))
                << c.page << " documents " << option << ", which --help does not name";
        // The synopsis shows each option's name (its values may be written as alternatives).
        for (const std::string& option : help)
            EXPECT_THAT(Section(page, "SYNOPSIS").text,
                        ::testing::HasSubstr(option.substr(0, option.find('='))))
                << c.page;
    }
}

// "-j, --jobs N" in --help: each short option is documented with its long one and shown
// beside it in the synopsis ("[-j|--jobs N]").
TEST(ManPages, EveryShortOptionOfHalvorinCliIsDocumented) {
    const std::string help = Output("halvorin-cli", "--help");
    // Takes the indented option lines of the help: "  -j, --jobs N" gives "-j" as group 2 and
    // "--jobs" as group 3. Long options without a short form do not match.
    static const std::regex shortOption(R"((^|\n)\s+(-[a-z]), (--[a-z-]+))");
    const ManPage page = ReadManPage(kSourcePages / "halvorin-cli.1");
    const std::set<std::string> tags = Tags(Section(page, "OPTIONS"));
    std::size_t found = 0;
    for (auto it = std::sregex_iterator(help.begin(), help.end(), shortOption);
         it != std::sregex_iterator(); ++it) {
        const std::string brief = (*it)[2];
        const std::string full = (*it)[3];
        ++found;
        // The short option has to open the tag, followed by a comma or a blank, so both "-j,
        // --jobs N" and "-j N, --jobs=N" are accepted. The long name may stand anywhere in the
        // same tag.
        EXPECT_TRUE(std::any_of(tags.begin(), tags.end(),
                                [&](const std::string& tag) {
                                    return (tag.starts_with(brief + ",") ||
                                            tag.starts_with(brief + " ")) &&
                                           tag.find(full) != std::string::npos;
                                }))
            << brief << " with " << full << " missing from the options of halvorin-cli.1";
        EXPECT_THAT(Section(page, "SYNOPSIS").text, ::testing::HasSubstr(brief + "|" + full));
    }
    // Guards the loop above: if the layout of the help changed and the pattern no longer matched,
    // no option would be checked and the test would pass for nothing.
    EXPECT_GE(found, 4u) << "-j, -q, -v and -n";
}

// The pcdcomp page's loop, run by sh as a reader would paste it: it reaches every compressed
// Viking Orbiter image whatever the case of its name, and nothing else.
TEST(ManPages, PcdcompExampleLoopTakesNamesOfEitherCase) {
    // The page is read line by line here, not with ReadManPage, which joins lines with blanks and
    // would lose the line breaks of the shell loop.
    std::ifstream in(kSourcePages / "pcdcomp.1");
    std::string line, loop;
    bool inBlock = false;
    while (std::getline(in, line)) {
        if (line == ".nf")
            inBlock = true;
        else if (line == ".fi")
            inBlock = false;
        else if (inBlock && (line.starts_with("for f in") || !loop.empty()))
            loop += test::RoffToText(line) + "\n";
        // Ends at the .fi that closes the block with the loop. Blocks before it leave the text
        // empty and are passed over, and later examples are not added to it.
        if (!inBlock && !loop.empty()) break;
    }
    // Without this, an empty script would run, and the failure would show only as missing calls.
    ASSERT_NE(loop.find("for f in"), std::string::npos);
    test::TempDir dir;
    // The first two names have to be taken, one in each case. The other two each break one
    // condition: the third does not begin with F, the fourth is no image file.
    for (const char* name : {"F427A03.IMQ", "f427a04.imq", "c1234567.imq", "F427A05.LBL"})
        test::WriteText(dir / name, "x");
    fs::create_directory(dir / "bin");
    test::WriteText(dir / "bin" / "pcdcomp", "#!/bin/sh\necho \"$1 $2 $3\" >> calls\n");
    fs::permissions(dir / "bin" / "pcdcomp", fs::perms::owner_all);
    const test::ShellResult ran = RunShell("cd " + Quoted(dir.path().string()) +
                                           " && PATH=" + Quoted((dir / "bin").string()) +
                                           ":/usr/bin:/bin /bin/sh -c " + Quoted(loop));
    EXPECT_EQ(ran.status, 0) << ran.out;
    std::ifstream calls(dir / "calls");
    std::vector<std::string> lines;
    while (std::getline(calls, line)) lines.push_back(line);
    // The order in which a shell pattern yields names depends on the locale, so only the set of
    // calls is compared.
    EXPECT_THAT(lines, ::testing::UnorderedElementsAre("F427A03.IMQ F427A03.xxx 4",
                                                       "f427a04.imq f427a04.xxx 4"));
}

TEST(ManPages, EveryExitStatusIsDocumented) {
    struct Case {
        const char* page;
        std::vector<int> statuses;
    };
    const Case cases[] = {
        {"halvorin-cli.1",
         {cli::kExitOk, cli::kExitSomeFailed, cli::kExitUsage, cli::kExitIncomplete,
          cli::kExitCancelled}},
        {"pcdcomp.1", {pcdcomp::kExitDone, pcdcomp::kExitFailed, pcdcomp::kExitUsage}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The page is a temporary that lives to the end of this statement. Tags copies the strings
        // out before then, so no reference to the page is left over.
        const std::set<std::string> tags =
            Tags(Section(ReadManPage(kSourcePages / c.page), "EXIT STATUS"));
        for (const int status : c.statuses)
            EXPECT_TRUE(tags.contains(std::to_string(status))) << status;
    }
}

TEST(ManPages, HalvorinNamesEveryMenuAndItem) {
    const ManPage page = ReadManPage(kSourcePages / "halvorin.1");
    const ManSection& menus = Section(page, "MENUS");
    // Takes the caption by value because the ampersands, which mark the access key in a menu, are
    // erased from it: "E&xit" is compared as "Exit".
    const auto shown = [](std::string caption) {
        std::erase(caption, '&');
        return Collapsed(caption);
    };
    for (const MenuEntry& menu : MainMenuTable()) {
        EXPECT_THAT(menus.subsections, ::testing::Contains(shown(menu.caption)));
        // Products and plain items go into one list, since the page has to document both in the
        // same way.
        std::vector<std::string> captions;
        for (const Command* product : ProductsOf(menu)) captions.push_back(product->caption);
        for (const MenuItemEntry& item : menu.items) captions.push_back(item.caption);
        for (const std::string& itemCaption : captions) {
            const std::string caption = shown(itemCaption);
            // One tag may cover several items. For the caption "B", the tags "B", "B (x)", "B, C"
            // and "A, B" all count.
            bool found = false;
            for (const ManItem& documented : menus.items)
                found = found || documented.tag == caption ||
                        documented.tag.starts_with(caption + " (") ||
                        documented.tag.find(caption + ", ") != std::string::npos ||
                        documented.tag.ends_with(", " + caption);
            EXPECT_TRUE(found) << "menu item \"" << caption << "\" missing from halvorin.1";
        }
    }
}

// What a reader of each page needs, and what man shows without a complaint.
TEST(ManPages, BuiltPagesAreCompleteAndCleanRoff) {
    struct Case {
        const char* page;
        std::vector<std::string> sections;
    };
    const Case cases[] = {
        {"halvorin-cli.1",
         {"NAME", "SYNOPSIS", "DESCRIPTION", "COMMANDS", "OPTIONS", "EXIT STATUS", "FILES",
          "EXAMPLES", "SEE ALSO"}},
        {"pcdcomp.1",
         {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "EXIT STATUS", "EXAMPLES", "SEE ALSO"}},
        {"halvorin.1",
         {"NAME", "SYNOPSIS", "DESCRIPTION", "MENUS", "OPTIONS", "FILES", "SEE ALSO"}},
    };
    // groff is optional: without it the other checks still run, and the test is marked as skipped
    // at the end.
    const bool groff = RunShell("command -v groff >/dev/null 2>&1").status == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        const fs::path built = kBuiltPages / c.page;
        if (!fs::exists(built)) continue; // the window's page when the window is not built
        const ManPage page = ReadManPage(built);
        for (const std::string& name : c.sections) EXPECT_NE(page.section(name), nullptr) << name;
        // The NAME line is what apropos and man -k search.
        EXPECT_THAT(Section(page, "NAME").text, ::testing::HasSubstr(" - "));
        // The raw text is searched, because the parsed page leaves out what stands before the
        // first section and in requests that show nothing, where a placeholder or the version may
        // be.
        const std::string text = test::RunShell("cat " + Quoted(built.string())).out;
        EXPECT_FALSE(std::regex_search(text, std::regex("@[A-Z_]+@"))) << "a placeholder is left";
        EXPECT_NE(text.find(HALVORIN_VERSION), std::string::npos);
        if (groff) {
            // -z suppresses the formatted page and -ww turns on all warnings. They go to standard
            // error, so 2>&1 is needed for RunShell to see them, and the output must be empty
            // because a warning alone need not change the status.
            const test::ShellResult lint =
                RunShell("groff -k -man -ww -z " + Quoted(built.string()) + " 2>&1");
            EXPECT_EQ(lint.status, 0);
            EXPECT_EQ(lint.out, "");
        }
    }
    // Comes last because GTEST_SKIP returns from the test; placed earlier, it would cut off the
    // checks that need no groff.
    if (!groff) GTEST_SKIP() << "groff is not installed: the pages were not checked as roff";
}

} // namespace
} // namespace halvorin

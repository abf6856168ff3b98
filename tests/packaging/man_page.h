#pragma once

// Reads a hand-written manual page the way a reader sees it: sections, their tagged
// paragraphs (.TP) and subsections, with the roff escapes and font changes taken out.
#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::test {

struct ManItem {
    std::string tag;  // the paragraph's tag as shown: "--jobs N, --jobs=N"
    std::string body; // its text, blanks collapsed
};

struct ManSection {
    std::string name;
    std::vector<std::string> subsections;
    std::vector<ManItem> items;
    std::string text; // the whole section as shown, blanks collapsed
};

struct ManPage {
    std::vector<ManSection> sections;

    // Null when the page has no section of that name.
    const ManSection* section(const std::string& name) const;
};

ManPage ReadManPage(const std::filesystem::path& path);

// Roff text as shown: escapes resolved, font changes removed.
std::string RoffToText(const std::string& line);

// Runs of blanks as one blank, none at either end.
std::string Collapsed(const std::string& text);

} // namespace halvorin::test

/*
 * Reduces the roff source of a manual page to sections, tagged items and plain text, one line at a
 * time. ReadManPage asks MacroName what a line is, splits headings with MacroArguments and passes
 * ordinary lines to LineText, which ends in RoffToText. Two pieces of state carry over between
 * lines: the item being filled and whether its tag is still due. Section and body text gathers
 * with single blanks between lines and goes through Collapsed once the input ends.
 */
#include "man_page.h"

#include <fstream>
#include <string_view>

namespace halvorin::test {
namespace {

// The arguments of a macro line, double quotes grouping blanks.
std::vector<std::string> MacroArguments(std::string_view rest) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest[i] == ' ') ++i;
        if (i == rest.size()) break;
        std::string arg;
        if (rest[i] == '"') {
            for (++i; i < rest.size() && rest[i] != '"'; ++i) arg += rest[i];
            // Steps over the closing quote. When it is missing, i ends one past the end, which the
            // outer loop's test still takes as finished.
            ++i;
        } else {
            for (; i < rest.size() && rest[i] != ' '; ++i) arg += rest[i];
        }
        args.push_back(arg);
    }
    return args;
}

// A line as shown: font macros give their arguments, the alternating ones (.BR, .IR ...)
// without blanks between them; other requests show nothing.
std::string LineText(const std::string& line) {
    if (line.empty() || (line[0] != '.' && line[0] != '\'')) return RoffToText(line);
    const auto blank = line.find(' ');
    // For ".BR x" the blank is at 3, so two characters from index 1 give "BR"; without a blank the
    // name runs to the end of the line.
    const std::string macro = line.substr(1, blank == std::string::npos ? blank : blank - 1);
    const std::string rest = blank == std::string::npos ? "" : line.substr(blank + 1);
    const bool font = macro == "B" || macro == "I";
    const bool alternating = macro.size() == 2 &&
                             std::string_view("BIR").find(macro[0]) != std::string_view::npos &&
                             std::string_view("BIR").find(macro[1]) != std::string_view::npos;
    if (!font && !alternating) return {};
    std::string text;
    // ".B one two" shows "one two", while ".BR man (1)" shows "man(1)".
    for (const std::string& arg : MacroArguments(rest)) {
        if (font && !text.empty()) text += ' ';
        text += arg;
    }
    return RoffToText(text);
}

std::string MacroName(const std::string& line) {
    if (line.empty() || line[0] != '.') return {};
    return line.substr(1, line.find(' ') == std::string::npos ? std::string::npos
                                                              : line.find(' ') - 1);
}

void Append(std::string& text, const std::string& more) {
    if (more.empty()) return;
    if (!text.empty()) text += ' ';
    text += more;
}

} // namespace

std::string RoffToText(const std::string& line) {
    std::string text;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // A backslash that ends the line starts no escape and is kept as it is.
        if (line[i] != '\\' || i + 1 == line.size()) {
            text += line[i];
            continue;
        }
        const char c = line[++i];
        if (c == '-' || c == '.')
            text += c;
        else if (c == 'e' || c == '\\')
            text += '\\';
        else if (c == 'f' && i + 1 < line.size())
            ++i; // font change: \fB, \fI, \fR, \fP
        else if (c == '(' && line.compare(i + 1, 2, "aq") == 0) {
            text += '\'';
            i += 2;
        } else if (c == '"')
            break; // a comment to the end of the line
        // "\&" and any other escape show nothing
    }
    return text;
}

std::string Collapsed(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const bool blank = c == ' ' || c == '\t' || c == '\n';
        // Dropping a blank at the start or after another blank leaves at most one at the end,
        // which is removed after the loop.
        if (blank && (out.empty() || out.back() == ' ')) continue;
        out += blank ? ' ' : c;
    }
    if (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The first section of that name wins. The pointer leads into this page, so it must not outlive
// the page or a change to its sections.
const ManSection* ManPage::section(const std::string& name) const {
    for (const ManSection& s : sections)
        if (s.name == name) return &s;
    return nullptr;
}

ManPage ReadManPage(const std::filesystem::path& path) {
    ManPage page;
    std::ifstream in(path);
    std::string line;
    // Points into the last section's items. Adding to a vector can move its elements, so each
    // addition below is followed by a fresh pointer or null.
    ManItem* item = nullptr;
    bool tagNext = false;
    while (std::getline(in, line)) {
        // Skipped before anything else: a comment between .TP and its tag line would otherwise be
        // taken as an empty tag.
        if (line.starts_with(".\\\"")) continue;
        const std::string macro = MacroName(line);
        if (macro == "SH") {
            std::string name;
            for (const std::string& arg : MacroArguments(line.substr(3))) Append(name, arg);
            page.sections.push_back({RoffToText(name), {}, {}, {}});
            item = nullptr;
            continue;
        }
        // Lines ahead of the first .SH have no section to go into.
        if (page.sections.empty()) continue;
        ManSection& section = page.sections.back();
        if (macro == "SS") {
            std::string name;
            for (const std::string& arg : MacroArguments(line.substr(3))) Append(name, arg);
            section.subsections.push_back(RoffToText(name));
            item = nullptr;
        } else if (macro == "TP") {
            section.items.push_back({});
            item = &section.items.back();
            tagNext = true;
        } else if (macro == "PP" || macro == "P" || macro == "LP") {
            item = nullptr;
        } else {
            const std::string text = LineText(line);
            Append(section.text, text);
            if (item && tagNext)
                item->tag = Collapsed(text);
            else if (item)
                Append(item->body, text);
            tagNext = false;
        }
    }
    for (ManSection& section : page.sections) {
        section.text = Collapsed(section.text);
        for (ManItem& i : section.items) i.body = Collapsed(i.body);
    }
    return page;
}

} // namespace halvorin::test

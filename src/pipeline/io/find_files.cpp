/*
 * Walks a folder tree and gathers the files whose names fit wildcard masks. FindFiles makes one
 * result list per mask and passes them down the recursion by reference in a Walk, along with the
 * masks and hooks. ScanFolder reads a folder to its end, sorts it, fills the lists and then
 * descends. The lists are joined in mask order after the walk, so one pass gives the order of
 * separate searches.
 */
#include "find_files.h"

#include <algorithm>
#include <iterator>
#include <system_error>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// '?' also matches nothing where the name or its extension ends, as the home platform's
// file search does: "?????.img" finds 1234.img.
bool Match(std::string_view name, std::string_view mask) {
    while (!mask.empty()) {
        const char m = mask.front();
        if (m == '*') {
            mask.remove_prefix(1);
            // The rest of the mask is tried at each split, the empty run included: for "*.img" and
            // "a.img", skip 0 fails on the 'a' and skip 1 matches.
            for (std::size_t skip = 0; skip <= name.size(); ++skip)
                if (Match(name.substr(skip), mask)) return true;
            return false;
        }
        if (m == '?') {
            // A '?' before a dot uses up mask but no name, so it never stands for the dot itself:
            // "a?b" does not match "a.b".
            if (!name.empty() && name.front() != '.') name.remove_prefix(1);
            mask.remove_prefix(1);
            continue;
        }
        if (name.empty() || Lower(name.front()) != Lower(m)) return false;
        name.remove_prefix(1);
        mask.remove_prefix(1);
    }
    return name.empty();
}

bool LessNoCase(const fs::path& a, const fs::path& b) {
    const std::string x = a.filename().string();
    const std::string y = b.filename().string();
    const bool less = std::lexicographical_compare(
        x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) { return Lower(p) < Lower(q); });
    const bool greater = std::lexicographical_compare(
        y.begin(), y.end(), x.begin(), x.end(), [](char p, char q) { return Lower(p) < Lower(q); });
    // Names equal but for case fall back to byte order ("A.img" before "a.img"), so the result
    // does not depend on the order the folder is read in.
    return less || (!greater && x < y);
}

struct Walk {
    const std::vector<std::string>& masks;
    std::vector<std::vector<fs::path>>& found; // one list per mask
    const SearchHooks& hooks;
};

void ScanFolder(const fs::path& folder, const Walk& walk) {
    if (walk.hooks.stop && walk.hooks.stop()) return;
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        // A separate error code, so that an entry that cannot be examined does not end the loop;
        // it counts as a file. A link to a folder fits neither branch and is dropped.
        std::error_code kind;
        if (entry.is_directory(kind) && !entry.is_symlink(kind))
            folders.push_back(entry.path());
        else if (!entry.is_directory(kind))
            files.push_back(entry.path());
    }
    // What was listed before a read error is still matched and descended into below.
    if (ec && walk.hooks.unreadable) walk.hooks.unreadable(folder, ec.value());
    std::sort(files.begin(), files.end(), LessNoCase);
    std::sort(folders.begin(), folders.end(), LessNoCase);
    for (std::size_t m = 0; m < walk.masks.size(); ++m)
        for (const fs::path& file : files)
            if (Match(file.filename().string(), walk.masks[m]) &&
                (!walk.hooks.keep || walk.hooks.keep(file)))
                walk.found[m].push_back(file);
    for (const fs::path& sub : folders) ScanFolder(sub, walk);
}

} // namespace

bool MatchesMask(std::string_view name, std::string_view mask) {
    return Match(name, mask);
}

void FindFiles(const fs::path& start, std::string_view mask, std::vector<fs::path>& list) {
    FindFiles(start, {std::string(mask)}, list, {});
}

void FindFiles(const fs::path& start, const std::vector<std::string>& masks,
               std::vector<fs::path>& list, const SearchHooks& hooks) {
    if (start.empty()) return;
    std::vector<std::vector<fs::path>> found(masks.size());
    ScanFolder(start, Walk{masks, found, hooks});
    for (auto& files : found) {
        list.insert(list.end(), std::make_move_iterator(files.begin()),
                    std::make_move_iterator(files.end()));
        // Frees this mask's storage before the next list is appended.
        std::vector<fs::path>().swap(files);
    }
}

} // namespace halvorin

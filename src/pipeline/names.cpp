/*
 * Finds, tests for and removes files whose names match a wanted one apart from ASCII letter case,
 * and swaps extensions. ExistsNoCase and RemoveNoCase both go through FindNoCase, which tries the
 * exact spelling before it lists the folder. Only the last path component is matched loosely; the
 * folder part is used as given.
 */
#include "names.h"

#include <algorithm>
#include <system_error>

namespace halvorin {
namespace fs = std::filesystem;

namespace {
char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}
} // namespace

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

fs::path ReplaceExtension(const fs::path& path, std::string_view ext) {
    std::string name = path.filename().string();
    const auto dot = name.rfind('.');
    // Only the last dot counts: "a.b.img" with ".png" becomes "a.b.png", and a name without a dot
    // just gains ext.
    if (dot != std::string::npos) name.erase(dot);
    name.append(ext);
    return path.parent_path() / name;
}

std::optional<fs::path> FindNoCase(const fs::path& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a dangling link counts as found.
    if (fs::exists(fs::symlink_status(path, ec))) return path;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    fs::directory_iterator it(folder, ec);
    if (ec) return std::nullopt;
    std::optional<fs::path> found;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // Several spellings may exist; take the first in name order so the answer is stable.
        if (EqualsNoCase(name, wanted) && (!found || name < found->filename().string()))
            found = path.parent_path() / name;
    }
    return found;
}

bool ExistsNoCase(const fs::path& path) {
    return FindNoCase(path).has_value();
}

bool RemoveNoCase(const fs::path& path) {
    const auto found = FindNoCase(path);
    if (!found) return false;
    std::error_code ec;
    return fs::remove(*found, ec);
}

} // namespace halvorin

#include "names.h"

#include <algorithm>
#include <dirent.h>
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
    if (dot != std::string::npos) name.erase(dot);
    name.append(ext);
    return path.parent_path() / name;
}

std::optional<fs::path> FindNoCase(const fs::path& path) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec))) return path;
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const std::string wanted = path.filename().string();
    // readdir, not directory_iterator: this reads the whole folder for every missing
    // companion of every file, and building a path per entry made it cost seconds in a
    // folder of a few thousand files.
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        // Several spellings may exist; take the first in name order so the answer is stable.
        if (EqualsNoCase(name, wanted) && (!found || name < *found)) found = std::string(name);
    }
    ::closedir(dir);
    if (!found) return std::nullopt;
    return path.parent_path() / *found;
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

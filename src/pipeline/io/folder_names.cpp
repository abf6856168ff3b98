#include "folder_names.h"

#include "safe_write.h"

#include <system_error>
#include <vector>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return text;
}

} // namespace

std::unordered_set<std::string>& FolderNames::names(const fs::path& folder) {
    const auto [it, added] = folders_.try_emplace(folder);
    if (added) {
        std::error_code ec;
        std::vector<fs::path> temporaries;
        // An unreadable folder counts as empty: what follows then fails on the file itself.
        for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end;
             entry.increment(ec)) {
            const std::string name = entry->path().filename().string();
            if (tidy_ && IsTemporaryName(name)) temporaries.push_back(entry->path());
            it->second.insert(LowerAscii(name));
        }
        for (const fs::path& temp : temporaries)
            if (RemoveIfStaleTemporary(temp))
                it->second.erase(LowerAscii(temp.filename().string()));
    }
    return it->second;
}

bool FolderNames::contains(const fs::path& path) {
    return names(path.parent_path()).contains(LowerAscii(path.filename().string()));
}

void FolderNames::add(const fs::path& path) {
    names(path.parent_path()).insert(LowerAscii(path.filename().string()));
}

} // namespace halvorin

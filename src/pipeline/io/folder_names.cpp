/*
 * Caches folder listings as a map from lower-case name to the exact spellings found. The public
 * calls lock the mutex and go through names(), which returns the cached listing or reads the
 * folder. After that the listing follows the disk only through add and remove, so callers must
 * report what they create or delete.
 */
#include "folder_names.h"

#include "temporary_names.h"

#include <algorithm>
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

void FolderNames::Forget(Names& folder, const std::string& name) {
    const auto it = folder.find(LowerAscii(name));
    if (it == folder.end()) return;
    it->second.erase(name);
    // An emptied set must go too, since contains() looks at the key alone.
    if (it->second.empty()) folder.erase(it);
}

// The caller must hold mutex_ and use the reference before the next call, which may drop that
// listing.
FolderNames::Names& FolderNames::names(const fs::path& folder) {
    const auto known = folders_.find(folder);
    if (known != folders_.end()) {
        known->second.used = ++calls_;
        return known->second.names;
    }
    // Room is made before the new folder goes in, so there are never more than kKeptFolders, and
    // the newcomer cannot be the one dropped.
    if (folders_.size() >= kKeptFolders)
        folders_.erase(
            std::min_element(folders_.begin(), folders_.end(), [](const auto& a, const auto& b) {
                return a.second.used < b.second.used;
            }));
    const auto it = folders_.try_emplace(folder).first;
    it->second.used = ++calls_;
    Names& names = it->second.names;
    std::error_code ec;
    std::vector<fs::path> temporaries;
    // An unreadable folder counts as empty: what follows then fails on the file itself.
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, ec), end;
         !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        if (tidy_ && IsTemporaryName(name)) temporaries.push_back(entry->path());
        names[LowerAscii(name)].insert(name);
    }
    // Removal waits until the folder has been read to its end, so that the listing is not changed
    // while it is iterated. A temporary that is not removed stays in the names.
    for (const fs::path& temp : temporaries)
        if (RemoveIfStaleTemporary(temp)) Forget(names, temp.filename().string());
    return names;
}

bool FolderNames::contains(const fs::path& path) {
    std::lock_guard lock(mutex_);
    return names(path.parent_path()).contains(LowerAscii(path.filename().string()));
}

std::optional<fs::path> FolderNames::find(const fs::path& path) {
    std::lock_guard lock(mutex_);
    const Names& folder = names(path.parent_path());
    const std::string name = path.filename().string();
    const auto it = folder.find(LowerAscii(name));
    if (it == folder.end()) return std::nullopt;
    if (it->second.contains(name)) return path;
    // With "B.img" and "b.IMG" there, asking for "b.img" gives "B.img", as capitals sort first.
    return path.parent_path() / *std::min_element(it->second.begin(), it->second.end());
}

void FolderNames::add(const fs::path& path) {
    std::lock_guard lock(mutex_);
    const std::string name = path.filename().string();
    // If this call is the first to read the folder, the new entry may already be listed; the set
    // takes it once.
    names(path.parent_path())[LowerAscii(name)].insert(name);
}

void FolderNames::remove(const fs::path& path) {
    std::lock_guard lock(mutex_);
    Forget(names(path.parent_path()), path.filename().string());
}

std::size_t FolderNames::spellings(const fs::path& path) {
    std::lock_guard lock(mutex_);
    const Names& folder = names(path.parent_path());
    const auto it = folder.find(LowerAscii(path.filename().string()));
    return it == folder.end() ? 0 : it->second.size();
}

} // namespace halvorin

#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin {

// Wildcard match of a file name: '*' any run, '?' one character or none where the
// name or its extension ends, letters without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// What a search tells its caller, and how it is stopped.
struct SearchHooks {
    std::function<bool()> stop;                                        // true: end the search
    std::function<void(const std::filesystem::path&, int)> unreadable; // folder, errno
    // false: a matching file is left out as it is found (another shard's), so that a
    // list of millions is never held whole.
    std::function<bool(const std::filesystem::path&)> keep{};
};

// Appends every file below start, at any depth, whose name matches mask: a folder's
// files (hidden ones too) sorted by name without regard to case, then its subfolders in
// the same order. Links to folders are not followed; an unreadable folder is skipped.
void FindFiles(const std::filesystem::path& start, std::string_view mask,
               std::vector<std::filesystem::path>& list);

// One walk for several masks: the files of the first mask, then those of the second, as
// separate searches would list them. An unreadable folder is skipped and named once to
// hooks.unreadable; the walk ends early when hooks.stop says so.
void FindFiles(const std::filesystem::path& start, const std::vector<std::string>& masks,
               std::vector<std::filesystem::path>& list, const SearchHooks& hooks);

} // namespace halvorin

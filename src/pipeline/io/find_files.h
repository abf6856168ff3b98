#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

namespace halvorin {

// Wildcard match of a file name: '*' any run, '?' one character or none where the
// name or its extension ends, letters without regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// Appends every file below start, at any depth, whose name matches mask: a folder's
// files (hidden ones too) sorted by name without regard to case, then its subfolders in
// the same order. Links to folders are not followed; an unreadable folder is skipped.
void FindFiles(const std::filesystem::path& start, std::string_view mask,
               std::vector<std::filesystem::path>& list);

} // namespace halvorin

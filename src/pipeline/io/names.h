#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace halvorin {

// The path with the part of its file name from the last dot on replaced by ext
// (which includes its dot); a name without a dot gets ext appended.
std::filesystem::path ReplaceExtension(const std::filesystem::path& path, std::string_view ext);

// Mission archives spell names in upper case while we write lower-case extensions on a
// case-sensitive file system: find the existing entry whose name matches path's file
// name without regard to ASCII case, the exact name first. The folder part is taken
// as it stands.
std::optional<std::filesystem::path> FindNoCase(const std::filesystem::path& path);

bool ExistsNoCase(const std::filesystem::path& path);

// Deletes the entry FindNoCase finds; false when there was none or it could not be removed.
bool RemoveNoCase(const std::filesystem::path& path);

bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace halvorin

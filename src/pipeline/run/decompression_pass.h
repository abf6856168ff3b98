#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace halvorin {

// The script's name in the script folder.
inline constexpr const char* kRunScriptName = "run.sh";

// Writes the POSIX sh script "run.sh" into scriptFolder (replacing one there) that runs
// pcdcomp, found in programFolder, over each of files in turn, and returns its path. Every
// path in it is absolute, since the script changes folders. When the run listed no file
// at all it is empty; otherwise it starts with a header. Throws IoError when it cannot
// be written.
std::filesystem::path WriteDecompressionScript(const std::filesystem::path& scriptFolder,
                                               const std::filesystem::path& programFolder,
                                               std::size_t listed,
                                               const std::vector<std::filesystem::path>& files);

// Starts the script detached, in a terminal window where the desktop has one; never waits.
// Throws IoError when not even a plain sh could be started.
void StartScriptDetached(const std::filesystem::path& script);

// Runs the script with /bin/sh and waits for it; returns its exit status (128 + the
// signal number when a signal ended it). Throws IoError when sh cannot be started.
int RunScriptAndWait(const std::filesystem::path& script);

} // namespace halvorin

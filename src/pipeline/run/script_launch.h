#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>

namespace halvorin {

// A fresh folder only this user can enter (mode 0700), for the decompression script and its
// status file: under XDG_RUNTIME_DIR when that is a folder of ours closed to others, else
// under fallbackParent. Created exclusively under a random name, so nothing another user
// planted (a file, a folder, a link) can stand in its place. Throws IoError.
std::filesystem::path MakePrivateFolder(const std::filesystem::path& fallbackParent);

// How the decompression script ended, as its status file tells it.
struct ScriptStatus {
    std::size_t failed = 0; // files pcdcomp failed on (or whose folder had vanished)
    std::size_t files = 0;  // files in the script
    int exitCode = 0;       // 0, 1 when a file failed, 128 + signal when interrupted
    bool interrupted() const { return exitCode > 128; }
};

// Nothing while the script has not finished (no status file yet) or the file is not one.
std::optional<ScriptStatus> ReadScriptStatus(const std::filesystem::path& statusFile);

} // namespace halvorin

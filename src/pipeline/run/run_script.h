#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace halvorin {

// The file the script leaves beside itself when it ends: one line with the number of files
// pcdcomp failed on, the number of files in the script and the script's exit status.
inline constexpr const char* kRunStatusName = "run.status";

// The sh script of the decompression pass: a header that binds the name pcdcomp to the
// pcdcomp in the program folder, then per compressed file a line that enters its folder
// and a line that runs pcdcomp on it. Every path and name is single-quoted, so no name
// can inject commands.
// The script goes on after a failed file, counts the failures, exits 1 when there was
// one, and writes its status file (kRunStatusName) into its own folder when it ends,
// also when it is interrupted.
class RunScript {
  public:
    // Adds the header; called once, when the pass lists at least one file.
    void begin(const std::filesystem::path& programFolder);
    // Adds the two lines of one absolute input path.
    void add(const std::filesystem::path& input);

    // The whole script; empty when begin was never called.
    std::string text() const;
    std::size_t files() const noexcept { return files_; }

  private:
    std::string header_;
    std::string body_;
    std::size_t files_ = 0;
};

} // namespace halvorin

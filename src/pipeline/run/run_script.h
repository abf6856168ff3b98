#pragma once

#include <filesystem>
#include <string>

namespace halvorin {

// The sh script of the decompression pass: a header that puts the program folder on
// PATH, then per compressed file a line that enters its folder and a line that runs
// pcdcomp on it. Every path and name is single-quoted, so no name can inject commands.
class RunScript {
  public:
    // Adds the header; called once, when the pass lists at least one file.
    void begin(const std::filesystem::path& programFolder);
    // Adds the two lines of one absolute input path.
    void add(const std::filesystem::path& input);

    const std::string& text() const noexcept { return text_; }

  private:
    std::string text_;
};

} // namespace halvorin

#pragma once

#include "run.h"

#include <chrono>
#include <mutex>
#include <ostream>

namespace halvorin::cli {

// The problem in English, for stderr: what went wrong, then the system's reason.
std::string DescribeProblem(const FileProblem& problem);

// Names each failed or incomplete file on stderr, and each file left in place (kept with
// --delete-raw, or not of the command's product), and, on a terminal, keeps one progress
// line there.
class CliObserver : public RunObserver {
  public:
    CliObserver(std::ostream& err, bool showProgress) : err_(err), showProgress_(showProgress) {}

    void fileStarted(const FileStarted& file) override;
    void fileEnded(std::size_t done, std::size_t total) override;
    void fileProblem(const FileProblem& problem) override;
    void finish();

  private:
    void clearLine();

    std::ostream& err_;
    const bool showProgress_;
    std::mutex mutex_;
    std::string current_;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace halvorin::cli

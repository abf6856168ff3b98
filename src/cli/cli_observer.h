#pragma once

#include "run.h"

#include <chrono>
#include <mutex>
#include <ostream>

namespace halvorin::cli {

// The problem in English, for stderr: what went wrong, then the system's reason.
std::string DescribeProblem(const FileProblem& problem);

// What became of a file, in English, for the listing of --verbose and --dry-run.
std::string DescribeOutcome(const FileOutcome& outcome);

// Names each failed or incomplete file on stderr, and each file left in place (kept with
// --delete-raw, or not of the command's product), and, on a terminal, keeps one progress
// line there. With listing on, names every file and what became of it on out.
class CliObserver : public RunObserver {
  public:
    CliObserver(std::ostream& out, std::ostream& err, bool showProgress, bool listing)
        : out_(out), err_(err), showProgress_(showProgress), listing_(listing) {}

    void searchEnded(std::size_t files) override;
    void fileStarted(const FileStarted& file) override;
    void fileEnded(std::size_t done, std::size_t total) override;
    void fileProblem(const FileProblem& problem) override;
    void fileDone(const FileOutcome& outcome) override;
    void finish();

  private:
    void clearLine();

    std::ostream& out_;
    std::ostream& err_;
    const bool showProgress_;
    const bool listing_;
    std::mutex mutex_;
    std::string current_;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
};

} // namespace halvorin::cli

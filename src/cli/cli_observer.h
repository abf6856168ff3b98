#pragma once

#include "run.h"

#include <chrono>
#include <mutex>
#include <ostream>

namespace halvorin::cli {

// Names each failed file on stderr and, on a terminal, keeps one progress line there.
class CliObserver : public RunObserver {
  public:
    CliObserver(std::ostream& err, bool showProgress) : err_(err), showProgress_(showProgress) {}

    void caption(const std::string& text) override;
    void progress(std::size_t done, std::size_t total) override;
    void fileFailed(const std::filesystem::path& file, const std::string& reason) override;
    void finish();

  private:
    void clearLine();

    std::ostream& err_;
    const bool showProgress_;
    std::mutex mutex_;
    std::string caption_;
    bool lineShown_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
};

} // namespace halvorin::cli

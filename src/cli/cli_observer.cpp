#include "cli_observer.h"

namespace halvorin::cli {

void CliObserver::caption(const std::string& text) {
    std::lock_guard lock(mutex_);
    caption_ = text;
}

void CliObserver::progress(std::size_t done, std::size_t total) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Redrawing for every file would make the terminal the bottleneck.
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    err_ << "\r\033[K[" << done << '/' << total << "] " << caption_ << std::flush;
    lineShown_ = true;
}

void CliObserver::fileFailed(const std::filesystem::path& file, const std::string& reason) {
    std::lock_guard lock(mutex_);
    clearLine();
    // Our errors already open with the path; others get it added.
    err_ << "halvorin-cli: ";
    if (reason.rfind(file.string(), 0) != 0) err_ << file.string() << ": ";
    err_ << reason << '\n' << std::flush;
}

void CliObserver::finish() {
    std::lock_guard lock(mutex_);
    clearLine();
}

void CliObserver::clearLine() {
    if (!lineShown_) return;
    err_ << "\r\033[K" << std::flush;
    lineShown_ = false;
}

} // namespace halvorin::cli

#include "cli_observer.h"

#include "cli_progress.h"

namespace halvorin::cli {
namespace {

// The run's detail of a kept file already opens with the word the kind gives, and a
// refused file's says no more than its kind.
std::string DetailOf(const FileProblem& p) {
    static const std::string kept = "kept: ";
    if (p.problem == Problem::NotThisProduct) return {};
    if (p.problem == Problem::Kept && p.detail.starts_with(kept))
        return p.detail.substr(kept.size());
    return p.detail;
}

} // namespace

std::string DescribeProblem(const FileProblem& p) {
    const char* what = "";
    switch (p.problem) {
    case Problem::CannotRead:
        what = "cannot read";
        break;
    case Problem::TooLarge:
        what = "too large";
        break;
    case Problem::NoImage:
        what = "no image";
        break;
    case Problem::Incomplete:
        what = "incomplete";
        break;
    case Problem::CannotWrite:
        what = "cannot write";
        break;
    case Problem::MissingCompanion:
        what = "missing companion file";
        break;
    case Problem::FolderUnreadable:
        what = "cannot list the folder";
        break;
    case Problem::DecompressionFailed:
        what = "cannot decompress";
        break;
    case Problem::NotThisProduct:
        what = "not a file of this product; not converted, kept";
        break;
    case Problem::Kept:
        what = "kept";
        break;
    case Problem::Other:
        break;
    }
    std::string text = p.problem == Problem::Other ? p.detail : std::string(what);
    // "auto" says which product it took the file for: the reason may only make sense so.
    if (!p.product.empty()) text = "taken for " + p.product + (text.empty() ? "" : ": " + text);
    const std::string detail = DetailOf(p);
    if (p.problem == Problem::Other || detail.empty()) return text;
    return text + ": " + detail;
}

std::string DescribeOutcome(const FileOutcome& o) {
    const std::string output = o.output.filename().string();
    const std::string as = o.product.empty() ? std::string() : " as " + o.product;
    switch (o.outcome) {
    case Outcome::Written:
        return "converted" + as + " to " + output;
    case Outcome::WouldWrite:
        return "would be converted" + as + " to " + output;
    case Outcome::AlreadyDone:
        return "skipped: already done (" + output + " exists)";
    case Outcome::Incomplete:
        // The picture is named where the detail does not name it already.
        if (output.empty() || o.detail.find(output) != std::string::npos)
            return "incomplete" + as + ": " + o.detail;
        return "incomplete" + as + ": " + o.detail + " (" + output + ")";
    case Outcome::Failed:
        return "failed" + as;
    case Outcome::NotProduct:
        return "not a file of " + (o.product.empty() ? std::string("this product") : o.product) +
               "; kept";
    case Outcome::PassedOver:
        return "passed over: " + o.detail;
    case Outcome::Queued:
        return "left to the decompression script";
    }
    return {};
}

// The rate counts from the end of the search: listing a large tree takes a while too.
void CliObserver::searchEnded(std::size_t /*files*/) {
    std::lock_guard lock(mutex_);
    started_ = std::chrono::steady_clock::now();
}

void CliObserver::fileStarted(const FileStarted& file) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    current_ = file.path.string();
}

void CliObserver::fileEnded(std::size_t done, std::size_t total) {
    if (!showProgress_) return;
    std::lock_guard lock(mutex_);
    // Redrawing for every file would make the terminal the bottleneck.
    const auto now = std::chrono::steady_clock::now();
    if (done != total && now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    const std::chrono::duration<double> elapsed = now - started_;
    err_ << "\r\033[K" << ProgressText(done, total, elapsed.count()) << ' ' << current_
         << std::flush;
    lineShown_ = true;
}

void CliObserver::fileProblem(const FileProblem& problem) {
    std::lock_guard lock(mutex_);
    clearLine();
    err_ << "halvorin-cli: " << problem.path.string() << ": " << DescribeProblem(problem) << '\n'
         << std::flush;
}

void CliObserver::fileDone(const FileOutcome& outcome) {
    if (!listing_) return;
    std::lock_guard lock(mutex_);
    clearLine();
    out_ << outcome.path.string() << ": " << DescribeOutcome(outcome) << '\n' << std::flush;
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

/*
 * Runs a folder conversion on a second thread while the calling thread waits and polls for an
 * interrupt. The command and inputs are checked first, so a bad request throws before any work
 * starts. File problems gather in a locked list and are returned with the run's summary.
 */
#include "convert_run.h"

#include "command.h"
#include "errors.h"

#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <stdexcept>

namespace halvorin::python {
namespace {

class ProblemList final : public RunObserver {
  public:
    void fileProblem(const FileProblem& problem) override {
        const std::lock_guard lock(mutex_);
        problems_.push_back({problem.path, problem.detail, problem.product});
    }
    std::vector<ConvertProblem> take() {
        const std::lock_guard lock(mutex_);
        return std::move(problems_);
    }

  private:
    std::mutex mutex_;
    std::vector<ConvertProblem> problems_;
};

} // namespace

ConvertResult ConvertFolders(const ConvertRequest& request,
                             const std::function<bool()>& interrupted) {
    const Command* command = FindCommand(request.command);
    if (!command)
        throw std::invalid_argument("no command \"" + request.command +
                                    "\" (see halvorin.products())");
    for (const auto& input : request.inputs) {
        std::error_code ec;
        // With an error code, exists() answers false on failure too, so an input that cannot be
        // examined is also reported as ENOENT.
        if (!std::filesystem::exists(input, ec)) throw IoError(input, ENOENT);
    }
    RunSettings settings;
    settings.jobs = request.jobs;
    settings.dryRun = request.dryRun;
    RunControl control;
    control.setOptions(request.options);
    ProblemList observer;
    // Declared after what it borrows: if interrupted() throws, the future's destructor waits for
    // the run before control and observer go.
    auto run = std::async(std::launch::async, [&] {
        return ConvertTree(*command, request.inputs, settings, control, observer);
    });
    while (run.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (!control.cancelled() && interrupted()) control.cancel();
    // Braces evaluate left to right: get() ends the run, or rethrows its exception, before the
    // problems are taken.
    ConvertResult result{run.get(), observer.take()};
    return result;
}

} // namespace halvorin::python

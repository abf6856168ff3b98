#include "cli_run.h"

#include "cli_inputs.h"
#include "cli_json.h"
#include "cli_observer.h"
#include "cli_shard.h"
#include "command.h"
#include "errors.h"
#include "output_tree.h"

#include <cstdlib>
#include <iostream>
#include <ostream>

namespace halvorin::cli {
namespace fs = std::filesystem;

namespace {

int ListCommands(std::ostream& out) {
    for (const Command& command : Commands()) {
        std::string caption = command.caption;
        std::erase(caption, '&');
        out << command.id << '\t' << caption << '\n';
    }
    return kExitOk;
}

// "1 file", "2 files".
std::string Count(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

// What became of the listed files, each counted once, so that the counts add up to them.
std::string SummaryLine(const Command& command, const RunSummary& s, bool deleteRaw, bool dryRun) {
    const std::size_t failedFiles = s.failed - s.unreadableFolders;
    std::string line = command.id + ": ";
    const auto some = [&](std::size_t n, const std::string& what) {
        if (n != 0) line += ", " + std::to_string(n) + ' ' + what;
    };
    if (command.decompress) {
        line += Count(s.files, "compressed file", "compressed files") + ": " +
                std::to_string(s.written) + (dryRun ? " to decompress" : " decompressed");
        some(s.alreadyDone, "already done");
        line += ", " + std::to_string(s.incomplete) + " cut off";
    } else {
        line += Count(s.files, "file", "files") + ": " + std::to_string(s.written) +
                (dryRun ? " to convert" : " converted");
        some(s.alreadyDone, "already done");
        some(s.incomplete, "incomplete");
    }
    line += ", " + std::to_string(failedFiles) + " failed";
    some(s.notProduct, "not this product");
    some(s.passedOver, "passed over");
    some(s.queued, "left to the script");
    some(s.notReached, "not reached");
    if (s.unreadableFolders != 0)
        line += "; " + Count(s.unreadableFolders, "folder", "folders") + " unreadable";
    // With deletion asked for, a 0 is news too: nothing was deleted. The first passes
    // never delete (their originals go with the second pass's picture).
    if (deleteRaw && !command.decompress && !dryRun)
        line += "; " + std::to_string(s.deleted) + " deleted, " + std::to_string(s.kept) + " kept";
    if (s.cancelled) line += "; cancelled";
    if (dryRun) line += " (dry run: nothing written or deleted)";
    return line;
}

// A kept raw file has its complete picture: no failure. A file the product's own pattern
// let in but that is another product's was asked for and not converted.
int ExitStatus(const RunSummary& s) {
    if (s.cancelled) return kExitCancelled;
    if (s.failed != 0 || s.notProduct != 0) return kExitSomeFailed;
    if (s.incomplete != 0) return kExitIncomplete;
    return kExitOk;
}

// Nothing to convert is most often a wrong folder or command: say so where a script's
// log shows it, without failing the run.
void WarnNothingListed(const Command& command, std::ostream& err) {
    err << "halvorin-cli: warning: 0 files: nothing below the paths given is named as "
        << command.id << "'s files are";
    if (!command.choose && !command.masks.empty()) {
        err << " (";
        for (std::size_t i = 0; i < command.masks.size(); ++i)
            err << (i ? ", " : "") << command.masks[i];
        err << ')';
    }
    err << '\n';
}

// Both front ends of a --json run: the stream on stdout, the problems and the progress
// line on stderr.
class BothObservers : public RunObserver {
  public:
    BothObservers(RunObserver& a, RunObserver& b) : a_(a), b_(b) {}
    void searchStarted() override {
        each([](RunObserver& o) { o.searchStarted(); });
    }
    void searchEnded(std::size_t n) override {
        each([&](RunObserver& o) { o.searchEnded(n); });
    }
    void fileStarted(const FileStarted& f) override {
        each([&](RunObserver& o) { o.fileStarted(f); });
    }
    void fileEnded(std::size_t done, std::size_t total) override {
        each([&](RunObserver& o) { o.fileEnded(done, total); });
    }
    void pictureWritten(const fs::path& picture, const Bitmap& bitmap) override {
        each([&](RunObserver& o) { o.pictureWritten(picture, bitmap); });
    }
    void fileProblem(const FileProblem& p) override {
        each([&](RunObserver& o) { o.fileProblem(p); });
    }
    void fileDone(const FileOutcome& d) override {
        each([&](RunObserver& o) { o.fileDone(d); });
    }

  private:
    // One observer's exception must not keep the event from the other.
    template <typename Call> void each(Call&& call) {
        for (RunObserver* o : {&a_, &b_}) {
            try {
                call(*o);
            } catch (...) {
            }
        }
    }
    RunObserver& a_;
    RunObserver& b_;
};

RunSettings SettingsOf(const CliOptions& options, const RunInputs& inputs) {
    RunSettings settings;
    settings.jobs = options.jobs;
    settings.dryRun = options.dryRun;
    settings.startFolder = inputs.start;
    settings.inputsAreFiles = inputs.areFiles;
    settings.outputDir = options.outputDir;
    if (!options.shard.empty())
        settings.shard =
            ResolveShard(options.shard, [](const char* name) { return std::getenv(name); });
    return settings;
}

// The output folder is checked before anything is searched: nested in the input, or not
// writable, every file would fail alike.
void PrepareOutput(const RunSettings& settings) {
    if (settings.outputDir.empty()) return;
    try {
        const OutputTree tree(settings.startFolder, settings.outputDir);
        if (settings.dryRun) return;
        std::error_code ec;
        fs::create_directories(tree.output(), ec);
        if (ec) throw IoError(tree.output(), ec.value(), IoDirection::Write);
    } catch (const IoError& e) {
        throw UsageError(std::string("--output-dir: ") + e.what());
    }
}

int Run(const Command& command, const CliOptions& options, const RunInputs& inputs,
        std::ostream& out, std::ostream& err, CliObserver& observer, RunControl& control) {
    const RunSettings settings = SettingsOf(options, inputs);
    PrepareOutput(settings);
    JsonObserver json(out, command.id);
    BothObservers both(json, observer);
    RunObserver& events = options.json ? static_cast<RunObserver&>(both) : observer;
    const RunSummary summary = ConvertTree(command, inputs.paths, settings, control, events);
    observer.finish();
    // A shard of a small tree may well hold nothing: no reason to suspect the folder.
    if (summary.files == 0 && !summary.cancelled && settings.shard.count <= 1)
        WarnNothingListed(command, err);
    const int status = ExitStatus(summary);
    if (options.json)
        json.ended(summary, options.dryRun, status);
    else if (!options.quiet)
        out << SummaryLine(command, summary, options.run.deleteRaw, options.dryRun) << '\n';
    return status;
}

} // namespace

int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
           RunControl& control) {
    switch (options.action) {
    case Action::List:
        return ListCommands(out);
    case Action::Help:
        out << UsageText();
        return kExitOk;
    case Action::Version:
        out << "halvorin-cli " << HALVORIN_VERSION << '\n';
        return kExitOk;
    case Action::Convert:
        break;
    }
    const Command* command = FindCommand(options.command);
    if (!command) {
        err << "halvorin-cli: unknown command \"" << options.command << "\" (see --list)\n";
        return kExitUsage;
    }
    control.setOptions(options.run);
    // With --json, stdout carries the stream alone.
    CliObserver observer(out, err, showProgress && !options.quiet,
                         (options.verbose || options.dryRun) && !options.json);
    try {
        const RunInputs inputs = GatherInputs(options, std::cin);
        return Run(*command, options, inputs, out, err, observer, control);
    } catch (const UsageError& e) {
        err << "halvorin-cli: " << e.what() << '\n';
        return kExitUsage;
    }
}

} // namespace halvorin::cli

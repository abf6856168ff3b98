#include "cli_run.h"

#include "cli_observer.h"
#include "command.h"

#include <ostream>
#include <unistd.h>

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

int Run(const Command& command, const CliOptions& options, std::ostream& out, std::ostream& err,
        CliObserver& observer, RunControl& control) {
    RunSettings settings;
    settings.jobs = options.jobs;
    settings.dryRun = options.dryRun;
    const RunSummary summary = ConvertTree(command, options.inputs, settings, control, observer);
    observer.finish();
    if (summary.files == 0 && !summary.cancelled) WarnNothingListed(command, err);
    if (!options.quiet)
        out << SummaryLine(command, summary, options.run.deleteRaw, options.dryRun) << '\n';
    return ExitStatus(summary);
}

// Each path must be a folder that can be searched or a file that can be read.
bool Readable(const fs::path& path) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) return ::access(path.c_str(), R_OK | X_OK) == 0;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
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
    for (const fs::path& input : options.inputs) {
        if (Readable(input)) continue;
        err << "halvorin-cli: " << input.string() << ": not a readable folder or file\n";
        return kExitUsage;
    }
    control.setOptions(options.run);
    CliObserver observer(out, err, showProgress && !options.quiet,
                         options.verbose || options.dryRun);
    return Run(*command, options, out, err, observer, control);
}

} // namespace halvorin::cli

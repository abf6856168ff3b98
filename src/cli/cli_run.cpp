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

// "1 picture", "2 pictures".
std::string Count(std::size_t n, const std::string& one, const std::string& many) {
    return std::to_string(n) + ' ' + (n == 1 ? one : many);
}

std::string SummaryLine(const Command& command, const RunSummary& s, bool deleteRaw) {
    std::string line = command.id + ": ";
    if (command.decompress) {
        line += Count(s.files, "compressed file", "compressed files") + ", " +
                std::to_string(s.decompressed) + " decompressed, " + std::to_string(s.incomplete) +
                " cut off, ";
    } else {
        line += Count(s.files, "file", "files") + ", " + Count(s.pictures, "picture", "pictures") +
                " written, ";
        // "auto" also decompresses the compressed images it meets.
        if (s.decompressed != 0) line += std::to_string(s.decompressed) + " decompressed, ";
        if (s.incomplete != 0) line += std::to_string(s.incomplete) + " incomplete, ";
    }
    line += std::to_string(s.failed) + " failed";
    // With deletion asked for, a 0 is news too: nothing was deleted. The first passes
    // never delete (their originals go with the second pass's picture).
    if (deleteRaw && !command.decompress)
        line += ", " + std::to_string(s.deleted) + " deleted, " + std::to_string(s.kept) + " kept";
    if (s.notProduct != 0) line += ", " + std::to_string(s.notProduct) + " not this product";
    if (s.cancelled) line += ", cancelled";
    return line;
}

int Run(const Command& command, const CliOptions& options, std::ostream& out, CliObserver& observer,
        RunControl& control) {
    RunSettings settings;
    settings.jobs = options.jobs;
    const RunSummary summary = ConvertTree(command, options.folder, settings, control, observer);
    observer.finish();
    if (!options.quiet) out << SummaryLine(command, summary, options.run.deleteRaw) << '\n';
    // A kept raw file has its complete picture: no failure. A file the product's own
    // pattern let in but that is another product's was asked for and not converted.
    const bool allDone = summary.failed == 0 && summary.incomplete == 0 &&
                         summary.notProduct == 0 && !summary.cancelled;
    return allDone ? kExitOk : kExitSomeFailed;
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
    std::error_code ec;
    if (!fs::is_directory(options.folder, ec) ||
        ::access(options.folder.c_str(), R_OK | X_OK) != 0) {
        err << "halvorin-cli: " << options.folder.string() << ": not a readable folder\n";
        return kExitUsage;
    }
    control.setOptions(options.run);
    CliObserver observer(err, showProgress && !options.quiet);
    return Run(*command, options, out, observer, control);
}

} // namespace halvorin::cli

#include "cli_run.h"

#include "cli_observer.h"
#include "command.h"
#include "decompression_pass.h"

#include <cstdlib>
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

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path() : self.parent_path();
}

// A private folder for the script, so that no other user can plant or swap it.
fs::path PrivateTempFolder() {
    std::string pattern = (fs::temp_directory_path() / "halvorin-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

int RunFirstPass(const CliOptions& options, std::ostream& out, CliObserver& observer,
                 RunControl& control) {
    const fs::path temp = PrivateTempFolder();
    const DecompressionResult result =
        RunDecompressionPass(options.folder, temp, ProgramFolder(), control, observer);
    int status = 0;
    if (!result.script.empty() && !result.cancelled) status = RunScriptAndWait(result.script);
    std::error_code ec;
    fs::remove_all(temp, ec);
    observer.finish();
    if (!options.quiet)
        out << options.command << ": " << result.found << " compressed files, " << result.queued
            << " decompressed" << (result.cancelled ? ", cancelled" : "") << '\n';
    if (result.cancelled || result.failed != 0 || status != 0) return kExitSomeFailed;
    return kExitOk;
}

int RunConversion(const Command& command, const CliOptions& options, std::ostream& out,
                  CliObserver& observer, RunControl& control) {
    RunSettings settings;
    settings.jobs = options.jobs;
    const RunSummary summary = ConvertTree(command, options.folder, settings, control, observer);
    observer.finish();
    if (!options.quiet)
        out << command.id << ": " << summary.files << " files, " << summary.pictures
            << " pictures written, " << summary.failed << " failed"
            << (summary.cancelled ? ", cancelled" : "") << '\n';
    return summary.failed != 0 || summary.cancelled ? kExitSomeFailed : kExitOk;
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
    if (command->kind == CommandKind::DecompressionPass)
        return RunFirstPass(options, out, observer, control);
    return RunConversion(*command, options, out, observer, control);
}

} // namespace halvorin::cli

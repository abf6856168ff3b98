/*
 * Settles what a run works on: the PATHs as given, or the entries of a list file or of stdin.
 * GatherInputs picks the case and checks readability up front, so a bad argument ends in
 * UsageError. The start folder comes from CommonFolder for PATHs, and for a list from the one
 * folder named or the current one.
 */
#include "cli_inputs.h"

#include "cli_file_list.h"
#include "errors.h"

#include <cerrno>
#include <fstream>
#include <unistd.h>

namespace halvorin::cli {
namespace fs = std::filesystem;

namespace {

// Each path must be a folder that can be searched or a file that can be read.
bool Readable(const fs::path& path) {
    std::error_code ec;
    // Listing a folder needs read permission; reaching its entries needs search permission as
    // well.
    if (fs::is_directory(path, ec)) return ::access(path.c_str(), R_OK | X_OK) == 0;
    return fs::is_regular_file(path, ec) && ::access(path.c_str(), R_OK) == 0;
}

void RequireReadable(const fs::path& path) {
    if (!Readable(path)) throw UsageError(path.string() + ": not a readable folder or file");
}

std::vector<fs::path> ListedFiles(const CliOptions& options, const fs::path& start,
                                  std::istream& stdinList) {
    // With no folder named, relative entries stay as written and resolve against the current
    // folder.
    const fs::path relativeTo = options.inputs.empty() ? fs::path() : start;
    if (*options.filesFrom == "-") return ReadFileList(stdinList, options.nulSeparated, relativeTo);
    std::ifstream list(*options.filesFrom, std::ios::binary);
    if (!list)
        throw UsageError(*options.filesFrom + ": cannot read the list: " + SystemReason(errno));
    std::vector<fs::path> files = ReadFileList(list, options.nulSeparated, relativeTo);
    // getline stops alike at the end and on a read error; without this check a list cut short
    // would pass for a whole one.
    if (list.bad()) throw UsageError(*options.filesFrom + ": cannot read the list");
    return files;
}

} // namespace

fs::path CommonFolder(const std::vector<fs::path>& paths) {
    fs::path common;
    bool first = true;
    for (const fs::path& path : paths) {
        std::error_code ec;
        fs::path folder = fs::absolute(path).lexically_normal();
        // /a/b/ ends in an empty component; dropping it lets the path match /a/b.
        if (!folder.has_filename()) folder = folder.parent_path();
        if (!fs::is_directory(folder, ec)) folder = folder.parent_path();
        if (first) {
            common = folder;
            first = false;
            continue;
        }
        fs::path shared;
        // Whole components are compared, not characters: /data/ab and /data/abc share /data.
        for (auto a = common.begin(), b = folder.begin();
             a != common.end() && b != folder.end() && *a == *b; ++a, ++b)
            shared /= *a;
        common = shared;
    }
    return common;
}

RunInputs GatherInputs(const CliOptions& options, std::istream& stdinList) {
    RunInputs run;
    if (!options.filesFrom) {
        for (const fs::path& input : options.inputs) RequireReadable(input);
        run.paths = options.inputs;
        run.start = CommonFolder(options.inputs);
        return run;
    }
    // A listed file that is missing fails in the run, named; the list itself must be read.
    std::error_code ec;
    run.start = options.inputs.empty() ? fs::current_path() : options.inputs.front();
    if (!fs::is_directory(run.start, ec) || !Readable(run.start))
        throw UsageError(run.start.string() + ": not a readable folder");
    run.paths = ListedFiles(options, run.start, stdinList);
    run.areFiles = true;
    return run;
}

} // namespace halvorin::cli

#include "run.h"

#include "decompression_pass.h"
#include "errors.h"
#include "find_files.h"
#include "tree_run.h"

#include <algorithm>
#include <set>
#include <thread>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

unsigned DefaultJobs() {
    return std::max(1u, std::thread::hardware_concurrency());
}

void SearchFolder(const Command& command, const fs::path& start, SearchHooks& hooks,
                  std::vector<fs::path>& files) {
    if (!command.choose) return FindFiles(start, command.masks, files, hooks);
    // Every file once, in tree order, however many products' masks its name matches.
    std::vector<fs::path> all;
    FindFiles(start, {std::string("*")}, all, hooks);
    std::erase_if(all, [&](const fs::path& file) {
        const std::string name = file.filename().string();
        return std::none_of(command.masks.begin(), command.masks.end(),
                            [&](const std::string& mask) { return MatchesMask(name, mask); }) ||
               (command.extensionFilter && !command.extensionFilter(file));
    });
    files.insert(files.end(), all.begin(), all.end());
}

// A file named twice (itself, and inside a folder also named) is listed once, where it
// first appears: two workers must never convert, or delete, the same file at once.
void DropRepeats(std::vector<fs::path>& files) {
    std::set<fs::path> seen;
    std::erase_if(files, [&](const fs::path& file) {
        std::error_code ec;
        const fs::path key = fs::weakly_canonical(file, ec);
        return !seen.insert(ec ? file.lexically_normal() : key).second;
    });
}

// A folder gives the files of its tree that the command's masks let in; a file named
// itself is listed as it is, so that the run can say what became of it.
std::vector<fs::path> Search(const Command& command, const std::vector<fs::path>& inputs,
                             const RunSettings& settings, RunControl& control,
                             RunObserver& observer, RunSummary& summary) {
    std::vector<fs::path> files;
    // A list of files is taken as it is: no folder in it is searched. Its share is
    // taken first, so that only that share's paths are resolved. Sorted, a folder's
    // files follow one another, as a search lists them: the run keeps only the folder
    // listings it used last.
    if (settings.inputsAreFiles) {
        files = inputs;
        KeepShard(files, settings.startFolder, settings.shard);
        std::sort(files.begin(), files.end());
        DropRepeats(files);
        return files;
    }
    SearchHooks hooks;
    hooks.stop = [&] { return control.cancelled(); };
    if (settings.shard.count > 1)
        hooks.keep = [&](const fs::path& file) {
            return InShard(file, settings.startFolder, settings.shard);
        };
    hooks.unreadable = [&](const fs::path& folder, int error) {
        ++summary.failed;
        ++summary.unreadableFolders;
        Notify([&] {
            observer.fileProblem(
                {folder, Problem::FolderUnreadable, error, SystemReason(error), {}});
        });
    };
    for (const fs::path& input : inputs) {
        std::error_code ec;
        if (!input.empty() && !fs::is_directory(input, ec) && fs::exists(input, ec))
            files.push_back(input);
        else
            SearchFolder(command, input, hooks, files);
    }
    if (inputs.size() > 1) DropRepeats(files);
    // A file named itself is not searched for: the search's hook did not see it.
    KeepShard(files, settings.startFolder, settings.shard);
    return files;
}

} // namespace

RunSummary ConvertTree(const Command& command, const fs::path& start, const RunSettings& settings,
                       RunControl& control, RunObserver& observer) {
    return ConvertTree(command, std::vector<fs::path>{start}, settings, control, observer);
}

RunSummary ConvertTree(const Command& command, const std::vector<fs::path>& inputs,
                       const RunSettings& settings, RunControl& control, RunObserver& observer) {
    RunSummary summary;
    if (command.deletesRunScript && !settings.settingsRunScript.empty() && !settings.dryRun) {
        std::error_code ec;
        fs::remove(settings.settingsRunScript, ec);
    }
    Notify([&] { observer.searchStarted(); });
    std::vector<fs::path> files = Search(command, inputs, settings, control, observer, summary);
    Notify([&] { observer.searchEnded(files.size()); });

    const bool defer = command.decompress && !settings.scriptFolder.empty() && !settings.dryRun;
    if (!control.cancelled()) {
        RunSettings run = settings;
        if (!defer) run.scriptFolder.clear();
        TreeRun tree(command, std::move(files), run, control, observer);
        const unsigned jobs = settings.jobs != 0 ? settings.jobs : DefaultJobs();
        tree.run(jobs);
        tree.addTo(summary);
        summary.cancelled = control.cancelled();
        if (defer && !summary.cancelled) {
            const std::vector<fs::path> queued = tree.queued();
            summary.queued = queued.size();
            summary.script = WriteDecompressionScript(settings.scriptFolder, settings.programFolder,
                                                      summary.files, queued);
        }
    } else {
        summary.files = files.size();
        summary.notReached = files.size();
        summary.cancelled = true;
    }
    Notify([&] { observer.runEnded(summary); });
    return summary;
}

} // namespace halvorin

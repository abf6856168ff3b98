#pragma once

#include "run.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace halvorin::python {

struct ConvertRequest {
    std::vector<std::filesystem::path> inputs;
    std::string command = "auto";
    RunOptions options;
    unsigned jobs = 0;
    bool dryRun = false;
};

struct ConvertProblem {
    std::filesystem::path path;
    std::string detail;
    std::string product;
};

struct ConvertResult {
    RunSummary summary;
    std::vector<ConvertProblem> problems;
};

// The CLI's run over request.inputs: the same command table, settings and deletion gate.
// interrupted is asked now and then while the run works, from the calling thread; when it
// answers true the run is cancelled (the files in hand finish) and its counts returned
// with summary.cancelled. Throws std::invalid_argument for an unknown command and IoError
// for an input that is not there.
ConvertResult ConvertFolders(const ConvertRequest& request,
                             const std::function<bool()>& interrupted);

} // namespace halvorin::python

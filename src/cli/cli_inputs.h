#pragma once

#include "cli_options.h"

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace halvorin::cli {

// What a run converts: the PATHs to search, or the files of --files-from, and the start
// folder that output names and shards are taken relative to.
struct RunInputs {
    std::vector<std::filesystem::path> paths;
    std::filesystem::path start;
    bool areFiles = false; // paths are the listed files: nothing is searched
};

// The deepest folder holding every path (a folder holds itself, a file is held by its
// own folder), taken absolute.
std::filesystem::path CommonFolder(const std::vector<std::filesystem::path>& paths);

// Throws UsageError for a PATH that is no readable folder or file, and for a list that
// cannot be read. stdinList: where "--files-from -" reads.
RunInputs GatherInputs(const CliOptions& options, std::istream& stdinList);

} // namespace halvorin::cli

#pragma once

#include "run.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorin::cli {

enum class Action { Convert, List, Help, Version };

struct CliOptions {
    Action action = Action::Convert;
    std::string command;
    std::vector<std::filesystem::path> inputs; // folders and files, in the order given
    RunOptions run;
    unsigned jobs = 0; // 0: one per core
    bool quiet = false;
    bool verbose = false; // each file and what became of it, on stdout
    bool dryRun = false;  // list what would be converted; write and delete nothing
    // Archive runs: pictures and side files below outputDir instead of beside the inputs;
    // the files listed in filesFrom ("-": stdin) instead of a search, NUL-separated with
    // -0; this process's share (--shard as given, resolved against the environment);
    // the events as JSON lines on stdout.
    std::filesystem::path outputDir;
    std::optional<std::string> filesFrom;
    bool nulSeparated = false;
    std::string shard;
    bool json = false;
};

// argv (without the program name) to options; throws UsageError on bad arguments.
CliOptions ParseArguments(const std::vector<std::string>& args);

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string UsageText();

} // namespace halvorin::cli

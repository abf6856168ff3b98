#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RunControl;
class RunObserver;

struct DecompressionResult {
    std::size_t found = 0;  // compressed files listed
    std::size_t queued = 0; // files the script decompresses
    std::filesystem::path script; // empty when nothing was queued
    bool cancelled = false;
};

// First pass over compressed Voyager and Viking Orbiter images: writes each file's label
// as text beside it and a POSIX sh script "run.sh" in tempFolder that runs pcdcomp
// (found in programFolder) over every file not yet decompressed. Does not run the script.
DecompressionResult RunDecompressionPass(const std::filesystem::path& start,
                                         const std::filesystem::path& tempFolder,
                                         const std::filesystem::path& programFolder,
                                         RunControl& control, RunObserver& observer);

// Starts the script detached, in a terminal window where the desktop has one; never waits.
void StartScriptDetached(const std::filesystem::path& script);

// Runs the script and waits for it; returns its exit status.
int RunScriptAndWait(const std::filesystem::path& script);

} // namespace halvorin

#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RunControl;
class RunObserver;

struct DecompressionResult {
    std::size_t found = 0;        // compressed files listed
    std::size_t queued = 0;       // files the script decompresses
    std::size_t failed = 0;       // files whose label could not be read or written (reported)
    std::filesystem::path script; // the script written; empty when cancelled
    bool cancelled = false;
};

// The script's name in the temporary folder.
inline constexpr const char* kRunScriptName = "run.sh";

// First pass over compressed Voyager and Viking Orbiter images: writes each file's label
// as text beside it and a POSIX sh script "run.sh" in tempFolder that runs pcdcomp
// (found in programFolder) over every file not yet decompressed. The script is written
// even when it has nothing to do (then it is empty or holds only its header), but not
// when the pass is cancelled. Does not run the script. A file that cannot be read or
// whose label cannot be written is reported to the observer and left out; an unwritable
// script throws IoError.
DecompressionResult RunDecompressionPass(const std::filesystem::path& start,
                                         const std::filesystem::path& tempFolder,
                                         const std::filesystem::path& programFolder,
                                         RunControl& control, RunObserver& observer);

// Starts the script detached, in a terminal window where the desktop has one; never waits.
// Throws IoError when not even a plain sh could be started.
void StartScriptDetached(const std::filesystem::path& script);

// Runs the script with /bin/sh and waits for it; returns its exit status (128 + the
// signal number when a signal ended it). Throws IoError when sh cannot be started.
int RunScriptAndWait(const std::filesystem::path& script);

} // namespace halvorin

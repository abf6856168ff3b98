#pragma once

#include "cli_options.h"

#include <iosfwd>

namespace halvorin::cli {

// Exit statuses of halvorin-cli; where several apply, the first of cancelled, failed,
// incomplete. Scripts tell "check these pictures" (3) from "these files gave none" (1).
inline constexpr int kExitOk = 0;         // every file converted, already done or passed over
inline constexpr int kExitSomeFailed = 1; // some files gave no picture (failed, not the product)
inline constexpr int kExitUsage = 2;      // bad arguments, or a path that cannot be read
inline constexpr int kExitIncomplete = 3; // no failure, but some pictures are incomplete
inline constexpr int kExitCancelled = 4;  // stopped before every file was handled

// Runs what the options ask for. The progress line goes to err only when showProgress.
int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
           RunControl& control);

} // namespace halvorin::cli

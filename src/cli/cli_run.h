#pragma once

#include "cli_options.h"

#include <iosfwd>

namespace halvorin::cli {

// Exit statuses of halvorin-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs what the options ask for. The progress line goes to err only when showProgress.
int RunCli(const CliOptions& options, std::ostream& out, std::ostream& err, bool showProgress,
           RunControl& control);

} // namespace halvorin::cli

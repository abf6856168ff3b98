#pragma once

#include <ostream>
#include <span>
#include <string_view>

namespace halvorin::pcdcomp {

inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// The whole command: arguments (without the program name) in, exit status out. Results go to
// out, warnings and errors to err, each naming the file.
int Run(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

} // namespace halvorin::pcdcomp

#pragma once

#include <cstddef>
#include <string>

namespace halvorin::cli {

// The terminal's progress text after done of total files in seconds: the count, the
// rate and the time left at that rate ("[120/4000] 35.2 files/s, 1:50 left"). The rate
// is left out until there is one to measure.
std::string ProgressText(std::size_t done, std::size_t total, double seconds);

} // namespace halvorin::cli

#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace halvorin {

// Our temporary files are named ".halvorin.MACHINE.PID.RANDOM": MACHINE 16 lower-case hex
// digits standing for this boot of this machine and its process table, PID the writing
// process, RANDOM 8 lower-case hex digits. Runs before that wrote ".halvorin.PID.RANDOM".
// Short and independent of the final name, so any name legal in the folder can be written.

// The name this machine gives a temporary file of process pid.
std::string TemporaryName(long pid, std::uint32_t random);

// Whether name is exactly one of our temporary names, in either form.
bool IsTemporaryName(std::string_view name);

// A temporary file lives for the seconds it takes to write and rename one picture or label;
// one this old is litter whoever made it.
inline constexpr std::chrono::hours kTemporaryLitterAge{24};

// Removes path if it is a temporary file a killed run left; true when removed. We remove
// only what we can prove is ours and dead: a regular file of the current user whose name
// is exactly one of our temporary names, and either made on this machine by a process that
// no longer runs, or older than kTemporaryLitterAge. A name made on another machine sharing
// the folder (NFS), or in the old form without a machine, says nothing our process table
// can judge, so it waits for the age. Errors are ignored: they only leave litter.
bool RemoveIfStaleTemporary(const std::filesystem::path& path);

} // namespace halvorin

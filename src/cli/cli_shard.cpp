/*
 * Turns the --shard text into an index and a count, with the index below the count. The text gives
 * the index itself or leaves it to the job scheduler's variables, read through the caller's
 * lookup. A count of 0 means unknown until the text or the scheduler supplies one; the final
 * checks let no such shard out.
 */
#include "cli_shard.h"

#include "cli_options.h"

#include <charconv>

namespace halvorin::cli {
namespace {

// The whole text must be digits: a sign, a blank, trailing characters or a value too large for
// unsigned throws.
unsigned Number(const std::string& text, const std::string& what) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        throw UsageError("--shard: " + what + " is not a whole number: \"" + text + "\"");
    return value;
}

// A variable set to an empty string counts as unset.
const char* Variable(const Environment& environment, const char* name) {
    const char* value = environment(name);
    return value && *value ? value : nullptr;
}

// K (and N, where the scheduler says) from the environment.
Shard FromScheduler(const Environment& environment) {
    if (const char* id = Variable(environment, "SLURM_ARRAY_TASK_ID")) {
        const char* min = Variable(environment, "SLURM_ARRAY_TASK_MIN");
        const char* count = Variable(environment, "SLURM_ARRAY_TASK_COUNT");
        const unsigned first = min ? Number(min, "SLURM_ARRAY_TASK_MIN") : 0;
        const unsigned task = Number(id, "SLURM_ARRAY_TASK_ID");
        if (task < first) throw UsageError("--shard auto: SLURM_ARRAY_TASK_ID below its minimum");
        // Array 5-8, task 7: index 7 - 5 = 2, count 4. The check above keeps the subtraction from
        // wrapping.
        return {task - first, count ? Number(count, "SLURM_ARRAY_TASK_COUNT") : 0};
    }
    if (const char* index = Variable(environment, "JOB_COMPLETION_INDEX"))
        return {Number(index, "JOB_COMPLETION_INDEX"), 0};
    throw UsageError("--shard auto: neither SLURM_ARRAY_TASK_ID nor JOB_COMPLETION_INDEX is set");
}

} // namespace

Shard ResolveShard(const std::string& text, const Environment& environment) {
    const std::size_t slash = text.find('/');
    // Without a slash this is the whole text, since substr clamps npos.
    const std::string first = text.substr(0, slash);
    Shard shard{0, 0}; // a count of 0: not known yet
    if (first == "auto")
        shard = FromScheduler(environment);
    else if (slash == std::string::npos)
        throw UsageError("--shard takes K/N, auto or auto/N, not \"" + text + "\"");
    else
        shard.index = Number(first, "K");
    if (slash != std::string::npos) {
        const unsigned given = Number(text.substr(slash + 1), "N");
        // A count from the scheduler and another on the command line: one of them is wrong.
        if (shard.count != 0 && shard.count != given)
            throw UsageError("--shard " + text + ": the job array has " +
                             std::to_string(shard.count) + " tasks");
        shard.count = given;
    }
    if (shard.count == 0)
        throw UsageError("--shard auto: the number of shards is not known; give auto/N");
    // Gaps in an array show up here: tasks 1,3,5 count 3, but task 5 gets index 4.
    if (shard.index >= shard.count)
        throw UsageError("--shard: shard " + std::to_string(shard.index) + " of " +
                         std::to_string(shard.count) +
                         " does not exist (counted from 0; a Slurm array must have no gaps)");
    return shard;
}

} // namespace halvorin::cli

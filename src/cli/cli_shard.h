#pragma once

#include "shard.h"

#include <functional>
#include <string>

namespace halvorin::cli {

// The environment as the shard reads it: a variable's value, or null when unset.
using Environment = std::function<const char*(const char* name)>;

// --shard's value: "K/N" (K counted from 0, below N), or "auto" and "auto/N" with K taken
// from the scheduler: a Slurm job array (SLURM_ARRAY_TASK_ID less SLURM_ARRAY_TASK_MIN,
// N from SLURM_ARRAY_TASK_COUNT) or a Kubernetes Indexed Job (JOB_COMPLETION_INDEX; N
// must be given, the job does not say). Throws UsageError naming what is wrong.
Shard ResolveShard(const std::string& text, const Environment& environment);

} // namespace halvorin::cli

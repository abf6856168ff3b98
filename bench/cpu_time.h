#pragma once

#include <sys/resource.h>

// CPU time (user + sys) of the whole process, in seconds: unlike the wall clock it holds
// still while other work shares the cores.
inline double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

#pragma once

// Running an installed-style program or a shell line from a test, and quoting for it.
#include <cstdio>
#include <string>
#include <string_view>
#include <sys/wait.h>

namespace halvorin::test {

struct ShellResult {
    std::string out; // standard output only, unless the line redirects more into it
    int status = -1; // the exit status, or -1 when the line did not exit normally
};

inline ShellResult RunShell(const std::string& line) {
    ShellResult result;
    FILE* pipe = ::popen(line.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, got);
    const int status = ::pclose(pipe);
    if (status != -1 && WIFEXITED(status)) result.status = WEXITSTATUS(status);
    return result;
}

inline std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace halvorin::test

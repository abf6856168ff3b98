/*
 * Starts an interactive bash on a pseudo-terminal, types a line and a Tab into it, and returns
 * what the completion function answered. The answer travels through files in a temporary folder,
 * not through the terminal's output, which is read and thrown away. "ready" appears once the shell
 * is set up, and only then is the line typed; "done" appears after "offered" has been written in
 * full.
 */
#include "interactive_bash.h"

#include "shell_run.h"
#include "temp_dir.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace halvorin::test {
namespace fs = std::filesystem;

namespace {

constexpr const char* kBashCompletion = "/usr/share/bash-completion/bash_completion";

// A write may take only part of the text, so the rest is sent again. An error ends it silently;
// the caller notices when the awaited file does not appear.
void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Reads what the terminal shows, so that bash never blocks on a full pty, until the file
// appears or the time is up.
bool DrainUntil(int fd, const fs::path& file, std::chrono::seconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    char buffer[4096];
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(file)) return true;
        // Waits at most 50 ms for output, so the file is looked for again even when the terminal
        // is quiet. A read that yields nothing means the shell's side is closed, and the file's
        // presence then decides.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0 && ::read(fd, buffer, sizeof buffer) <= 0)
            return fs::exists(file);
    }
    return false;
}

std::vector<std::string> LinesOf(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    std::string line;
    // With an empty COMPREPLY, printf still writes one blank line; dropping it turns "no offers"
    // into an empty list.
    while (std::getline(in, line))
        if (!line.empty()) lines.push_back(line);
    return lines;
}

} // namespace

bool HaveBashCompletion() {
    return fs::exists(kBashCompletion);
}

std::vector<std::string> CompleteTypedLine(const BashSession& session, const std::string& line) {
    TempDir out; // outside the folder, so that its files are never offered
    const fs::path offered = out / "offered";
    const fs::path done = out / "done";
    int master = -1;
    const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (child < 0) {
        ADD_FAILURE() << "forkpty failed";
        return {};
    }
    // The child leaves through _exit, so it neither runs the test program's exit handlers nor
    // flushes its copied output buffers.
    if (child == 0) {
        if (::chdir(session.folder.c_str()) != 0) ::_exit(126);
        ::setenv("PATH", session.path.c_str(), 1);
        ::setenv("HOME", out.path().c_str(), 1);
        ::setenv("TERM", "dumb", 1);
        ::setenv("INPUTRC", "/dev/null", 1);
        ::execl("/bin/bash", "bash", "--norc", "--noprofile", "-i", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // The program's own function, wrapped to hand its answer to the test.
    const std::string setup =
        "source " + Quoted(kBashCompletion) + "; source " + Quoted(session.completion.string()) +
        "; _halvorin_cli_recorded() { _halvorin_cli \"$@\"; printf '%s\\n' \"${COMPREPLY[@]}\" > " +
        Quoted(offered.string()) + "; : > " + Quoted(done.string()) +
        "; }; complete -F _halvorin_cli_recorded halvorin-cli; " +
        "bind 'set completion-query-items 10000'; bind 'set page-completions off'; : > " +
        Quoted((out / "ready").string()) + "\n";
    // The setup is one line of commands run in order, so "ready" is created after the wrapper is
    // registered. The high query limit keeps readline from asking before it shows a long list.
    WriteAll(master, setup);
    const bool ready = DrainUntil(master, out / "ready", std::chrono::seconds(20));
    EXPECT_TRUE(ready) << "bash did not start";
    if (ready) {
        WriteAll(master, line + "\t");
        EXPECT_TRUE(DrainUntil(master, done, std::chrono::seconds(20)))
            << "no completion for: " << line;
    }
    // Ctrl+U drops the typed line; then the shell ends.
    WriteAll(master, "\x15"
                     "exit\n");
    DrainUntil(master, out / "never", std::chrono::seconds(0));
    int status = 0;
    // Gives the shell about two seconds, 100 times 20 ms, to end by itself.
    for (int i = 0; i < 100 && ::waitpid(child, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Zero means it is still running. If the loop has already collected it, waitpid returns -1 and
    // no signal goes to a process number that may be in use again.
    if (::waitpid(child, &status, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
    }
    ::close(master);
    // If no answer was written, the file cannot be opened and the list is empty.
    return LinesOf(offered);
}

} // namespace halvorin::test

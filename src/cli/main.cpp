#include "cli_run.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace halvorin;

namespace {

// Ctrl+C lets the files in hand finish, as the window's cancel does; a second one stops
// at once (a picture being written is then left as a temporary file, which the next run
// over that folder removes).
void CancelOnSignals(RunControl& control) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set, &control] {
        int signal = 0;
        sigwait(&set, &signal);
        control.cancel();
        constexpr char kNote[] =
            "\nhalvorin-cli: stopping after the files in hand (again to stop at once)\n";
        [[maybe_unused]] const auto n = ::write(STDERR_FILENO, kNote, sizeof kNote - 1);
        sigwait(&set, &signal);
        std::_Exit(128 + signal);
    }).detach();
}

} // namespace

int main(int argc, char** argv) {
    cli::CliOptions options;
    try {
        options = cli::ParseArguments(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const cli::UsageError& e) {
        std::cerr << "halvorin-cli: " << e.what() << "\n\n" << cli::UsageText();
        return cli::kExitUsage;
    }
    static RunControl control;
    CancelOnSignals(control);
    try {
        return cli::RunCli(options, std::cout, std::cerr, ::isatty(STDERR_FILENO) != 0, control);
    } catch (const std::exception& e) {
        std::cerr << "halvorin-cli: " << e.what() << '\n';
        return cli::kExitUsage;
    }
}

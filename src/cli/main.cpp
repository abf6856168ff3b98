#include "cli_run.h"

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using namespace halvorin;

namespace {

// Ctrl+C lets the files in hand finish, as the window's cancel does.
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

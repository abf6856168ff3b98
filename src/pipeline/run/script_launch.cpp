// Starting the decompression pass's script. No shell command string is ever built: the
// script's path travels as one argv entry.
#include "script_launch.h"

#include "decompression_pass.h"
#include "errors.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace halvorin {
namespace {

// What execvp would run for name, looked up before forking (no allocation after it).
std::optional<std::string> FindOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest(path);
    for (;;) {
        const auto colon = rest.find(':');
        std::string folder(rest.substr(0, colon));
        if (folder.empty()) folder = ".";
        std::string candidate = folder + "/" + std::string(name);
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

// Several terminals take what follows -e as one command string and split it at blanks;
// only a path without blanks or shell characters reaches them intact.
bool IsPlainPath(std::string_view path) {
    for (const char c : path) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '.' || c == '_' || c == '-' ||
                           c == '+';
        if (!plain) return false;
    }
    return !path.empty();
}

// Only async-signal-safe calls from here to execve: the program may have other threads.
[[noreturn]] void ExecDetached(char* const* argv, char** env, int reportFd) {
    ::setsid();
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGPIPE, SIG_DFL);
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull >= 0) {
        ::dup2(devNull, STDIN_FILENO);
        if (devNull != STDIN_FILENO) ::close(devNull);
    }
    // Descriptors of ours that lack close-on-exec must not live on in the script.
    ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    ::execve(argv[0], argv, env);
    const int error = errno;
    [[maybe_unused]] const auto put = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

// Starts args[0] (a full path) in a session of its own whose parent is init: we never
// wait for it and no zombie of it stays with us. Returns 0, or the errno of the failure.
int SpawnDetached(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    char** env = environ;

    // The grandchild writes its exec error here; a successful exec closes the pipe.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return errno;
    const pid_t child = ::fork();
    if (child < 0) {
        const int error = errno;
        ::close(report[0]);
        ::close(report[1]);
        return error;
    }
    if (child == 0) {
        ::close(report[0]);
        const pid_t grandchild = ::fork();
        if (grandchild == 0) ExecDetached(argv.data(), env, report[1]);
        if (grandchild < 0) {
            const int error = errno;
            [[maybe_unused]] const auto put = ::write(report[1], &error, sizeof error);
        }
        ::_exit(0);
    }
    ::close(report[1]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    ssize_t got = 0;
    while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    return got == static_cast<ssize_t>(sizeof error) ? error : 0;
}

// XDG_RUNTIME_DIR is only trusted as its definition promises: an absolute path to a real
// folder (not a link) of this user that nobody else may enter.
std::optional<std::filesystem::path> UsableRuntimeFolder() {
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    if (value == nullptr || value[0] != '/') return std::nullopt;
    struct stat st {};
    if (::lstat(value, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return std::nullopt;
    return std::filesystem::path(value);
}

} // namespace

std::filesystem::path MakePrivateFolder(const std::filesystem::path& fallbackParent) {
    const std::filesystem::path parent =
        UsableRuntimeFolder().value_or(std::filesystem::absolute(fallbackParent));
    // mkdtemp creates the folder with mode 0700 and fails rather than reuse or follow
    // anything already there under the name it drew.
    std::string name = (parent / "halvorin-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) throw IoError(parent, errno);
    return name;
}

std::optional<ScriptStatus> ReadScriptStatus(const std::filesystem::path& statusFile) {
    std::ifstream in(statusFile);
    ScriptStatus status;
    long long failed = -1;
    long long files = -1;
    if (!(in >> failed >> files >> status.exitCode) || failed < 0 || files < 0) return std::nullopt;
    status.failed = static_cast<std::size_t>(failed);
    status.files = static_cast<std::size_t>(files);
    return status;
}

void StartScriptDetached(const std::filesystem::path& script) {
    const std::string path = std::filesystem::absolute(script).string();
    if (HasDisplay() && IsPlainPath(path)) {
        if (const auto terminal = FindOnPath("x-terminal-emulator"))
            if (SpawnDetached({*terminal, "-e", path}) == 0) return;
    }
    if (const int error = SpawnDetached({"/bin/sh", path}); error != 0)
        throw IoError(script, error);
}

int RunScriptAndWait(const std::filesystem::path& script) {
    std::string sh = "/bin/sh";
    std::string path = script.string();
    char* argv[] = {sh.data(), path.data(), nullptr};
    // pcdcomp's per-file lines go to stderr, keeping stdout for the caller's summary.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw IoError(script, error);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw IoError(script, errno);
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 1;
}

} // namespace halvorin

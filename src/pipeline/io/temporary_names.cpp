#include "temporary_names.h"

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace halvorin {
namespace {

constexpr std::string_view kPrefix = ".halvorin.";

// The start of a small system file (boot id, link target); empty when it cannot be read.
std::string ReadSmall(const char* path) {
    char text[128];
    std::string result;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return result;
    const ssize_t got = ::read(fd, text, sizeof text);
    if (got > 0) result.assign(text, static_cast<std::size_t>(got));
    ::close(fd);
    return result;
}

std::string LinkTarget(const char* path) {
    char text[128];
    const ssize_t got = ::readlink(path, text, sizeof text);
    return got > 0 ? std::string(text, static_cast<std::size_t>(got)) : std::string();
}

// What makes a process id mean one process: the boot of the machine (two machines, or two
// boots, share numbers) and the process-id namespace (two containers of one boot do too).
// The host name stands in where /proc tells neither.
std::string MachineIdentity() {
    char host[HOST_NAME_MAX + 1] = {};
    ::gethostname(host, sizeof host - 1);
    return ReadSmall("/proc/sys/kernel/random/boot_id") + '\n' + LinkTarget("/proc/self/ns/pid") +
           '\n' + host;
}

// FNV-1a, 64 bits: only needs to tell machines apart, not to resist anyone.
std::uint64_t Fingerprint(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

const std::string& MachineTag() {
    static const std::string tag = [] {
        char text[17];
        std::snprintf(text, sizeof text, "%016" PRIx64, Fingerprint(MachineIdentity()));
        return std::string(text);
    }();
    return tag;
}

bool LowerHex(std::string_view field, std::size_t digits) {
    if (field.size() != digits) return false;
    for (const char c : field)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// A process id as %ld writes one: no sign, no leading zero.
std::optional<long> ProcessId(std::string_view field) {
    if (field.empty() || field.size() > 9 || field[0] == '0') return std::nullopt;
    long pid = 0;
    for (const char c : field) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

struct TemporaryParts {
    std::string_view machine; // empty in the old form
    long pid = 0;
};

std::optional<TemporaryParts> ParseTemporary(std::string_view name) {
    if (!name.starts_with(kPrefix)) return std::nullopt;
    name.remove_prefix(kPrefix.size());
    const auto last = name.rfind('.');
    if (last == std::string_view::npos || !LowerHex(name.substr(last + 1), 8)) return std::nullopt;
    name = name.substr(0, last);
    TemporaryParts parts;
    if (const auto dot = name.find('.'); dot != std::string_view::npos) {
        parts.machine = name.substr(0, dot);
        if (!LowerHex(parts.machine, 16)) return std::nullopt;
        name.remove_prefix(dot + 1);
    }
    const auto pid = ProcessId(name);
    if (!pid) return std::nullopt;
    parts.pid = *pid;
    return parts;
}

bool OlderThanLitterAge(const struct stat& st) {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A time ahead of the clock (another machine's) counts as young.
    return now.tv_sec - st.st_mtim.tv_sec >=
           std::chrono::duration_cast<std::chrono::seconds>(kTemporaryLitterAge).count();
}

bool DeadHere(const TemporaryParts& parts) {
    if (parts.machine != MachineTag() || parts.pid == ::getpid()) return false;
    return ::kill(static_cast<pid_t>(parts.pid), 0) != 0 && errno == ESRCH;
}

} // namespace

std::string TemporaryName(long pid, std::uint32_t random) {
    char name[64];
    std::snprintf(name, sizeof name, "%s.%ld.%08" PRIx32, MachineTag().c_str(), pid, random);
    return std::string(kPrefix) + name;
}

bool IsTemporaryName(std::string_view name) {
    return ParseTemporary(name).has_value();
}

bool RemoveIfStaleTemporary(const std::filesystem::path& path) {
    const std::string name = path.filename().string(); // the parts point into it
    const auto parts = ParseTemporary(name);
    if (!parts) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return false;
    if (!DeadHere(*parts) && !OlderThanLitterAge(st)) return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace halvorin

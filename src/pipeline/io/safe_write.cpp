#include "safe_write.h"

#include "errors.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;

FileHandle::~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
}

FileHandle& FileHandle::operator=(FileHandle&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int FileHandle::release() noexcept {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

FileHandle OpenReadOnly(const fs::path& path, std::uintmax_t& size) {
    FileIdentity identity;
    FileHandle file = OpenReadOnly(path, identity);
    size = identity.size;
    return file;
}

FileHandle OpenReadOnly(const fs::path& path, FileIdentity& identity) {
    // Non-blocking, so that a FIFO carrying a raw file's name cannot stall the run.
    FileHandle file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0) throw IoError(path, errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) throw IoError(path, errno);
    if (S_ISDIR(st.st_mode)) throw IoError(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw IoError(path, "not a regular file");
    identity = IdentityOf(st);
    return file;
}

namespace {

constexpr IoDirection kWrite = IoDirection::Write;

void WriteAll(int fd, const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw IoError(path, errno, kWrite);
        }
        done += static_cast<std::size_t>(put);
    }
}

// Writes, flushes and closes; on any failure the descriptor is closed and the error thrown.
// Errors name the final path: the temporary name means nothing to the user.
void FinishFile(FileHandle file, const fs::path& path, std::span<const std::uint8_t> bytes,
                Flush flush) {
    WriteAll(file.get(), path, bytes);
    if (flush == Flush::Yes && ::fsync(file.get()) != 0) throw IoError(path, errno, kWrite);
    if (::close(file.release()) != 0) throw IoError(path, errno, kWrite);
}

// The permissions a plainly created file gets.
mode_t CreationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// ".halvorin.PID.RANDOM": short and independent of the final name, so that any name
// legal in the folder can be written; the process id tells a later run whether the
// file is litter.
constexpr std::string_view kTemporaryPrefix = ".halvorin.";

struct Temporary {
    fs::path path;
    FileHandle file;
};

Temporary CreateTemporary(const fs::path& finalPath) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    const fs::path folder = finalPath.has_parent_path() ? finalPath.parent_path() : ".";
    for (int attempt = 0;; ++attempt) {
        char name[64];
        std::snprintf(name, sizeof name, "%.*s%ld.%08" PRIx32,
                      static_cast<int>(kTemporaryPrefix.size()), kTemporaryPrefix.data(),
                      static_cast<long>(::getpid()), static_cast<std::uint32_t>(random()));
        fs::path temp = folder / name;
        FileHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               CreationMode()));
        if (file.get() >= 0) return {std::move(temp), std::move(file)};
        if (errno == EEXIST && attempt < 8) continue;
        throw IoError(finalPath, errno, kWrite);
    }
}

// Moves temp to path unless path exists. False when it exists.
bool MoveNoReplace(const fs::path& temp, const fs::path& path) {
    if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) throw IoError(path, errno, kWrite);
    // A file system without the flag: a hard link fails on an existing name just as well.
    if (::link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return false;
        throw IoError(path, errno, kWrite);
    }
    ::unlink(temp.c_str());
    return true;
}

} // namespace

void WriteFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush) {
    Temporary temp = CreateTemporary(path);
    try {
        FinishFile(std::move(temp.file), path, bytes, flush);
        if (::rename(temp.path.c_str(), path.c_str()) != 0) throw IoError(path, errno, kWrite);
    } catch (...) {
        ::unlink(temp.path.c_str());
        throw;
    }
}

bool PlaceNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush) {
    Temporary temp = CreateTemporary(path);
    try {
        FinishFile(std::move(temp.file), path, bytes, flush);
        if (MoveNoReplace(temp.path, path)) return true;
    } catch (...) {
        ::unlink(temp.path.c_str());
        throw;
    }
    ::unlink(temp.path.c_str());
    return false;
}

bool WriteNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush) {
    FileHandle file(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, CreationMode()));
    if (file.get() < 0) {
        if (errno == EEXIST) return false;
        throw IoError(path, errno, kWrite);
    }
    try {
        FinishFile(std::move(file), path, bytes, flush);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    return true;
}

void SyncFolder(const fs::path& folder) {
    const fs::path name = folder.empty() ? fs::path(".") : folder;
    FileHandle dir(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw IoError(name, errno, kWrite);
    if (::fsync(dir.get()) != 0 && errno != EINVAL) throw IoError(name, errno, kWrite);
}

bool IsTemporaryName(const std::string& name) {
    return name.starts_with(kTemporaryPrefix);
}

namespace {

// The process id inside one of our temporary names; 0 when the name is not one.
long TemporaryOwner(const std::string& name) {
    if (!IsTemporaryName(name)) return 0;
    const std::string rest = name.substr(kTemporaryPrefix.size());
    char* end = nullptr;
    const long pid = std::strtol(rest.c_str(), &end, 10);
    return (end && *end == '.' && pid > 0) ? pid : 0;
}

} // namespace

bool RemoveIfStaleTemporary(const fs::path& path) {
    const long pid = TemporaryOwner(path.filename().string());
    if (pid == 0 || pid == ::getpid()) return false;
    // A live process may be writing it right now (another run on the same folder).
    if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return false;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    return ::unlink(path.c_str()) == 0;
}

} // namespace halvorin

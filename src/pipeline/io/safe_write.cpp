#include "safe_write.h"

#include "errors.h"
#include "temporary_names.h"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/random.h>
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
// Errors name the final path: the temporary name means nothing to the user. written, when
// given, receives the identity of the file after the last byte went in.
void FinishFile(FileHandle file, const fs::path& path, std::span<const std::uint8_t> bytes,
                Flush flush, FileIdentity* written = nullptr) {
    WriteAll(file.get(), path, bytes);
    if (flush == Flush::Yes && ::fsync(file.get()) != 0) throw IoError(path, errno, kWrite);
    if (written) {
        struct stat st {};
        if (::fstat(file.get(), &st) != 0) throw IoError(path, errno, kWrite);
        *written = IdentityOf(st);
    }
    if (::close(file.release()) != 0) throw IoError(path, errno, kWrite);
}

// As for any file a program creates plainly: the system takes the umask off (or applies a
// default ACL of the folder). Reading the umask ourselves would mean setting it, and the
// umask is the whole process's: another thread creating a file meanwhile got 0666.
constexpr mode_t kCreationMode = 0666;

struct Temporary {
    fs::path path;
    FileHandle file;
};

// Each name draws afresh from the system's source: no generator is kept between files,
// so the code holds no thread-local state (which, built position-independent for the
// Python module, would make every program need the dynamic loader's TLS entry point).
// getrandom rather than std::random_device, whose set-up probes the processor on every
// construction: under a hypervisor that cost more per picture than the name was worth.
std::uint32_t RandomWord() {
    std::uint32_t word = 0;
    while (::getrandom(&word, sizeof word, 0) != static_cast<ssize_t>(sizeof word))
        if (errno != EINTR) return std::random_device{}();
    return word;
}

Temporary CreateTemporary(const fs::path& finalPath) {
    const fs::path folder = finalPath.has_parent_path() ? finalPath.parent_path() : ".";
    for (int attempt = 0;; ++attempt) {
        fs::path temp = folder / TemporaryName(::getpid(), RandomWord());
        FileHandle file(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               kCreationMode));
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

bool PlaceNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush,
                  FileIdentity* placed) {
    Temporary temp = CreateTemporary(path);
    try {
        FinishFile(std::move(temp.file), path, bytes, flush, placed);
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
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kCreationMode));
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

void SyncFile(const fs::path& path) {
    std::uintmax_t size = 0;
    const FileHandle file = OpenReadOnly(path, size);
    if (::fsync(file.get()) != 0) throw IoError(path, errno, kWrite);
}

void SyncFolder(const fs::path& folder) {
    const fs::path name = folder.empty() ? fs::path(".") : folder;
    FileHandle dir(::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) throw IoError(name, errno, kWrite);
    if (::fsync(dir.get()) != 0 && errno != EINVAL) throw IoError(name, errno, kWrite);
}

} // namespace halvorin

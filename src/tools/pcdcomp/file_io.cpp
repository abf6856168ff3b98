#include "file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin::pcdcomp {

namespace {

std::string SystemReason(int error) {
    return std::strerror(error);
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const noexcept { return fd_; }
    // Returns the error of close(2), which can report a failed delayed write.
    int Close() noexcept {
        const int result = ::close(fd_);
        fd_ = -1;
        return result == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

void WriteAll(int fd, std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, SystemReason(errno));
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
}

// The permissions a plainly created file would get; mkstemp's 0600 would surprise.
mode_t CreationMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd); // best effort: the rename itself has succeeded
    ::close(fd);
}

} // namespace

std::vector<std::uint8_t> ReadInput(const std::filesystem::path& path) {
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throw FileError(path, SystemReason(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throw FileError(path, SystemReason(errno));
    if (S_ISDIR(info.st_mode)) throw FileError(path, SystemReason(EISDIR));

    std::vector<std::uint8_t> bytes;
    if (S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) <= kMaxInputSize)
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw FileError(path, SystemReason(errno));
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxInputSize)
            throw FileError(path, "too large for a compressed image");
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void WriteOutput(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string hidden = path.filename().string();
    hidden.insert(hidden.begin(), '.');
    hidden.append(".XXXXXX");
    std::string temp = (folder / hidden).string();
    Descriptor file(::mkstemp(temp.data()));
    if (file.get() < 0) throw FileError(path, SystemReason(errno));
    try {
        if (::fchmod(file.get(), CreationMode()) != 0) throw FileError(path, SystemReason(errno));
        WriteAll(file.get(), bytes, path);
        if (::fsync(file.get()) != 0) throw FileError(path, SystemReason(errno));
        if (const int error = file.Close(); error != 0) throw FileError(path, SystemReason(error));
        if (::rename(temp.c_str(), path.c_str()) != 0) throw FileError(path, SystemReason(errno));
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    SyncFolder(folder);
}

} // namespace halvorin::pcdcomp

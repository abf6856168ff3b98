#include "rawdata.h"

#include "errors.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {

void RawData::copy(std::size_t pos, std::uint8_t* out, std::size_t n) const noexcept {
    if (n == 0) return; // out may then be null, which memset must not see
    std::size_t have = 0;
    if (pos < count_) {
        have = std::min(n, count_ - pos);
        std::memcpy(out, bytes_.data() + pos, have);
    }
    std::memset(out + have, 0, n - have);
}

void RawData::resize(std::size_t n) {
    if (bytes_.size() < n) bytes_.resize(n);
    count_ = n;
}

void RawData::assign(const std::uint8_t* bytes, std::size_t n) {
    resize(n);
    if (n != 0) std::memcpy(bytes_.data(), bytes, n);
}

namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::size_t ReadRawFile(RawData& raw, const std::filesystem::path& path) {
    raw.count_ = 0;
    // Non-blocking, so that a FIFO carrying a raw file's name cannot stall the run.
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) throw IoError(path, errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) throw IoError(path, errno);
    if (S_ISDIR(st.st_mode)) throw IoError(path, EISDIR);
    if (!S_ISREG(st.st_mode)) throw IoError(path, "not a regular file");
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size > RawData::kMaxFileSize) throw IoError(path, "file larger than 2 GiB");

    raw.resize(size);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd.get(), raw.bytes_.data() + done, size - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            raw.count_ = 0;
            throw IoError(path, errno);
        }
        if (got == 0) break; // the file shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    raw.count_ = done;
    return done;
}

} // namespace halvorin

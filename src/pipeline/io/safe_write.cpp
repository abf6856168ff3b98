#include "safe_write.h"

#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

void WriteAll(int fd, const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            throw IoError(path, errno);
        }
        done += static_cast<std::size_t>(put);
    }
}

// Writes, flushes and closes; on any failure the descriptor is closed and the error thrown.
void FinishFile(int fd, const fs::path& path, std::span<const std::uint8_t> bytes,
                Flush flush = Flush::Yes) {
    try {
        WriteAll(fd, path, bytes);
        if (flush == Flush::Yes && ::fsync(fd) != 0) throw IoError(path, errno);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0) throw IoError(path, errno);
}

fs::path TemporarySibling(const fs::path& path) {
    thread_local std::mt19937_64 random{std::random_device{}()};
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.part",
                  static_cast<unsigned long long>(random()));
    fs::path temp = path;
    temp += suffix;
    // Hidden, so a file browser does not show a half-written picture.
    return temp.parent_path() / ("." + temp.filename().string());
}

} // namespace

void WriteFileReplacing(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush) {
    for (int attempt = 0;; ++attempt) {
        const fs::path temp = TemporarySibling(path);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST && attempt < 8) continue;
            throw IoError(path, errno);
        }
        try {
            FinishFile(fd, temp, bytes, flush);
            if (::rename(temp.c_str(), path.c_str()) != 0) throw IoError(path, errno);
        } catch (...) {
            ::unlink(temp.c_str());
            throw;
        }
        return;
    }
}

bool WriteNewFile(const fs::path& path, std::span<const std::uint8_t> bytes, Flush flush) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw IoError(path, errno);
    }
    try {
        FinishFile(fd, path, bytes, flush);
    } catch (...) {
        ::unlink(path.c_str());
        throw;
    }
    return true;
}

} // namespace halvorin

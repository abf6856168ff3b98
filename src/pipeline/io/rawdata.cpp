/*
 * Fills a reusable buffer from memory or from a file. The vector only grows, and the count marks
 * how much of it is content, so stale bytes may lie beyond the count and readers must stop there.
 * The identity travels with the bytes: plain assignment clears it, and the file reads set it only
 * once they have succeeded.
 */
#include "rawdata.h"

#include "errors.h"
#include "safe_write.h"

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
    // Checked before the subtraction, which would wrap for a position past the count. With a count
    // of 10, position 8 and n 4, two bytes are copied and two zeroed.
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
    identity_.reset();
    resize(n);
    if (n != 0) std::memcpy(bytes_.data(), bytes, n);
}

void RawData::assignWritten(const std::uint8_t* bytes, std::size_t n, const FileIdentity& written) {
    assign(bytes, n);
    // Set after assign, which clears the identity.
    identity_ = written;
}

void RawData::assignStart(const RawData& file, std::size_t n) {
    // On itself, assign would clear the identity before it could be copied and hand memcpy
    // overlapping ranges; lowering the count is enough.
    if (&file == this) {
        count_ = std::min(n, count_);
        return;
    }
    assign(file.data(), std::min(n, file.count()));
    identity_ = file.identity_;
}

namespace {

// Reads up to n bytes into raw's buffer from the start of file; the count read.
std::size_t ReadInto(int fd, const std::filesystem::path& path, std::uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    // One read may return fewer bytes than asked, so it repeats until n are in or the file ends.
    while (done < n) {
        const ssize_t got = ::read(fd, out + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw IoError(path, errno);
        }
        if (got == 0) break; // the file shrank while we read it
        done += static_cast<std::size_t>(got);
    }
    return done;
}

} // namespace

std::size_t ReadRawFile(RawData& raw, const std::filesystem::path& path) {
    raw.count_ = 0;
    raw.identity_.reset();
    FileIdentity identity;
    const FileHandle file = OpenReadOnly(path, identity);
    const std::uintmax_t size = identity.size;
    if (size > raw.sizeCap_) throw TooLargeError(path, size, raw.sizeCap_);
    raw.resize(static_cast<std::size_t>(size));
    // resize has set the count to the full size; back at zero, a read that throws leaves the
    // buffer empty instead of showing an earlier file's bytes.
    raw.count_ = 0;
    raw.count_ = ReadInto(file.get(), path, raw.bytes_.data(), static_cast<std::size_t>(size));
    raw.identity_ = identity;
    return raw.count_;
}

std::size_t ReadRawHead(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes) {
    raw.count_ = 0;
    raw.identity_.reset();
    FileIdentity identity;
    const FileHandle file = OpenReadOnly(path, identity);
    const std::uintmax_t size = identity.size;
    // The minimum is taken in the wider type, before the cast could cut a huge size short. The
    // size cap is not consulted here; maxBytes bounds the memory.
    const auto n = static_cast<std::size_t>(std::min<std::uintmax_t>(size, maxBytes));
    raw.resize(n);
    raw.count_ = 0;
    raw.count_ = ReadInto(file.get(), path, raw.bytes_.data(), n);
    raw.identity_ = identity;
    return raw.count_;
}

} // namespace halvorin

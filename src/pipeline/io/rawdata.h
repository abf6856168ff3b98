#pragma once

#include "file_identity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace halvorin {

// The bytes of the file last read. Each worker owns one; it grows to the largest file
// it met and is reused, so a run does not allocate per file. Positions at or beyond the
// count read as 0: a short file never shows the bytes of the one before.
class RawData {
  public:
    static constexpr std::size_t kMaxFileSize = std::size_t{1} << 31; // 2 GiB
    // What a file may hold unless its command says otherwise (Command::maxInputSize).
    static constexpr std::size_t kDefaultSizeCap = std::size_t{32} << 20;

    // Files larger than this are refused before a byte is read: memory is bounded by
    // what the product can use, never by the size of a file that matches a mask.
    std::size_t sizeCap() const noexcept { return sizeCap_; }
    void setSizeCap(std::size_t cap) noexcept {
        sizeCap_ = cap < kMaxFileSize ? cap : kMaxFileSize;
    }

    std::size_t count() const noexcept { return count_; }
    const std::uint8_t* data() const noexcept { return bytes_.data(); }
    std::uint8_t* data() noexcept { return bytes_.data(); }

    std::uint8_t at(std::size_t pos) const noexcept { return pos < count_ ? bytes_[pos] : 0; }
    void set(std::size_t pos, std::uint8_t value) noexcept {
        if (pos < count_) bytes_[pos] = value;
    }

    // Copies n bytes from pos into out; what lies past the count comes out as 0.
    void copy(std::size_t pos, std::uint8_t* out, std::size_t n) const noexcept;

    // Replaces the content (for tests and for decoders that build data themselves).
    // Such bytes come from no file: the identity is cleared.
    void assign(const std::uint8_t* bytes, std::size_t n);
    // The bytes this program itself wrote as the file of that identity, kept instead of
    // read back: they stand for the file as if read from it when it was written.
    void assignWritten(const std::uint8_t* bytes, std::size_t n, const FileIdentity& written);

    // The first n bytes (at most its count) of the file another buffer holds, as a read of
    // that file's start would give them: its identity comes along.
    void assignStart(const RawData& file, std::size_t n);

    // The file the bytes were read from, as it was when opened; nothing for bytes that
    // were assigned.
    const std::optional<FileIdentity>& identity() const noexcept { return identity_; }

    friend std::size_t ReadRawFile(RawData& raw, const std::filesystem::path& path);
    friend std::size_t ReadRawHead(RawData& raw, const std::filesystem::path& path,
                                   std::size_t maxBytes);

  private:
    void resize(std::size_t n);

    std::vector<std::uint8_t> bytes_;
    std::size_t count_ = 0;
    std::size_t sizeCap_ = kDefaultSizeCap;
    std::optional<FileIdentity> identity_;
};

// Reads the whole file, opened read-only, and returns its size. Throws IoError naming
// the path and the system's reason for a missing or unreadable file, TooLargeError for
// a file above raw.sizeCap().
std::size_t ReadRawFile(RawData& raw, const std::filesystem::path& path);

// Reads at most maxBytes from the file's start (a label), whatever the file's size, and
// returns the count read; the rest of the file is never read.
std::size_t ReadRawHead(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes);

} // namespace halvorin

#pragma once

#include "file_access.h"
#include "rawdata.h"

#include <algorithm>
#include <filesystem>

namespace halvorin::python {

// The disk as a reading library sees it: files are read from it, and the side files a
// decoder writes on the way (a label copy) are dropped, so that reading an image never
// changes the user's folder.
class ReadOnlyDisk final : public FileAccess {
  public:
    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override {
        return PlainDisk().find(path);
    }
    // The disk's read, its size checked on the file opened rather than looked up by name
    // first: one path lookup a read, not two. The same refusal (TooLargeError with the
    // file's size and the cap) before a byte is read.
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override {
        const std::size_t cap = raw.sizeCap();
        raw.setSizeCap(std::min(maxBytes, cap));
        const struct Restore {
            RawData& buffer;
            std::size_t kept;
            ~Restore() { buffer.setSizeCap(kept); }
        } restore{raw, cap};
        return ReadRawFile(raw, path);
    }
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override {
        return PlainDisk().readHead(raw, path, maxBytes);
    }
    bool writeSide(const std::filesystem::path&, std::span<const std::uint8_t>) override {
        return true;
    }
    bool writeNew(const std::filesystem::path&, std::span<const std::uint8_t>) override {
        return true;
    }
};

} // namespace halvorin::python

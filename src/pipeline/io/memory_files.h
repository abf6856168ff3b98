#pragma once

#include "file_access.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <utility>
#include <vector>

namespace halvorin {

// Files handed over as bytes instead of read from a folder, so that a decoder runs from
// memory (the fuzz targets, the replay of their findings, callers that hold the bytes)
// through the very code a run uses. Names match in any case, as on disk; side files are
// kept here by the disk's rule, and read back from here like the files given (a file
// replaced by writeOver reads as its new bytes). Nothing touches the disk.
struct MemoryFiles final : FileAccess {
    struct File {
        std::filesystem::path path;
        std::span<const std::uint8_t> bytes;
    };
    std::vector<File> files; // the listed file first, then its companions
    std::vector<std::pair<std::filesystem::path, std::vector<std::uint8_t>>> written;

    // The file at path, its name in any spelling (archives mix the cases of a pair).
    const File* given(const std::filesystem::path& path) const;
    bool holds(const std::filesystem::path& path) const;

    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override;
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override;
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override;
    bool writeSide(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    bool writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    void writeOver(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;

  private:
    // The bytes path reads as: a file written here before one given.
    std::optional<std::span<const std::uint8_t>> content(const std::filesystem::path& path) const;
};

} // namespace halvorin

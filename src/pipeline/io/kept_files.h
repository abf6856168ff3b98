#pragma once

#include "file_access.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace halvorin {

// A run's files with one new file kept in memory as it is written: the image "Alles
// erkennen" decompresses is converted from here at once, never read back from the disk.
// What is read from here carries the identity the file had as written (placeNew), so
// the deletion gate ties a picture to exactly the bytes on disk under that name, as it
// does for bytes read from there: a file put in its place since is not it.
class KeptFiles final : public FileAccess {
  public:
    // keep: the name the file will be written under, as the writer spells it.
    KeptFiles(FileAccess& files, std::filesystem::path keep)
        : files_(files), keep_(std::move(keep)) {}

    // Whether the file was written and is held here.
    bool holds() const noexcept { return identity_.has_value(); }

    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override {
        return files_.find(path);
    }
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override;
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override;
    bool writeSide(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    bool writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override {
        return placeNew(path, bytes).written;
    }
    Placed placeNew(const std::filesystem::path& path,
                    std::span<const std::uint8_t> bytes) override;
    void writeOver(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;

  private:
    bool keeps(const std::filesystem::path& path) const { return holds() && path == keep_; }
    void forget(const std::filesystem::path& path);

    FileAccess& files_;
    const std::filesystem::path keep_;
    std::vector<std::uint8_t> bytes_;
    std::optional<FileIdentity> identity_; // of the file as written; nothing until then
};

} // namespace halvorin

#pragma once

#include "file_access.h"
#include "output_tree.h"

namespace halvorin {

// A run's disk with an output folder: inputs and their companions are read where they
// are, every side file is written at its place in the output tree. The decoders name
// their side files beside the input, as they always do; only this moves them.
class MirroredFiles final : public FileAccess {
  public:
    MirroredFiles(FileAccess& disk, const OutputTree& tree) : disk_(disk), tree_(tree) {}

    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override {
        return disk_.find(path);
    }
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override {
        return disk_.read(raw, path, maxBytes);
    }
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override {
        return disk_.readHead(raw, path, maxBytes);
    }
    bool writeSide(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    bool writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    Placed placeNew(const std::filesystem::path& path,
                    std::span<const std::uint8_t> bytes) override;
    // The file at path itself, where it was found: it exists already.
    void writeOver(const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) override {
        disk_.writeOver(path, bytes);
    }

  private:
    FileAccess& disk_;
    const OutputTree& tree_;
};

} // namespace halvorin

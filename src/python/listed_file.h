#pragma once

#include "file_access.h"
#include "rawdata.h"

#include <filesystem>
#include <span>
#include <utility>

namespace halvorin::python {

// The listed file read once, whole, into the decode's own buffer: recognising it, copying
// its label and decoding it then share one read instead of three, and see the same bytes
// even where the file changes meanwhile. Every other file goes to files; so does the
// listed one until it is kept, where it is too large to keep, and once its buffer has
// been used for another file.
class ListedFile final : public FileAccess {
  public:
    ListedFile(FileAccess& files, std::filesystem::path listed, RawData& whole)
        : files_(files), listed_(std::move(listed)), whole_(whole) {}

    // Reads the listed file whole now, under maxBytes (the product's cap); a larger file
    // is left to be refused where the decode reads it. IoError where it cannot be read.
    void keep(std::size_t maxBytes);
    bool kept() const noexcept { return kept_; }
    // The kept file's bytes; nothing where it is not kept.
    std::span<const std::uint8_t> keptBytes() const noexcept {
        return kept_ ? std::span<const std::uint8_t>(whole_.data(), whole_.count())
                     : std::span<const std::uint8_t>();
    }

    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override {
        return files_.find(path);
    }
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override;
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override;
    bool writeSide(const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) override {
        return files_.writeSide(path, bytes);
    }
    bool writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override {
        return files_.writeNew(path, bytes);
    }
    Placed placeNew(const std::filesystem::path& path,
                    std::span<const std::uint8_t> bytes) override {
        return files_.placeNew(path, bytes);
    }
    void writeOver(const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) override {
        files_.writeOver(path, bytes);
    }

  private:
    // Whether a read of path into raw can be answered from the kept bytes; a read of
    // anything else into the kept buffer ends the keeping.
    bool fromKept(const RawData& raw, const std::filesystem::path& path);

    FileAccess& files_;
    std::filesystem::path listed_;
    RawData& whole_;
    bool kept_ = false;
};

} // namespace halvorin::python

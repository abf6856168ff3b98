#pragma once

#include "file_identity.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace halvorin {

class FolderNames;
class RawData;

// Where a decoder's files come from and its side files go: the disk, or bytes handed over
// in memory (memory_files.h). Chosen once, by whoever sets up the decode; the decoders and
// their toolkit only ever go through this.
class FileAccess {
  public:
    virtual ~FileAccess() = default;

    // The file named like path in any case, spelt as it is there (archives write
    // C1234567.IMG beside the c1234567.lbl we list); nothing when there is none.
    virtual std::optional<std::filesystem::path> find(const std::filesystem::path& path) = 0;
    // The whole file into raw, refused with TooLargeError above maxBytes or raw.sizeCap()
    // (before anything is read where the size is known); IoError when it cannot be read.
    virtual std::size_t read(RawData& raw, const std::filesystem::path& path,
                             std::size_t maxBytes) = 0;
    // At most maxBytes from the file's start, whatever its size.
    virtual std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                                 std::size_t maxBytes) = 0;
    // A side file by WriteSideFile's rule (side_file_write.h): true when written, false
    // when the same bytes were there; IoError kSideFileKept for other bytes there.
    virtual bool writeSide(const std::filesystem::path& path,
                           std::span<const std::uint8_t> bytes) = 0;
    // A new file that appears whole, never over an entry of that name (in any case on
    // disk, or one someone else made meanwhile): false when one is there. Not flushed:
    // nothing is deleted on the strength of such a file alone.
    virtual bool writeNew(const std::filesystem::path& path,
                          std::span<const std::uint8_t> bytes) = 0;

    // writeNew, telling a caller that keeps the bytes instead of reading them back which
    // file it made: nothing when one was there; no identity where the files are not on
    // disk. The identity is taken from the file as written, never looked up by its name
    // afterwards, so that it cannot stand for a file put in its place meanwhile.
    struct Placed {
        bool written = false;
        std::optional<FileIdentity> identity;
    };
    virtual Placed placeNew(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
        return {writeNew(path, bytes), std::nullopt};
    }

    // Replaces the existing file at path whole (a side file of ours that gains its
    // record), through a temporary name, so that a crash leaves the old file or the new
    // one. Not flushed: what is deleted on the strength of a record is proved again from
    // the bytes it vouches for (their checksum), after the picture itself is flushed, so a
    // record lost in a crash only keeps a file. Where files cannot be replaced, IoError: a
    // record that did not reach its file must never look as if it had.
    virtual void writeOver(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
};

// The disk. Given a run's folder listings, names are looked up there (each folder read
// once per run) and the side files written are added to them; without, every lookup
// reads the folder.
class DiskFiles final : public FileAccess {
  public:
    DiskFiles() = default;
    explicit DiskFiles(FolderNames& listings) : listings_(&listings) {}

    std::optional<std::filesystem::path> find(const std::filesystem::path& path) override;
    std::size_t read(RawData& raw, const std::filesystem::path& path,
                     std::size_t maxBytes) override;
    std::size_t readHead(RawData& raw, const std::filesystem::path& path,
                         std::size_t maxBytes) override;
    bool writeSide(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    bool writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;
    Placed placeNew(const std::filesystem::path& path,
                    std::span<const std::uint8_t> bytes) override;
    void writeOver(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) override;

  private:
    FolderNames* listings_ = nullptr;
};

// The disk without listings, for a decode that no run set up (a test, a tool).
FileAccess& PlainDisk();

} // namespace halvorin

#pragma once

// What the first pass notes about a decompression, for the second pass: which ".imq" the
// ".xxx" came from, whether the image is whole, and a checksum of the ".xxx" written, so
// that the compressed original is deleted only for the picture of its whole image.

#include "imq.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace halvorin::imq {

// The record is the last line of the label side file (X.lbl), a PDS comment behind the
// label's END that every PDS reader skips, on one line:
//   /* HALVORIN DECOMPRESSION IMQ_BYTES=318042 IMQ_MTIME_NS=1734325260123456789
//   IMQ_DEVICE=2049 IMQ_INODE=1234 WIDTH=800 HEIGHT=800 XXX_FNV1A64=0123456789abcdef
//   UNUSED_BYTES=0 COMPLETE=YES */
// IMQ_* are the size, modification time (ns since the epoch), device and inode of the .imq
// as it was read (a file put in its place since, even of the same size and time, is not it),
// WIDTH x HEIGHT the .xxx's pixels, XXX_FNV1A64 the FNV-1a hash of its bytes, UNUSED_BYTES
// those of the .imq after its last image record; an image not whole ends in
// "COMPLETE=NO: why */". The first pass writes the side file ending in
// "/* HALVORIN DECOMPRESSION PENDING */" and only ever rewrites a file that ends in a line
// of this form: a label it did not write (an archive's own) is never touched.
struct DecompressionRecord {
    std::uint64_t imqBytes = 0;
    std::int64_t imqMtimeNs = 0;
    std::uint64_t imqDevice = 0;
    std::uint64_t imqInode = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t checksum = 0; // PixelChecksum of the .xxx
    std::uint64_t unusedBytes = 0;
    std::string incomplete; // why the image is not whole; empty when it is

    bool operator==(const DecompressionRecord&) const = default;
};

// FNV-1a over 64 bits: tells one image's bytes from another's, fed line by line.
class PixelChecksum {
  public:
    void add(std::span<const std::uint8_t> bytes) noexcept;
    std::uint64_t value() const noexcept { return hash_; }

  private:
    std::uint64_t hash_ = 0xcbf29ce484222325;
};

std::uint64_t PixelChecksumOf(std::span<const std::uint8_t> bytes) noexcept;

// What was read of the .imq: its size and time when opened, and the bytes decoded.
struct SourceFacts {
    std::uint64_t size = 0;
    std::int64_t mtimeNs = 0;
    std::uint64_t bytesDecoded = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

// The record of an image decoded from source whose lines hashed to checksum.
DecompressionRecord RecordOf(const DecodeSummary& summary, const SourceFacts& source,
                             std::uint64_t checksum);

// The record's line, without line breaks.
std::string RecordLine(const DecompressionRecord& record);

// What the first pass appends to a label side file it writes: the promise of a record.
std::string PendingSuffix();

enum class RecordState {
    None,    // the file does not end in a line of ours
    Pending, // written by the first pass, the decompression not finished
    Damaged, // a line of ours that does not read as a record
    Present,
};

struct FoundRecord {
    RecordState state = RecordState::None;
    DecompressionRecord record; // when Present
};

FoundRecord FindRecord(std::span<const std::uint8_t> sideFile);

// The side file with its last line, one of ours, replaced by the record; nothing when the
// file does not end in a line of ours.
std::optional<std::vector<std::uint8_t>> WithRecord(std::span<const std::uint8_t> sideFile,
                                                    const DecompressionRecord& record);

} // namespace halvorin::imq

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
//   IMQ_DEVICE=2049 IMQ_INODE=1234 WIDTH=800 HEIGHT=800 XXX_XXH3=0123456789abcdef
//   UNUSED_BYTES=0 COMPLETE=YES */
// IMQ_* are the size, modification time (ns since the epoch), device and inode of the .imq
// as it was read (a file put in its place since, even of the same size and time, is not it),
// WIDTH x HEIGHT the .xxx's pixels, XXX_XXH3 the XXH3 hash (64 bits) of its bytes (records
// of earlier versions carry XXX_FNV1A64, FNV-1a over 64 bits, and still read), UNUSED_BYTES
// those of the .imq after its last image record; an image not whole ends in
// "COMPLETE=NO: why */". The first pass writes the side file ending in
// "/* HALVORIN DECOMPRESSION PENDING */" and only ever rewrites a file that ends in a line
// of this form: a label it did not write (an archive's own) is never touched.
// How a record's checksum was made. XXH3 hashes a frame in a few dozen microseconds where
// FNV-1a, one multiplication per byte in a chain, took a millisecond in each pass; records
// written with FNV-1a stay valid, so that no archive converted in two sessions loses its proof.
enum class ChecksumKind { Fnv1a64, Xxh3 };

struct DecompressionRecord {
    std::uint64_t imqBytes = 0;
    std::int64_t imqMtimeNs = 0;
    std::uint64_t imqDevice = 0;
    std::uint64_t imqInode = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    std::uint64_t checksum = 0; // PixelChecksumOf the .xxx, made as checksumKind says
    ChecksumKind checksumKind = ChecksumKind::Xxh3;
    std::uint64_t unusedBytes = 0;
    std::string incomplete; // why the image is not whole; empty when it is

    bool operator==(const DecompressionRecord&) const = default;
};

// Tells one image's bytes from another's, by the kind a record names (XXH3 for new ones).
std::uint64_t PixelChecksumOf(std::span<const std::uint8_t> bytes,
                              ChecksumKind kind = ChecksumKind::Xxh3) noexcept;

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

/*
 * Decides whether the image a second pass drew is the one its side file's record describes, and
 * words the reason when it is not. WhyNotVouched compares size, record and checksum in turn, and
 * its answer steers everything else: the entry for the drawn file, the entry for the compressed
 * original and the incomplete flag. The record's figures are relied on only once that answer is
 * empty.
 */
#include "second_pass_proof.h"

#include "companions.h"
#include "file_proof.h"
#include "rawdata.h"

#include <string>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

std::string Dimensions(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height);
}

// Returns nothing only for a record that is Present; the other outcomes become text that ends up
// in a file's unaccounted reason.
std::optional<std::string> WhyNoRecord(const SideFileRecord& side) {
    if (!side.path) return "no label side file of the first pass beside it";
    const std::string name = side.path->filename().string();
    switch (side.found.state) {
    case imq::RecordState::None:
        return name + " holds no record of the decompression (the first pass did not write it)";
    case imq::RecordState::Pending:
        return "the decompression into it did not finish (" + name + " holds no record)";
    case imq::RecordState::Damaged:
        return "the record of the decompression in " + name + " is damaged";
    case imq::RecordState::Present:
        break;
    }
    return std::nullopt;
}

// Why the record does not vouch for the bytes in raw as the image drawn; nothing when it does.
std::optional<std::string> WhyNotVouched(const RawData& raw, const SideFileRecord& side,
                                         std::uint64_t samples, std::uint64_t lines) {
    // The cheap comparison comes first, in 64 bits so the product of two int sides cannot
    // overflow. One byte a pixel: 800 x 800 needs exactly 640000 bytes, and longer files fail as
    // shorter ones do.
    if (raw.count() != samples * lines)
        return "its " + std::to_string(raw.count()) + " bytes are not the " +
               Dimensions(samples, lines) + " pixels of its label";
    // Must precede any use of side.found.record, whose fields mean something only when the state
    // is Present.
    if (auto why = WhyNoRecord(side)) return why;
    const imq::DecompressionRecord& record = side.found.record;
    if (record.width != samples || record.height != lines)
        return "the first pass decompressed " + Dimensions(record.width, record.height) +
               " pixels, its label says " + Dimensions(samples, lines);
    // The checksum runs over the whole file, so it comes last, and it is computed by the kind the
    // record names, as sums of different kinds cannot be compared.
    if (imq::PixelChecksumOf({raw.data(), raw.count()}, record.checksumKind) != record.checksum)
        return "not the image the first pass decompressed: its checksum differs";
    return std::nullopt;
}

// The compressed original, known from the record alone: its identity when the first pass
// read it, which the gate compares before deleting.
FileProof CompressedProof(const fs::path& path, const std::optional<std::string>& notVouched,
                          const imq::DecompressionRecord& record) {
    FileProof proof;
    proof.path = path;
    // Identity and bytesRead stay unset here: a record that does not fit the picture says nothing
    // reliable about the .imq either.
    if (notVouched) {
        proof.unaccounted = "its picture is not proven: " + *notVouched;
        return proof;
    }
    proof.identity =
        FileIdentity{record.imqDevice, record.imqInode, record.imqBytes, record.imqMtimeNs};
    proof.bytesRead = record.imqBytes;
    // The account is given only if the record reports neither a defect nor unused bytes. With
    // both, the incomplete decompression is the reason shown.
    if (!record.incomplete.empty())
        proof.unaccounted = "decompressed incompletely: " + record.incomplete;
    else if (record.unusedBytes != 0)
        proof.unaccounted =
            std::to_string(record.unusedBytes) + " bytes follow its last image line";
    else
        proof.account = ByteAccount{0, 0, record.imqBytes, 0};
    return proof;
}

} // namespace

SecondPassProof ProveSecondPass(const DecodeContext& context, const fs::path& input,
                                const SideFileRecord& side, int samples, int lines) {
    const RawData& raw = context.raw;
    const auto width = static_cast<std::uint64_t>(samples);
    const auto height = static_cast<std::uint64_t>(lines);
    const auto why = WhyNotVouched(raw, side, width, height);
    SecondPassProof proof;
    proof.files.push_back(
        why ? Unaccounted(input, raw, "not proven to be its .imq's image: " + *why)
            : Accounted(input, raw, ByteAccount{0, 0, width * height, 0}));
    // The record may be a mere default here, for instance without a side file; why is then set and
    // CompressedProof returns before reading it.
    if (const auto compressed = FindCompanion(context, input, ".imq"))
        proof.files.push_back(CompressedProof(*compressed, why, side.found.record));
    // Only a vouched record may mark the picture incomplete; one that belongs to another image
    // must not.
    proof.incomplete = !why && !side.found.record.incomplete.empty();
    return proof;
}

} // namespace halvorin

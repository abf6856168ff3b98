#include "deletion_gate.h"

#include <cctype>
#include <sys/stat.h>
#include <unistd.h>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

std::string Name(const fs::path& path) {
    return path.filename().string();
}

// A proof balances when the decoder read the whole file it identified, and its label,
// image and declared trailer are every byte of it.
std::optional<std::string> WhyUnproven(const FileProof& proof) {
    if (!proof.account)
        return Name(proof.path) + ": " +
               (proof.unaccounted.empty() ? std::string("its bytes are not accounted for")
                                          : proof.unaccounted);
    if (!proof.identity) return Name(proof.path) + ": not read from disk";
    const std::uint64_t size = proof.identity->size;
    if (proof.bytesRead != size)
        return Name(proof.path) + ": " + std::to_string(proof.bytesRead) + " of its " +
               std::to_string(size) + " bytes were read";
    const ByteAccount& a = *proof.account;
    if (a.labelEnd > a.imageStart) return Name(proof.path) + ": its label runs into its image";
    if (!a.balances(size)) {
        const std::uint64_t end = a.imageStart + a.imageBytes + a.trailingBytes;
        return Name(proof.path) + ": its label and image take " + std::to_string(end) +
               " bytes, the file has " + std::to_string(size);
    }
    return std::nullopt;
}

// A file known from a record rather than from reading it (a compressed original that the
// first pass noted) has no device and inode: its size and time must still match.
bool SameFile(const FileIdentity& now, const FileIdentity& read) {
    if (read.device == 0 && read.inode == 0)
        return now.size == read.size && now.mtimeNs == read.mtimeNs;
    return now == read;
}

bool WriteProtected(const fs::path& path, const struct stat& st) {
    // As rm sees it, also for a user (root) whom the system would let write anyway.
    return (st.st_mode & S_IWUSR) == 0 || ::access(path.c_str(), W_OK) != 0;
}

} // namespace

const FileProof* ProofFor(const DecodeResult& result, const fs::path& path) {
    for (const FileProof& proof : result.files)
        if (proof.path == path) return &proof;
    return nullptr;
}

std::optional<std::string> WhyKeepDecode(const DecodeResult& result, Specificity recognised) {
    // The most telling reason first: what is wrong with the file before what it led to.
    if (result.sideFileError)
        return "the side file " + Name(result.sideFileError->path()) + " was not written (" +
               result.sideFileError->reason() + ")";
    if (recognised < kLabelForm)
        return "nothing in the file names it as this product; only its layout fits";
    std::optional<std::string> unproven;
    if (result.files.empty()) unproven = "the decoder proved nothing about the file";
    for (const FileProof& proof : result.files)
        if (!unproven) unproven = WhyUnproven(proof);
    if (!result.complete)
        return "the image is incomplete" + (unproven ? " (" + *unproven + ")" : std::string());
    return unproven;
}

std::optional<std::string> WhyKeepPictures(const std::vector<WantedPicture>& pictures) {
    if (pictures.empty()) return "no picture of it is asked for";
    for (const WantedPicture& picture : pictures) {
        const std::string ext = picture.path.extension().string();
        std::string format = ext.size() > 1 ? ext.substr(1) : Name(picture.path);
        for (char& c : format) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (picture.state == PictureState::Missing)
            return "its " + format + " is still to be made (one new picture a run; the next run " +
                   "makes it)";
        if (picture.state == PictureState::Incomplete)
            return "its " + format + " " + Name(picture.path) + " is incomplete";
    }
    return std::nullopt;
}

std::optional<std::string> WhyKeepFile(const DecodeResult& result, const fs::path& file,
                                       std::size_t caseTwins) {
    const FileProof* proof = ProofFor(result, file);
    if (!proof) return Name(file) + ": the picture was not made from it";
    if (auto why = WhyUnproven(*proof)) return why;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Name(file) + ": no longer the file that was read";
    if (!SameFile(IdentityOf(st), *proof->identity))
        return Name(file) + ": changed or replaced since it was read";
    if (WriteProtected(file, st)) return Name(file) + ": write-protected";
    if (caseTwins > 1)
        return Name(file) + ": another file in its folder has the same name in other case";
    return std::nullopt;
}

} // namespace halvorin

/*
 * Passes file calls on to another FileAccess, but answers reads of one chosen name from memory
 * once placeNew has written it. Bytes and identity are set and dropped together, so a read never
 * pairs one with another file's. Any later write under that name drops both, and reads go back to
 * the underlying files.
 */
#include "kept_files.h"

#include "errors.h"
#include "rawdata.h"

#include <algorithm>

namespace halvorin {
namespace fs = std::filesystem;

std::size_t KeptFiles::read(RawData& raw, const fs::path& path, std::size_t maxBytes) {
    if (!keeps(path)) return files_.read(raw, path, maxBytes);
    maxBytes = std::min(maxBytes, raw.sizeCap());
    if (bytes_.size() > maxBytes) throw TooLargeError(path, bytes_.size(), maxBytes);
    // The identity can be dereferenced because keeps() is true only while one is held.
    raw.assignWritten(bytes_.data(), bytes_.size(), *identity_);
    return raw.count();
}

std::size_t KeptFiles::readHead(RawData& raw, const fs::path& path, std::size_t maxBytes) {
    if (!keeps(path)) return files_.readHead(raw, path, maxBytes);
    raw.assignWritten(bytes_.data(), std::min(bytes_.size(), maxBytes), *identity_);
    return raw.count();
}

bool KeptFiles::writeSide(const fs::path& path, std::span<const std::uint8_t> bytes) {
    const bool written = files_.writeSide(path, bytes);
    if (written) forget(path);
    return written;
}

// Only bytes known to be the file's are kept: where the files give no identity (not on
// disk), the file is read from them as any other.
FileAccess::Placed KeptFiles::placeNew(const fs::path& path, std::span<const std::uint8_t> bytes) {
    Placed placed = files_.placeNew(path, bytes);
    if (placed.written && placed.identity && path == keep_) {
        bytes_.assign(bytes.begin(), bytes.end());
        identity_ = placed.identity;
    }
    return placed;
}

void KeptFiles::writeOver(const fs::path& path, std::span<const std::uint8_t> bytes) {
    // Forgotten before the write, so that if it throws, the old bytes are not served for a file in
    // doubt.
    forget(path);
    files_.writeOver(path, bytes);
}

void KeptFiles::forget(const fs::path& path) {
    if (path != keep_) return;
    identity_.reset();
    bytes_ = {};
}

} // namespace halvorin

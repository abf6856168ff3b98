#include "listed_file.h"

#include "errors.h"

#include <algorithm>

namespace halvorin::python {

void ListedFile::keep(std::size_t maxBytes) {
    if (kept_) return;
    whole_.setSizeCap(maxBytes);
    try {
        files_.read(whole_, listed_, maxBytes);
        kept_ = true;
    } catch (const TooLargeError&) {
        // Refused before a byte was read; the decode refuses it again, as it always has.
    }
}

bool ListedFile::fromKept(const RawData& raw, const std::filesystem::path& path) {
    if (kept_ && path == listed_) return true;
    if (&raw == &whole_) kept_ = false;
    return false;
}

std::size_t ListedFile::read(RawData& raw, const std::filesystem::path& path,
                             std::size_t maxBytes) {
    if (!fromKept(raw, path)) return files_.read(raw, path, maxBytes);
    maxBytes = std::min(maxBytes, raw.sizeCap());
    const std::uint64_t size = whole_.identity() ? whole_.identity()->size : whole_.count();
    if (size > maxBytes || whole_.count() > maxBytes) throw TooLargeError(path, size, maxBytes);
    raw.assignStart(whole_, whole_.count());
    return raw.count();
}

std::size_t ListedFile::readHead(RawData& raw, const std::filesystem::path& path,
                                 std::size_t maxBytes) {
    if (!fromKept(raw, path)) return files_.readHead(raw, path, maxBytes);
    // A head read into the kept buffer itself leaves it holding only the head.
    if (&raw == &whole_ && maxBytes < whole_.count()) kept_ = false;
    raw.assignStart(whole_, maxBytes);
    return raw.count();
}

} // namespace halvorin::python

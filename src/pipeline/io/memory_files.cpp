/*
 * Serves file calls from memory, using the files the caller gave and a list of those written
 * since. Reads go through content(), which prefers written bytes, while find() prefers the given
 * spelling. Given files are never changed: an overwrite adds a written entry that hides the
 * original. Each writer looks for an existing name first, which keeps one written entry per name.
 */
#include "memory_files.h"

#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "side_file_write.h"

#include <algorithm>
#include <cerrno>

namespace halvorin {
namespace {

// Only the file name ignores case: "in/A.IMG" is "in/a.img", but "IN/a.img" is another file.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.parent_path() == b.parent_path() &&
           EqualsNoCase(a.filename().string(), b.filename().string());
}

} // namespace

const MemoryFiles::File* MemoryFiles::given(const std::filesystem::path& path) const {
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const File& f) { return SameFile(f.path, path); });
    return found == files.end() ? nullptr : &*found;
}

bool MemoryFiles::holds(const std::filesystem::path& path) const {
    return given(path) || std::any_of(written.begin(), written.end(),
                                      [&](const auto& w) { return SameFile(w.first, path); });
}

std::optional<std::filesystem::path> MemoryFiles::find(const std::filesystem::path& path) {
    if (const File* file = given(path)) return file->path;
    for (const auto& [name, content] : written)
        if (SameFile(name, path)) return name;
    return std::nullopt;
}

std::optional<std::span<const std::uint8_t>>
MemoryFiles::content(const std::filesystem::path& path) const {
    // Written entries come first, or a given file that was overwritten would still show its old
    // bytes.
    for (const auto& [name, bytes] : written)
        if (SameFile(name, path)) return std::span<const std::uint8_t>(bytes);
    // The span views stored bytes and copies nothing, so it must be used before that entry is
    // overwritten.
    if (const File* file = given(path)) return file->bytes;
    return std::nullopt;
}

std::size_t MemoryFiles::read(RawData& raw, const std::filesystem::path& path,
                              std::size_t maxBytes) {
    const auto bytes = content(path);
    if (!bytes) throw IoError(path, ENOENT);
    // The stricter of the caller's limit and the buffer's own applies, and it is checked before
    // raw is touched.
    maxBytes = std::min(maxBytes, raw.sizeCap());
    if (bytes->size() > maxBytes) throw TooLargeError(path, bytes->size(), maxBytes);
    raw.assign(bytes->data(), bytes->size());
    return raw.count();
}

std::size_t MemoryFiles::readHead(RawData& raw, const std::filesystem::path& path,
                                  std::size_t maxBytes) {
    const auto bytes = content(path);
    if (!bytes) throw IoError(path, ENOENT);
    // A file shorter than maxBytes is handed over whole, with no error.
    raw.assign(bytes->data(), std::min(bytes->size(), maxBytes));
    return raw.count();
}

bool MemoryFiles::writeSide(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
    if (const auto there = content(path)) {
        if (std::ranges::equal(*there, bytes)) return false;
        // find() has a value here because content() found the same name; the error thus carries
        // the stored spelling, not the one asked for.
        throw IoError(*find(path), kSideFileKept, IoDirection::Write);
    }
    written.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

bool MemoryFiles::writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Given and written files both block the name, in any case, even when the bytes are the same.
    if (holds(path)) return false;
    written.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

// A given file stays as the caller handed it; its new bytes shadow it here.
void MemoryFiles::writeOver(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
    const auto name = find(path);
    if (!name) throw IoError(path, ENOENT, IoDirection::Write);
    // A name already written has its bytes replaced in place, so a second overwrite adds no entry.
    for (auto& [file, content] : written)
        if (SameFile(file, path)) {
            content.assign(bytes.begin(), bytes.end());
            return;
        }
    // First overwrite of a given file: the entry takes the given spelling, so find() and the
    // written list agree on the name.
    written.emplace_back(*name, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace halvorin

#include "memory_files.h"

#include "errors.h"
#include "names.h"
#include "rawdata.h"
#include "side_file_write.h"

#include <algorithm>
#include <cerrno>

namespace halvorin {
namespace {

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

std::size_t MemoryFiles::read(RawData& raw, const std::filesystem::path& path,
                              std::size_t maxBytes) {
    const File* file = given(path);
    if (!file) throw IoError(path, ENOENT);
    maxBytes = std::min(maxBytes, raw.sizeCap());
    if (file->bytes.size() > maxBytes) throw TooLargeError(path, file->bytes.size(), maxBytes);
    raw.assign(file->bytes.data(), file->bytes.size());
    return raw.count();
}

std::size_t MemoryFiles::readHead(RawData& raw, const std::filesystem::path& path,
                                  std::size_t maxBytes) {
    const File* file = given(path);
    if (!file) throw IoError(path, ENOENT);
    raw.assign(file->bytes.data(), std::min(file->bytes.size(), maxBytes));
    return raw.count();
}

bool MemoryFiles::writeSide(const std::filesystem::path& path,
                            std::span<const std::uint8_t> bytes) {
    if (const File* file = given(path)) {
        if (std::ranges::equal(file->bytes, bytes)) return false;
        throw IoError(file->path, kSideFileKept, IoDirection::Write);
    }
    for (auto& [name, content] : written)
        if (SameFile(name, path)) {
            if (std::ranges::equal(content, bytes)) return false;
            throw IoError(name, kSideFileKept, IoDirection::Write);
        }
    written.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

bool MemoryFiles::writeNew(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    if (holds(path)) return false;
    written.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return true;
}

} // namespace halvorin

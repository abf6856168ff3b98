#include "side_files.h"

#include "names.h"
#include "rawdata.h"
#include "safe_write.h"

#include <algorithm>

namespace halvorin {

std::filesystem::path SidePath(const std::filesystem::path& base, std::string_view ext) {
    std::filesystem::path path = base;
    path += std::string(ext);
    return path;
}

bool WriteSideFileUnlessExists(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    if (ExistsNoCase(path)) return false;
    // A copy of the label for reading: not worth a disk flush per file.
    return WriteNewFile(path, bytes, Flush::No);
}

void ReplaceSideFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Replace the spelling that is there, so that the folder does not end up with two.
    WriteFileReplacing(FindNoCase(path).value_or(path), bytes, Flush::No);
}

std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept {
    return {raw.data(), std::min(n, raw.count())};
}

} // namespace halvorin

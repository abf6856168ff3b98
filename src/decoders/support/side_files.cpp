#include "side_files.h"

#include "command.h"
#include "labels.h"
#include "memory_files.h"
#include "names.h"
#include "rawdata.h"
#include "safe_write.h"

#include <algorithm>
#include <vector>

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

bool WriteSideFileUnlessExists(DecodeContext& context, const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    if (!context.memory) return WriteSideFileUnlessExists(path, bytes);
    if (context.memory->holds(path)) return false;
    context.memory->write(path, bytes);
    return true;
}

void ReplaceSideFile(DecodeContext& context, const std::filesystem::path& path,
                     std::span<const std::uint8_t> bytes) {
    if (!context.memory) return ReplaceSideFile(path, bytes);
    context.memory->write(path, bytes);
}

void WriteLabelFile(DecodeContext& context, const RawData& raw, const std::filesystem::path& input,
                    std::size_t n) {
    if (!context.memory) return WriteLabelFile(raw, input, n);
    std::vector<std::uint8_t> label(n);
    raw.copy(0, label.data(), n);
    WriteSideFileUnlessExists(context, LabelPath(input), label);
}

std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept {
    return {raw.data(), std::min(n, raw.count())};
}

} // namespace halvorin

#include "side_files.h"

#include "command.h"
#include "errors.h"
#include "label_side_file.h"
#include "memory_files.h"
#include "names.h"
#include "rawdata.h"
#include "side_file_write.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace halvorin {
namespace {

bool SameName(const std::filesystem::path& a, const std::filesystem::path& b) {
    return a.parent_path() == b.parent_path() &&
           EqualsNoCase(a.filename().string(), b.filename().string());
}

// The bytes of the memory file named like path, given or written; nothing when none is.
std::optional<std::span<const std::uint8_t>> Held(const MemoryFiles& memory,
                                                  const std::filesystem::path& path) {
    if (const MemoryFiles::File* given = memory.find(path)) return given->bytes;
    for (const auto& [name, content] : memory.written)
        if (SameName(name, path)) return std::span<const std::uint8_t>(content);
    return std::nullopt;
}

// WriteSideFile's rule against memory files.
bool WriteMemorySideFile(MemoryFiles& memory, const std::filesystem::path& path,
                         std::span<const std::uint8_t> bytes) {
    const auto held = Held(memory, path);
    if (!held) {
        memory.write(path, bytes);
        return true;
    }
    if (std::ranges::equal(*held, bytes)) return false;
    throw IoError(path, kSideFileKept, IoDirection::Write);
}

} // namespace

std::filesystem::path SidePath(const std::filesystem::path& base, std::string_view ext) {
    std::filesystem::path path = base;
    path += std::string(ext);
    return path;
}

bool WriteSideFile(DecodeContext& context, const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) {
    try {
        return context.memory ? WriteMemorySideFile(*context.memory, path, bytes)
                              : WriteSideFile(path, bytes);
    } catch (const IoError& e) {
        if (!context.sideFileError) context.sideFileError = e;
        return false;
    }
}

void WriteLabelFile(DecodeContext& context, const RawData& raw, const std::filesystem::path& input,
                    std::size_t n) {
    std::vector<std::uint8_t> label(n);
    raw.copy(0, label.data(), n);
    WriteSideFile(context, LabelPath(input), label);
}

std::span<const std::uint8_t> LabelBytes(const RawData& raw, std::size_t n) noexcept {
    return {raw.data(), std::min(n, raw.count())};
}

} // namespace halvorin

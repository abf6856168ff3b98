/*
 * Names and writes the files that go beside a decoded picture, through the context's io().
 */
#include "side_files.h"

#include "command.h"
#include "errors.h"
#include "label_side_file.h"
#include "names.h"
#include "rawdata.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace halvorin {

std::filesystem::path SidePath(const std::filesystem::path& base, std::string_view ext) {
    std::filesystem::path path = base;
    // Appends plain characters; operator/= would insert a directory separator.
    path += std::string(ext);
    return path;
}

bool WriteSideFile(DecodeContext& context, const std::filesystem::path& path,
                   std::span<const std::uint8_t> bytes) {
    try {
        // Only IoError is absorbed here; other exceptions pass to the caller.
        return context.io().writeSide(path, bytes);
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
    // A view, not a copy: shorter than n when raw is shorter, and usable only while raw's bytes
    // live.
    return {raw.data(), std::min(n, raw.count())};
}

} // namespace halvorin

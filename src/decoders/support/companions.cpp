#include "companions.h"

#include "input_file.h"
#include "memory_files.h"
#include "names.h"
#include "rawdata.h"

#include <stdexcept>

namespace halvorin {

std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& input,
                                                   std::string_view ext) {
    return FindNoCase(ReplaceExtension(input, ext));
}

std::optional<std::filesystem::path> FindCompanion(const DecodeContext& context,
                                                   const std::filesystem::path& input,
                                                   std::string_view ext) {
    if (!context.memory) return FindCompanion(input, ext);
    const MemoryFiles::File* file = context.memory->find(ReplaceExtension(input, ext));
    if (!file) return std::nullopt;
    return file->path;
}

const RawData& ReadCompanion(DecodeContext& context, std::size_t slot,
                             const std::filesystem::path& companion, std::size_t maxBytes) {
    if (!context.companions || slot >= context.companions->files.size())
        throw std::invalid_argument("no companion buffer for this decoder");
    RawData& buffer = context.companions->files[slot];
    buffer.setSizeCap(maxBytes); // the product's cap, not the listed file's command's
    ReadInputFile(buffer, context.memory, companion, maxBytes);
    return buffer;
}

} // namespace halvorin

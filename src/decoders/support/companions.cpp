#include "companions.h"

#include "input_file.h"
#include "names.h"
#include "rawdata.h"

#include <stdexcept>

namespace halvorin {

std::optional<std::filesystem::path> FindCompanion(const std::filesystem::path& input,
                                                   std::string_view ext) {
    return FindNoCase(ReplaceExtension(input, ext));
}

const RawData& ReadCompanion(DecodeContext& context, std::size_t slot,
                             const std::filesystem::path& companion, std::size_t maxBytes) {
    if (!context.companions || slot >= context.companions->files.size())
        throw std::invalid_argument("no companion buffer for this decoder");
    RawData& buffer = context.companions->files[slot];
    ReadInputFile(buffer, companion, maxBytes);
    return buffer;
}

} // namespace halvorin

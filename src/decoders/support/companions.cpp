/*
 * Finds files that share the input's name but not its extension, and reads them into buffers owned
 * by the decode context. Both go through the context's FileAccess.
 */
#include "companions.h"

#include "names.h"
#include "rawdata.h"

#include <stdexcept>

namespace halvorin {

std::optional<std::filesystem::path>
FindCompanion(FileAccess& files, const std::filesystem::path& input, std::string_view ext) {
    return files.find(ReplaceExtension(input, ext));
}

std::optional<std::filesystem::path> FindCompanion(const DecodeContext& context,
                                                   const std::filesystem::path& input,
                                                   std::string_view ext) {
    return FindCompanion(context.io(), input, ext);
}

// The reference returned is the context's own slot, so another read into the same slot reuses that
// buffer.
const RawData& ReadCompanion(DecodeContext& context, std::size_t slot,
                             const std::filesystem::path& companion, std::size_t maxBytes) {
    // Checked before indexing; a failure is a caller's mistake, hence not a DecodeError about the
    // input.
    if (!context.companions || slot >= context.companions->files.size())
        throw std::invalid_argument("no companion buffer for this decoder");
    RawData& buffer = context.companions->files[slot];
    buffer.setSizeCap(maxBytes); // the product's cap, not the listed file's command's
    context.io().read(buffer, companion, maxBytes);
    return buffer;
}

} // namespace halvorin

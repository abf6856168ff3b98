/*
 * Runs a command's decoder over one file; the in-memory overload points the context at the given
 * files and hands the first one's path to the other.
 */
#include "decode_file.h"

#include "memory_files.h"
#include "rawdata.h"

#include <stdexcept>
#include <utility>

namespace halvorin {

DecodeResult DecodeFile(const Command& command, const std::filesystem::path& input,
                        DecodeContext& context) {
    if (!command.decode) throw std::invalid_argument(command.id + " draws no pictures");
    context.raw.setSizeCap(command.maxInputSize);
    DecodeResult result = command.decode(input, context);
    // An error already in the result wins over the context's.
    if (!result.sideFileError) result.sideFileError = std::move(context.sideFileError);
    return result;
}

DecodeResult DecodeFile(const Command& command, MemoryFiles& files, DecodeContext& context) {
    if (files.files.empty()) throw std::invalid_argument("no file to decode from memory");
    // The context still points at files after the call, so files must outlive any further use of
    // it.
    context.files = &files;
    return DecodeFile(command, files.files.front().path, context);
}

} // namespace halvorin

/*
 * Forwards each read to the context's file access with context.raw as the target, so whatever the
 * buffer held before is given up; the calls differ in their cap and in reading whole or head.
 */
#include "input_file.h"

#include "command.h"
#include "rawdata.h"

namespace halvorin {

std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path) {
    return context.io().read(context.raw, path, context.raw.sizeCap());
}

std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes) {
    return context.io().read(context.raw, path, maxBytes);
}

std::size_t ReadInputHead(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes) {
    return context.io().readHead(context.raw, path, maxBytes);
}

} // namespace halvorin

#include "input_file.h"

#include "command.h"
#include "errors.h"
#include "memory_files.h"
#include "rawdata.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace halvorin {
namespace {

const MemoryFiles::File& InMemory(const MemoryFiles& memory, const std::filesystem::path& path) {
    const MemoryFiles::File* file = memory.find(path);
    if (!file) throw IoError(path, ENOENT);
    return *file;
}

} // namespace

std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Not a regular file or not there: ReadRawFile gives the system's own reason.
    if (!ec && size > maxBytes) throw TooLargeError(path, size, maxBytes);
    const std::size_t count = ReadRawFile(raw, path);
    if (count > maxBytes) throw TooLargeError(path, count, maxBytes);
    return count;
}

std::size_t ReadInputFile(RawData& raw, const MemoryFiles* memory,
                          const std::filesystem::path& path, std::size_t maxBytes) {
    if (!memory) return ReadInputFile(raw, path, maxBytes);
    const auto bytes = InMemory(*memory, path).bytes;
    if (bytes.size() > maxBytes) throw TooLargeError(path, bytes.size(), maxBytes);
    if (bytes.size() > raw.sizeCap()) throw TooLargeError(path, bytes.size(), raw.sizeCap());
    raw.assign(bytes.data(), bytes.size());
    return raw.count();
}

std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes) {
    return ReadInputFile(context.raw, context.memory, path, maxBytes);
}

std::size_t ReadInputHead(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes) {
    if (!context.memory) return ReadRawHead(context.raw, path, maxBytes);
    const auto bytes = InMemory(*context.memory, path).bytes;
    context.raw.assign(bytes.data(), std::min(bytes.size(), maxBytes));
    return context.raw.count();
}

} // namespace halvorin

#include "input_file.h"

#include "errors.h"
#include "rawdata.h"

#include <string>
#include <system_error>

namespace halvorin {
namespace {

std::string TooLarge(std::uintmax_t size, std::size_t maxBytes) {
    return "a file of " + std::to_string(size) + " bytes is larger than any of this product (" +
           std::to_string(maxBytes) + " bytes at most)";
}

} // namespace

std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Not a regular file or not there: ReadRawFile gives the system's own reason.
    if (!ec && size > maxBytes) throw IoError(path, TooLarge(size, maxBytes));
    const std::size_t count = ReadRawFile(raw, path);
    if (count > maxBytes) throw IoError(path, TooLarge(count, maxBytes));
    return count;
}

} // namespace halvorin

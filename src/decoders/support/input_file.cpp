#include "input_file.h"

#include "errors.h"
#include "rawdata.h"

#include <system_error>

namespace halvorin {

std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // Not a regular file or not there: ReadRawFile gives the system's own reason.
    if (!ec && size > maxBytes) throw TooLargeError(path, size, maxBytes);
    const std::size_t count = ReadRawFile(raw, path);
    if (count > maxBytes) throw TooLargeError(path, count, maxBytes);
    return count;
}

} // namespace halvorin

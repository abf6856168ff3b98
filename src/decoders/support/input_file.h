#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;

// ReadRawFile for a product whose files are never larger than maxBytes: the size is
// checked before anything is read or allocated, so a huge file that merely matches a mask
// costs neither memory nor time. Throws IoError naming the path (also for a file that
// grew past the cap while it was read).
std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes);

} // namespace halvorin

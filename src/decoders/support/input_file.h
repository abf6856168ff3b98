#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;

// ReadRawFile for a product whose files are never larger than maxBytes: the size is
// checked before anything is read or allocated, so a huge file that merely matches a mask
// costs neither memory nor time. The run already refuses inputs above the command's
// maxInputSize (raw.sizeCap()); set that to the same figure, so that the refusal comes
// before the file is opened. Throws TooLargeError naming the path (also for a file that
// grew past the cap while it was read), IoError for one that cannot be read.
std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes);

} // namespace halvorin

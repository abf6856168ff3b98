#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

struct DecodeContext;

// The listed file whole into context.raw, through the context's files. A product's largest
// file is its command's maxInputSize, which the decode sets as the buffer's cap: the size
// is checked before anything is read or allocated, so a huge file that merely matches a
// mask costs neither memory nor time. Throws TooLargeError naming the path (also for a file
// that grew past the cap while it was read), IoError for one that cannot be read.
std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path);

// The same under a tighter cap of the decoder's own (a label file beside its image).
std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes);

// At most maxBytes from the start of a file beside the input (a label), into context.raw.
std::size_t ReadInputHead(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes);

} // namespace halvorin

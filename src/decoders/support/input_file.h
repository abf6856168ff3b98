#pragma once

#include <cstddef>
#include <filesystem>

namespace halvorin {

class RawData;
struct DecodeContext;
struct MemoryFiles;

// ReadRawFile for a product whose files are never larger than maxBytes: the size is
// checked before anything is read or allocated, so a huge file that merely matches a mask
// costs neither memory nor time. The run already refuses inputs above the command's
// maxInputSize (raw.sizeCap()); set that to the same figure, so that the refusal comes
// before the file is opened. Throws TooLargeError naming the path (also for a file that
// grew past the cap while it was read), IoError for one that cannot be read.
std::size_t ReadInputFile(RawData& raw, const std::filesystem::path& path, std::size_t maxBytes);

// The same from memory when memory is set: the file given there (IoError "not found"
// when it is not), measured against the same caps.
std::size_t ReadInputFile(RawData& raw, const MemoryFiles* memory,
                          const std::filesystem::path& path, std::size_t maxBytes);

// What decoders call: into context.raw, from the context's memory files when it has them.
std::size_t ReadInputFile(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes);

// At most maxBytes from the start of a file beside the input (a label), into context.raw.
std::size_t ReadInputHead(DecodeContext& context, const std::filesystem::path& path,
                          std::size_t maxBytes);

} // namespace halvorin

#pragma once

#include "command.h"

#include <filesystem>

namespace halvorin {

struct MemoryFiles;

// One file through its command's decoder, the same for every caller: the run, the fuzz
// harness, the tests and the benchmarks. The buffer's cap becomes the product's largest
// file (Command::maxInputSize, stated nowhere else), and a side file the decoder could
// not write comes back in the result. Throws what the decoder throws.
DecodeResult DecodeFile(const Command& command, const std::filesystem::path& input,
                        DecodeContext& context);

// The first of files, with the others as its companions, from memory: nothing touches
// the disk. std::invalid_argument without files or for a command that draws nothing.
DecodeResult DecodeFile(const Command& command, MemoryFiles& files, DecodeContext& context);

} // namespace halvorin

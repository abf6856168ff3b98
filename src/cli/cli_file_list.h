#pragma once

#include <filesystem>
#include <iosfwd>
#include <vector>

namespace halvorin::cli {

// The files of --files-from: one path a line, or NUL-separated (-0), which is the only
// form that carries every name (a newline is a legal character in a file name). Empty
// entries are dropped; nothing in an entry is special (a leading dash is part of the
// name). A relative entry is taken relative to start when one is given.
std::vector<std::filesystem::path> ReadFileList(std::istream& in, bool nulSeparated,
                                                const std::filesystem::path& start);

} // namespace halvorin::cli

/*
 * Splits a stream at newlines or NUL bytes into paths, in the order read, and puts the start
 * folder in front of the relative ones when one is given.
 */
#include "cli_file_list.h"

#include <istream>
#include <string>

namespace halvorin::cli {

std::vector<std::filesystem::path> ReadFileList(std::istream& in, bool nulSeparated,
                                                const std::filesystem::path& start) {
    std::vector<std::filesystem::path> files;
    std::string entry;
    while (std::getline(in, entry, nulSeparated ? '\0' : '\n')) {
        if (entry.empty()) continue;
        const std::filesystem::path path(entry);
        files.push_back(start.empty() || path.is_absolute() ? path : start / path);
    }
    return files;
}

} // namespace halvorin::cli

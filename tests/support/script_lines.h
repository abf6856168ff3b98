#pragma once

// Reading back what the decompression script writer wrote, line by line.
#include "shell_quote.h"
#include "temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::test {

inline std::string ReadText(const std::filesystem::path& path) {
    const auto bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < text.size()) {
        const auto end = text.find('\n', from);
        lines.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The two lines of each file in a script, without the script's header and ending.
inline std::vector<std::string> FileLines(const std::string& text) {
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
        if (line.starts_with("cd -- ") || line.starts_with("pcdcomp ")) lines.push_back(line);
    return lines;
}

inline std::string CdLine(const std::filesystem::path& folder) {
    return "cd -- " + ShellQuote(folder.string()) + " &&";
}

} // namespace halvorin::test

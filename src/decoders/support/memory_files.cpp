/*
 * Serves a decoder from a list of byte spans and collects what it writes, matching names without
 * regard to case. DecodeFromMemory hooks the list into the context before it calls the command,
 * which is what directs the decoder's file access here.
 */
#include "memory_files.h"

#include "names.h"

#include <algorithm>
#include <stdexcept>

namespace halvorin {
namespace {

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    // Only the file name ignores case; the folder must match as spelt.
    return a.parent_path() == b.parent_path() &&
           EqualsNoCase(a.filename().string(), b.filename().string());
}

} // namespace

const MemoryFiles::File* MemoryFiles::find(const std::filesystem::path& path) const {
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const File& f) { return SameFile(f.path, path); });
    return found == files.end() ? nullptr : &*found;
}

bool MemoryFiles::holds(const std::filesystem::path& path) const {
    // Written files count as present, though find does not return them.
    return find(path) || std::any_of(written.begin(), written.end(),
                                     [&](const auto& w) { return SameFile(w.first, path); });
}

void MemoryFiles::write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    // Writing again under another spelling replaces the content and keeps the first name.
    for (auto& [name, content] : written)
        if (SameFile(name, path)) {
            content.assign(bytes.begin(), bytes.end());
            return;
        }
    written.emplace_back(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

DecodeResult DecodeFromMemory(const Command& command, MemoryFiles& files, DecodeContext& context) {
    if (files.files.empty() || !command.decode)
        throw std::invalid_argument("nothing to decode from memory");
    context.memory = &files;
    return command.decode(files.files.front().path, context);
}

} // namespace halvorin

#include "recognise.h"

#include "errors.h"
#include "find_files.h"
#include "rawdata.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace halvorin {
namespace fs = std::filesystem;

namespace {

bool MatchesAny(const std::string& name, const std::vector<std::string>& masks) {
    return std::any_of(masks.begin(), masks.end(),
                       [&](const std::string& mask) { return MatchesMask(name, mask); });
}

} // namespace

const Command* RecogniseProduct(const std::vector<Command>& commands, const fs::path& input,
                                RawData& head, FileAccess& files) {
    return RecogniseFile(commands, input, head, files).product;
}

Specificity RecogniseAs(const Command& command, const fs::path& input, RawData& head,
                        FileAccess& files) {
    if (!command.recognise) return kNotThis;
    files.readHead(head, input, FileHead::kBytes);
    const std::uint64_t size = head.identity() ? head.identity()->size : head.count();
    return command.recognise(FileHead{input, size, head, &files});
}

Recognised RecogniseFile(const std::vector<Command>& commands, const fs::path& input, RawData& head,
                         FileAccess& files) {
    const std::string name = input.filename().string();
    // Names first: most files of an archive tree are pictures, tables and side files that
    // no product's mask lets in, and those are never read.
    std::vector<const Command*> candidates;
    for (const Command& command : commands)
        if (command.recognise && MatchesAny(name, command.masks) &&
            (!command.nameFilter || command.nameFilter(input)))
            candidates.push_back(&command);
    if (candidates.empty()) return {};
    for (const Command& command : commands)
        if (command.ownsCompanion && command.ownsCompanion(input, files)) return {};

    try {
        files.readHead(head, input, FileHead::kBytes);
    } catch (const IoError& e) {
        // Gone since the search: deleted with another file's product (a second pass
        // takes its compressed original along). Nothing is left to convert or to lose.
        if (e.error() == ENOENT) return {};
        throw;
    }
    const std::uint64_t size = head.identity() ? head.identity()->size : head.count();
    const FileHead file{input, size, head, &files};
    const Command* best = nullptr;
    Specificity bestScore = kNotThis;
    for (const Command* command : candidates) {
        const Specificity score = command->recognise(file);
        if (score > bestScore) {
            best = command;
            bestScore = score;
        }
    }
    return {best, bestScore};
}

std::vector<std::string> RecognisedMasks(const std::vector<Command>& commands) {
    std::vector<std::string> masks;
    for (const Command& command : commands) {
        if (!command.recognise) continue;
        for (const std::string& mask : command.masks)
            if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
    }
    return masks;
}

} // namespace halvorin

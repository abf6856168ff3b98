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

bool ListsByName(const Command& command, const fs::path& input, FileAccess& files) {
    return MatchesAny(input.filename().string(), command.masks) &&
           (!command.nameFilter || command.nameFilter(input, files));
}

// Where the content says no more for one product than for another (Mariner 9's and 10's
// raw frames, a decompressed image beside a compressed one that names no spacecraft), the
// name is what is left: the product whose menu command lists it, else the earlier one.
bool BreaksTie(const Command& challenger, const Command& best, const fs::path& input,
               FileAccess& files) {
    return !ListsByName(best, input, files) && ListsByName(challenger, input, files);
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

std::vector<std::string> AutoMasks(const Command& command) {
    std::vector<std::string> masks;
    for (const std::string& mask : command.masks) {
        const auto dot = mask.rfind('.');
        std::string any = dot == std::string::npos ? std::string("*") : "*" + mask.substr(dot);
        if (std::find(masks.begin(), masks.end(), any) == masks.end())
            masks.push_back(std::move(any));
    }
    return masks;
}

bool AutoCandidate(const Command& command, const fs::path& input) {
    return command.recognise && MatchesAny(input.filename().string(), AutoMasks(command)) &&
           (!command.extensionFilter || command.extensionFilter(input));
}

bool AnyAutoCandidate(const std::vector<Command>& commands, const fs::path& input) {
    return std::any_of(commands.begin(), commands.end(),
                       [&](const Command& command) { return AutoCandidate(command, input); });
}

Recognised RecogniseFile(const std::vector<Command>& commands, const fs::path& input, RawData& head,
                         FileAccess& files) {
    // Extensions first: most files of an archive tree are pictures, tables and side files
    // that no product's extension lets in, and those are never read.
    std::vector<const Command*> candidates;
    for (const Command& command : commands)
        if (AutoCandidate(command, input)) candidates.push_back(&command);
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
        if (score > bestScore ||
            (score == bestScore && score != kNotThis && BreaksTie(*command, *best, input, files))) {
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
        for (const std::string& mask : AutoMasks(command))
            if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
    }
    return masks;
}

} // namespace halvorin

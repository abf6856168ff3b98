/*
 * Builds a corpus by repeating a few real sample frames under generated names. The command picks a
 * table row, whose sources are read into memory and then written out in rotation. Samples that
 * can't be read are left out, and folders are created only once at least one frame has loaded.
 */
#include "real_corpus.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace halvorin::bench {
namespace {

struct CorpusKind {
    std::string_view command;
    const char* nameFormat; // printf format of one number
    std::vector<const char*> sources;
};

// Numbers start at 1000, so "%04dr.img" keeps its five-character stem for up to 9000 files.
const CorpusKind kKinds[] = {
    {"galileo",
     "%04dr.img", // "?????.img" with a numeric head, as the command's name filter wants
     {"galileo/6300r.img", "galileo/C0532836239R.IMG", "galileo/C0003061900R.IMG"}},
    {"voyager-pass2",
     "c%07d.xxx",
     {"imq/real/C2064910.raw4", "imq/real/C2065022.raw4", "imq/real/c4400436.raw4"}},
    {"viking-orbiter-pass2", "f%06d.xxx", {"imq/real/F427A03.raw4"}},
};

// A file that can't be opened yields an empty vector, which the caller treats as a missing sample.
std::vector<char> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

std::size_t WriteRealCorpus(const std::filesystem::path& samples, std::string_view command,
                            const std::filesystem::path& folder, std::size_t count) {
    for (const CorpusKind& kind : kKinds) {
        if (kind.command != command) continue;
        std::vector<std::vector<char>> frames;
        for (const char* source : kind.sources) {
            auto bytes = ReadAll(samples / source);
            if (!bytes.empty()) frames.push_back(std::move(bytes));
        }
        if (frames.empty()) return 0;
        for (int sub = 0; sub < 10; ++sub)
            std::filesystem::create_directories(folder / std::to_string(sub));
        for (std::size_t i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, kind.nameFormat, static_cast<int>(1000 + i));
            // With three frames, files 0, 3 and 6 share the first; if one sample is missing, the
            // other two alternate.
            const std::vector<char>& bytes = frames[i % frames.size()];
            std::ofstream(folder / std::to_string(i % 10) / name, std::ios::binary)
                .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        return frames.size();
    }
    return 0;
}

} // namespace halvorin::bench

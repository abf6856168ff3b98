// Writes a corpus for whole runs of the two VICAR commands, copied byte for byte from the
// real frames of the sample folder in turn and named as the commands search them:
//   cassini          N1489034146_2 (8-bit 1024²), N1727539187_1 (16-bit 1024²),
//                    N1488210398_2 (8-bit 512², end-of-file label), as "N*.img"
//   voyager-cleaned  V1NA_0946940 (BYTE 800²), C2069302_GEOMED ('HALF' 1000²), as
//                    "c*CLEANED.img"
// usage: vicar_corpus COMMAND FOLDER COUNT [SAMPLES]; then bench_run --corpus COMMAND FOLDER.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Source {
    const char* file;
    const char* prefix; // the name's start, before the running number
    const char* suffix;
};

std::vector<Source> Sources(const std::string& command) {
    if (command == "cassini")
        return {{"cassini/N1489034146_2.IMG", "N", "_2.IMG"},
                {"cassini/N1727539187_1.IMG", "N", "_1.IMG"},
                {"cassini/N1488210398_2.IMG", "N", "_2.IMG"}};
    if (command == "voyager-cleaned")
        return {{"voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "c", "CLEANED.img"},
                {"voyager_vicar/C2069302_GEOMED.IMG", "c", "CLEANED.img"}};
    return {};
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: vicar_corpus cassini|voyager-cleaned FOLDER COUNT [SAMPLES]\n");
        return 2;
    }
    const std::vector<Source> sources = Sources(argv[1]);
    const fs::path folder = argv[2];
    const long count = std::atol(argv[3]);
    const fs::path samples = argc == 5 ? fs::path(argv[4]) : fs::path(HALVORIN_SAMPLES_DIR);
    if (sources.empty() || count < 1) {
        std::fprintf(stderr, "vicar_corpus: unknown command or count\n");
        return 2;
    }
    for (const Source& s : sources)
        if (!fs::exists(samples / s.file)) {
            std::fprintf(stderr, "vicar_corpus: no sample %s\n", (samples / s.file).c_str());
            return 1;
        }
    for (long i = 0; i < count; ++i) {
        const Source& s = sources[static_cast<std::size_t>(i) % sources.size()];
        const fs::path sub = folder / std::to_string(i % 10);
        fs::create_directories(sub);
        char number[32];
        std::snprintf(number, sizeof number, "%07ld", 1000000 + i);
        fs::copy_file(samples / s.file, sub / (s.prefix + std::string(number) + s.suffix),
                      fs::copy_options::overwrite_existing);
    }
    return 0;
}

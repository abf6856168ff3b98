// For the whole-run figures of the PDS-labelled products: decodes every file of a
// command's corpus (bench/pds_corpus) in memory and PNG-encodes its picture, timing the
// decoding and the encoding apart, so that a run's time per file can be set against
// encoding the same pictures alone.
//
//   pds_encode CORPUS [COMMAND...]     (default: all five commands)
//
// Times are thread CPU time per file.
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "picture.h"
#include "rawdata.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;

// Thread CPU time: the machine is shared, and waiting for a core is no work of ours.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

bool Listed(const halvorin::Command& command, const fs::path& path) {
    const std::string name = path.filename().string();
    for (const std::string& mask : command.masks)
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return !command.nameFilter || command.nameFilter(path, halvorin::PlainDisk());
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pds_encode CORPUS [COMMAND...]\n");
        return 2;
    }
    std::vector<std::string> ids(argv + 2, argv + argc);
    if (ids.empty()) ids = {"pathfinder", "mgs", "giotto", "magellan", "messenger"};
    std::printf("%-11s %6s %12s %12s %10s\n", "command", "files", "decode ms", "encode ms",
                "PNG KB");
    for (const std::string& id : ids) {
        const halvorin::Command* command = halvorin::FindCommand(id);
        if (!command) return 2;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(argv[1]) / id))
            if (entry.is_regular_file() && Listed(*command, entry.path()))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());

        halvorin::RawData raw;
        halvorin::Bitmap bitmap;
        halvorin::BrightnessRange range;
        halvorin::CompanionBuffers companions;
        double decode = 0, encode = 0;
        std::size_t bytes = 0;
        for (const fs::path& file : files) {
            halvorin::DecodeContext context{raw, bitmap, range, false, file, &companions};
            const double t0 = CpuMs();
            halvorin::DecodeFile(*command, file, context);
            const double t1 = CpuMs();
            bytes += halvorin::EncodePng(bitmap).size();
            const double t2 = CpuMs();
            decode += t1 - t0;
            encode += t2 - t1;
        }
        const double n = files.empty() ? 1.0 : static_cast<double>(files.size());
        std::printf("%-11s %6zu %12.2f %12.2f %10.0f\n", id.c_str(), files.size(), decode / n,
                    encode / n, static_cast<double>(bytes) / n / 1024);
    }
    return 0;
}

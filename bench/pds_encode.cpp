// For the whole-run figures of the PDS-labelled products: decodes every file of a
// command's corpus (bench/pds_corpus) in memory and PNG-encodes its picture, timing the
// decoding and the encoding apart, so that a run's time per file can be set against
// encoding the same pictures alone.
//
//   pds_encode CORPUS [COMMAND...]     (default: all five commands)
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "picture.h"
#include "rawdata.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fnmatch.h>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

bool Listed(const halvorin::Command& command, const fs::path& path) {
    const std::string name = path.filename().string();
    for (const std::string& mask : command.masks)
        if (fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) == 0)
            return !command.nameFilter || command.nameFilter(path);
    return false;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pds_encode CORPUS [COMMAND...]\n");
        return 2;
    }
    std::vector<std::string> ids(argv + 2, argv + argc);
    if (ids.empty()) ids = {"pathfinder", "mgs", "giotto", "magellan", "messenger"};
    std::printf("%-11s %6s %12s %12s %10s\n", "command", "files", "decode ms", "encode ms", "PNG KB");
    for (const std::string& id : ids) {
        const halvorin::Command* command = halvorin::FindCommand(id);
        if (!command) return 2;
        std::vector<fs::path> files;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(argv[1]) / id))
            if (entry.is_regular_file() && Listed(*command, entry.path())) files.push_back(entry.path());
        std::sort(files.begin(), files.end());

        halvorin::RawData raw;
        halvorin::Bitmap bitmap(command->fixedWidth, command->fixedHeight, halvorin::PixelFormat::Grey8);
        halvorin::BrightnessRange range;
        halvorin::CompanionBuffers companions;
        Clock::duration decode{}, encode{};
        std::size_t bytes = 0;
        for (const fs::path& file : files) {
            halvorin::DecodeContext context{raw, bitmap, range, false, file, &companions};
            const auto t0 = Clock::now();
            const halvorin::DecodeResult result = command->decode(file, context);
            if (command->result == halvorin::ResultUse::Height) bitmap.setHeight(result.rows);
            const auto t1 = Clock::now();
            bytes += halvorin::EncodePng(bitmap).size();
            const auto t2 = Clock::now();
            decode += t1 - t0;
            encode += t2 - t1;
        }
        const double n = files.empty() ? 1.0 : static_cast<double>(files.size());
        std::printf("%-11s %6zu %12.2f %12.2f %10.0f\n", id.c_str(), files.size(), Ms(decode) / n,
                    Ms(encode) / n, static_cast<double>(bytes) / n / 1024);
    }
    return 0;
}

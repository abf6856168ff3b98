// Encoding speed and output size of every picture writer on frames of the sizes the
// missions produce. Prints one line per writer and picture; see docs/performance.md.
//
//   bench_encode [--seconds S] [--quick] [--only TEXT] [--samples DIR] [--save DIR]
//
// --only keeps the writers whose name contains TEXT.
// Besides three synthetic frames (800 x 800 and 1024 x 1024 grey, 830 x 800 colour) it
// measures real frames from the sample folder when that is present. --save also times
// SavePicture (encoding plus the safe write with its fsync) into DIR.
//
// Speed is measured as thread CPU time, so builds running beside the benchmark on a
// shared machine disturb the figures less; wall-clock figures are printed as well.

#include "bitmap.h"
#include "encode_libpng.h"
#include "encode_pictures.h"
#include "picture.h"
#include "png_encoding.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

namespace hb = halvorin::bench;
using halvorin::Bitmap;
using halvorin::PngFilter;

namespace {

using Encoder = std::function<std::vector<std::uint8_t>(const Bitmap&)>;

struct Writer {
    std::string name;
    Encoder encode;
};

using Picture = hb::NamedPicture;

double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void Measure(const Writer& writer, const Picture& picture, double seconds) {
    const double pixelBytes = static_cast<double>(picture.bitmap.pixels().size());
    std::size_t size = writer.encode(picture.bitmap).size(); // warm-up
    int count = 0;
    const double cpu0 = ThreadSeconds();
    const double wall0 = WallSeconds();
    double cpu = 0;
    while (count < 3 || cpu < seconds) {
        size = writer.encode(picture.bitmap).size();
        ++count;
        cpu = ThreadSeconds() - cpu0;
    }
    const double wall = WallSeconds() - wall0;
    std::printf("%-24s %-18s %6d %9.1f %8.1f %8.1f %10zu %6.1f%%\n", writer.name.c_str(),
                picture.name.c_str(), count, count / cpu, pixelBytes * count / cpu / 1e6,
                pixelBytes * count / wall / 1e6, size,
                100.0 * static_cast<double>(size) / pixelBytes);
    std::fflush(stdout);
}

std::vector<Writer> Writers(bool quick) {
    std::vector<Writer> writers = {
        {"PNG (EncodePng)", halvorin::EncodePng},
        {"JPG q90", halvorin::EncodeJpeg},
        {"GIF",
         [](const Bitmap& b) { return halvorin::EncodeGif(b, halvorin::rmQuantizeWindows); }},
        {"BMP", halvorin::EncodeBmp},
    };
    if (quick) return writers;
    writers.push_back({"libpng zlib6 adaptive",
                       [](const Bitmap& b) { return hb::EncodePngLibpng(b, 6, PNG_ALL_FILTERS); }});
    for (int level : {1, 3})
        for (auto [filter, name] : {std::pair{PNG_FILTER_UP, "Up"},
                                    {PNG_FILTER_PAETH, "Paeth"},
                                    {PNG_ALL_FILTERS, "adaptive"}})
            writers.push_back({"libpng zlib" + std::to_string(level) + " " + name,
                               [level, filter](const Bitmap& b) {
                                   return hb::EncodePngLibpng(b, level, filter);
                               }});
    for (int level : {1, 2, 6})
        for (auto [filter, name] : {std::pair{PngFilter::None, "None"},
                                    {PngFilter::Sub, "Sub"},
                                    {PngFilter::Up, "Up"},
                                    {PngFilter::Average, "Average"},
                                    {PngFilter::Paeth, "Paeth"}})
            writers.push_back({"libdeflate" + std::to_string(level) + " " + name,
                               [level, filter](const Bitmap& b) {
                                   return halvorin::EncodePngDeflate(b, filter, level);
                               }});
    return writers;
}

void MeasureSaving(const Picture& picture, const std::filesystem::path& folder, double seconds) {
    int count = 0;
    const double wall0 = WallSeconds();
    double wall = 0;
    while (count < 3 || wall < seconds) {
        halvorin::SavePicture(picture.bitmap, folder / "frame", halvorin::kFormatPng, 0);
        ++count;
        wall = WallSeconds() - wall0;
    }
    std::printf("SavePicture PNG (with fsync) %-16s %6d %9.1f pictures/s wall\n",
                picture.name.c_str(), count, count / wall);
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 1.0;
    bool quick = false;
    std::filesystem::path saveFolder;
    std::filesystem::path samples = HALVORIN_SAMPLES_DIR;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--quick") {
            quick = true;
            seconds = 0.2;
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::atof(argv[++i]);
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--samples" && i + 1 < argc) {
            samples = argv[++i];
        } else if (arg == "--save" && i + 1 < argc) {
            saveFolder = argv[++i];
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--seconds S] [--quick] [--only TEXT] [--samples DIR] [--save DIR]\n",
                argv[0]);
            return 2;
        }
    }

    std::vector<Picture> pictures;
    pictures.push_back({"grey 800x800", hb::PlanetFrame(800, 800)});
    pictures.push_back({"grey 1024x1024", hb::PlanetFrame(1024, 1024)});
    pictures.push_back({"colour 830x800", hb::LanderPanorama(830, 800)});
    for (Picture& frame : hb::RealFrames(samples)) pictures.push_back(std::move(frame));
    std::printf("%-24s %-18s %6s %9s %8s %8s %10s %7s\n", "writer", "picture", "runs", "pics/s",
                "MB/s", "MB/s wl", "bytes", "size");
    for (const Writer& writer : Writers(quick))
        if (writer.name.find(only) != std::string::npos)
            for (const Picture& picture : pictures) Measure(writer, picture, seconds);

    if (!saveFolder.empty())
        for (const Picture& picture : pictures) MeasureSaving(picture, saveFolder, seconds);
    return 0;
}

// Encoding speed and output size of every picture writer on frames of the sizes the
// missions produce, with the PNG alternatives we chose from; see docs/performance.md.
//
//   bench_encode [--seconds S] [--quick] [--only TEXT] [--samples DIR] [--save DIR]
//
// Besides three synthetic frames (800 x 800 and 1024 x 1024 grey, 830 x 800 colour) it
// measures real frames from the sample folder when that is present, and real 16-bit
// frames as 16-bit PNGs against libpng. --only keeps the
// writers whose name contains TEXT; --quick leaves out the PNG alternatives; --save
// also times SavePicture (encoding plus the safe write) into DIR.
//
// On a shared virtual machine the speed of the host drifts by tens of per cent within
// minutes, so the writers of one picture take turns in rounds instead of running one
// after the other: the drift then falls on all of them alike and their ratios hold.
// Speed is thread CPU time; the wall-clock figure beside it shows what waiting added.

#include "bitmap.h"
#include "encode_libpng.h"
#include "encode_pictures.h"
#include "jpeg_encoding.h"
#include "picture.h"
#include "picture_encoder.h"
#include "png_encoding.h"
#include "safe_write.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <png.h>
#include <string>
#include <vector>

namespace hb = halvorin::bench;
using halvorin::Bitmap;
using halvorin::PngFilter;

namespace {

// Encodes and returns the file size.
using Encoder = std::function<std::size_t(const Bitmap&)>;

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

struct Tally {
    int runs = 0;
    int perTurn = 1; // enough runs for a turn of about 10 ms
    double cpu = 0;
    double wall = 0;
    std::size_t size = 0;
};

void Turn(const Writer& writer, const Bitmap& bitmap, Tally& tally) {
    const double cpu0 = ThreadSeconds();
    const double wall0 = WallSeconds();
    for (int i = 0; i < tally.perTurn; ++i) tally.size = writer.encode(bitmap);
    tally.cpu += ThreadSeconds() - cpu0;
    tally.wall += WallSeconds() - wall0;
    tally.runs += tally.perTurn;
}

void MeasurePicture(const std::vector<Writer>& writers, const Picture& picture, double seconds) {
    std::vector<Tally> tallies(writers.size());
    for (std::size_t w = 0; w < writers.size(); ++w) { // warm-up, and the turn length
        const double cpu0 = ThreadSeconds();
        writers[w].encode(picture.bitmap);
        const double once = std::max(ThreadSeconds() - cpu0, 1e-6);
        tallies[w].perTurn = std::max(1, static_cast<int>(0.01 / once));
    }
    const double budget = seconds * static_cast<double>(writers.size());
    double spent = 0;
    for (int round = 0; round < 3 || spent < budget; ++round) {
        spent = 0;
        for (std::size_t w = 0; w < writers.size(); ++w) {
            Turn(writers[w], picture.bitmap, tallies[w]);
            spent += tallies[w].cpu;
        }
    }

    // A 16-bit picture's throughput counts its samples' bytes.
    const Bitmap& b = picture.bitmap;
    const double pixelBytes = static_cast<double>(
        b.hasWords() ? b.wordStride() * static_cast<std::size_t>(b.height()) : b.pixels().size());
    std::printf("\n%s (%.0f kB of pixels)\n", picture.name.c_str(), pixelBytes / 1000);
    std::printf("  %-24s %7s %9s %8s %8s %10s %7s\n", "writer", "runs", "pics/s", "MB/s", "MB/s wl",
                "bytes", "size");
    for (std::size_t w = 0; w < writers.size(); ++w) {
        const Tally& t = tallies[w];
        std::printf("  %-24s %7d %9.1f %8.1f %8.1f %10zu %6.1f%%\n", writers[w].name.c_str(),
                    t.runs, t.runs / t.cpu, pixelBytes * t.runs / t.cpu / 1e6,
                    pixelBytes * t.runs / t.wall / 1e6, t.size,
                    100.0 * static_cast<double>(t.size) / pixelBytes);
    }
    std::fflush(stdout);
}

// The writers as a run uses them: one encoder kept from picture to picture.
Encoder Kept(std::uint8_t format, std::uint8_t reduction = halvorin::rmGrayScale) {
    auto encoder = std::make_shared<halvorin::PictureEncoder>();
    return [=](const Bitmap& b) { return encoder->encode(b, format, reduction).size(); };
}

template <typename F> Encoder Sized(F encode) {
    return [=](const Bitmap& b) { return encode(b).size(); };
}

Encoder KeptJpeg(bool optimise) {
    auto encoder = std::make_shared<halvorin::JpegEncoder>();
    return [=](const Bitmap& b) {
        return encoder->encode(b, halvorin::JpegSettings{90, optimise}).size();
    };
}

std::vector<Writer> Writers(bool quick) {
    std::vector<Writer> writers = {
        {"PNG (run's encoder)", Kept(halvorin::kFormatPng)},
        {"JPG q90 (run's encoder)", Kept(halvorin::kFormatJpg)},
        {"GIF (run's encoder)", Kept(halvorin::kFormatGif, halvorin::rmQuantizeWindows)},
        {"BMP (run's encoder)", Kept(halvorin::kFormatBmp)},
    };
    if (quick) return writers;
    writers.push_back({"PNG (EncodePng, fresh)", Sized(halvorin::EncodePng)});
    writers.push_back({"JPG q90 standard tables", KeptJpeg(false)});
    writers.push_back({"JPG q90 optimised tables", KeptJpeg(true)});
    writers.push_back({"libpng zlib6 adaptive", Sized([](const Bitmap& b) {
                           return hb::EncodePngLibpng(b, 6, PNG_ALL_FILTERS);
                       })});
    for (auto [filter, name] : {std::pair{PNG_FILTER_UP, "Up"},
                                {PNG_FILTER_PAETH, "Paeth"},
                                {PNG_ALL_FILTERS, "adaptive"}})
        writers.push_back(
            {std::string("libpng zlib1 ") + name,
             Sized([f = filter](const Bitmap& b) { return hb::EncodePngLibpng(b, 1, f); })});
    for (int level : {1, 2, 6})
        for (auto [filter, name] : {std::pair{PngFilter::None, "None"},
                                    {PngFilter::Sub, "Sub"},
                                    {PngFilter::Up, "Up"},
                                    {PngFilter::Average, "Average"},
                                    {PngFilter::Paeth, "Paeth"}}) {
            auto encoder = std::make_shared<halvorin::PngEncoder>();
            writers.push_back(
                {"libdeflate" + std::to_string(level) + " " + name,
                 [=, f = filter](const Bitmap& b) { return encoder->encode(b, f, level).size(); }});
        }
    return writers;
}

// 16-bit pictures: our PNG writer (what --png16 writes) against libpng at its defaults
// (zlib level 6, adaptive filters) and at level 1 with Paeth.
std::vector<Writer> WordWriters() {
    return {
        {"PNG16 (run's encoder)", Kept(halvorin::kFormatPng)},
        {"libpng16 defaults", Sized([](const Bitmap& b) { return hb::EncodePngLibpng(b, -1, 0); })},
        {"libpng16 zlib1 Paeth",
         Sized([](const Bitmap& b) { return hb::EncodePngLibpng(b, 1, PNG_FILTER_PAETH); })},
    };
}

// A run never replaces a picture, so each save goes to a name freed first (the removal
// is timed with it: a run's folders hold no picture of that name either).
void MeasureSaving(const Picture& picture, const std::filesystem::path& folder, double seconds) {
    halvorin::PictureEncoder encoder;
    for (auto [flush, name] :
         {std::pair{halvorin::Flush::Yes, "flushed"}, {halvorin::Flush::No, "not flushed"}}) {
        int count = 0;
        const double wall0 = WallSeconds();
        double wall = 0;
        while (count < 3 || wall < seconds) {
            std::filesystem::remove(folder / "frame.png");
            halvorin::SavePicture(encoder, picture.bitmap, folder / "frame", halvorin::kFormatPng,
                                  0, flush);
            ++count;
            wall = WallSeconds() - wall0;
        }
        std::printf("  SavePicture PNG, %-12s %-18s %6d %7.1f pictures/s (wall clock)\n", name,
                    picture.name.c_str(), count, count / wall);
    }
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

    std::vector<Writer> writers = Writers(quick);
    std::erase_if(writers, [&](const Writer& w) { return w.name.find(only) == std::string::npos; });
    if (!writers.empty())
        for (const Picture& picture : pictures) MeasurePicture(writers, picture, seconds);
    std::vector<Writer> wordWriters = WordWriters();
    std::erase_if(wordWriters,
                  [&](const Writer& w) { return w.name.find(only) == std::string::npos; });
    if (!wordWriters.empty())
        for (const Picture& picture : hb::RealWordFrames(samples))
            MeasurePicture(wordWriters, picture, seconds);

    if (!saveFolder.empty()) {
        std::printf("\n");
        for (const Picture& picture : pictures) MeasureSaving(picture, saveFolder, seconds);
    }
    return 0;
}

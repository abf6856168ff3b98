// What the percentile stretch costs: its histogram pass timed alone, against converting
// the same real frame (decoding with the stretch, then PNG encoding in memory; writing
// the file would only add to the conversion). Also the whole conversion with the min/max
// stretch and with 16-bit PNG output, for comparison.
//
//   bench_stretch [--seconds S] [--samples DIR]
//
// Times are thread CPU time per file, the median of rounds that take turns (the host's
// speed drifts; see bench/encode_main.cpp).
#include "bitmap.h"
#include "brightness.h"
#include "command.h"
#include "decode_file.h"
#include "percentile.h"
#include "picture.h"
#include "picture_encoder.h"
#include "rawdata.h"
#include "row_layout.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using namespace halvorin;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Frame {
    const char* name;
    const char* command;
    const char* sample; // below the samples folder
    const char* copyAs; // the name the command's decoder is given
    // Where the drawn samples lie, for the histogram alone (count: the file's size).
    std::function<RowLayout(std::size_t count)> layout;
};

const Frame kFrames[] = {
    {"Cassini 1024x1024 16-bit", "cassini", "cassini/N1727539187_1.IMG", "N1727539187_1.IMG",
     [](std::size_t) { return RowLayout{4144 + 2072, 2072, 24, 1024, 1024, SampleType::U16BE}; }},
    {"Voyager HALF 1000x1000", "voyager-cleaned", "voyager_vicar/C2069302_GEOMED.IMG",
     "c2069302_CLEANED.img",
     [](std::size_t) { return RowLayout{2000, 0, 0, 1000, 1000, SampleType::S16LE}; }},
    // A dark frame (values 0..41): long runs of one byte, the histogram's worst case.
    {"Voyager BYTE 800x800 dark", "voyager-cleaned",
     "voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "c0946940_CLEANED.img",
     [](std::size_t) { return RowLayout{3200, 0, 0, 800, 800, SampleType::U8}; }},
    {"Magellan 1024x1024 8-bit", "magellan", "magellan/FF01.IMG", "FF01.IMG",
     [](std::size_t) { return RowLayout{2048, 0, 0, 1024, 1024, SampleType::U8}; }},
    {"MGS 1024x3200 8-bit", "mgs", "mgs/FHA01118.IMG", "FHA01118.IMG",
     [](std::size_t count) {
         return AtEnd(RowLayout{0, 0, 0, 1024, 3200, SampleType::U8}, count - 3);
     }},
};

struct Worker {
    RawData raw;
    Bitmap bitmap{800, 800, PixelFormat::Grey8};
    BrightnessRange range;
    CompanionBuffers companions;
    PictureEncoder encoder;
};

// Decode with the stretch on in the given mode, then encode the PNG.
void Convert(const Command& command, const fs::path& input, Worker& w, StretchMode mode,
             bool png16) {
    DecodeContext context{w.raw, w.bitmap, w.range, true, input};
    context.companions = &w.companions;
    context.stretchMode = mode;
    context.keepWords = png16;
    DecodeFile(command, input, context);
    w.encoder.encode(w.bitmap, kFormatPng, rmGrayScale);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 1.0;
    fs::path samples = HALVORIN_SAMPLES_DIR;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--samples" && i + 1 < argc)
            samples = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--seconds S] [--samples DIR]\n", argv[0]);
            return 2;
        }
    }
    // The decoders write side files beside their input: work on copies.
    const fs::path work = fs::temp_directory_path() / ("bench_stretch_" + std::to_string(getpid()));
    fs::create_directories(work);

    std::printf("%-26s %10s %12s %12s %12s %9s\n", "frame", "histogram", "conv minmax", "conv pctl",
                "conv pctl16", "hist/conv");
    for (const Frame& f : kFrames) {
        const fs::path input = work / f.copyAs;
        std::error_code error;
        if (!fs::copy_file(samples / f.sample, input, fs::copy_options::overwrite_existing, error))
            continue;
        const Command* command = FindCommand(f.command);
        if (!command) continue;
        Worker w;
        w.raw.setSizeCap(command->maxInputSize);
        ReadRawFile(w.raw, input);
        const RowLayout layout = f.layout(w.raw.count());

        std::vector<double> histogram, minMax, percentile, percentile16;
        const auto timed = [](std::vector<double>& into, auto&& job) {
            const double t0 = CpuMs();
            job();
            into.push_back(CpuMs() - t0);
        };
        double spent = 0;
        for (int round = 0; round < 5 || spent < seconds * 1e3; ++round) {
            const double t0 = CpuMs();
            timed(histogram, [&] { (void)MeasurePercentiles(w.raw, layout); });
            timed(minMax, [&] { Convert(*command, input, w, StretchMode::MinMax, false); });
            timed(percentile, [&] { Convert(*command, input, w, StretchMode::Percentile, false); });
            timed(percentile16,
                  [&] { Convert(*command, input, w, StretchMode::Percentile, true); });
            // The histogram alone reads the raw buffer the conversions just filled.
            ReadRawFile(w.raw, input);
            spent += CpuMs() - t0;
        }
        const double h = Median(histogram), p = Median(percentile);
        std::printf("%-26s %8.2fms %10.2fms %10.2fms %10.2fms %8.1f%%\n", f.name, h, Median(minMax),
                    p, Median(percentile16), 100.0 * h / p);
        std::fflush(stdout);
    }
    fs::remove_all(work);
    return 0;
}

// A whole conversion run in this process against encoding the same pictures alone; see
// docs/performance.md, "Whole runs".
//
//   bench_run [--samples DIR] [--files N] [--rounds R] [--only TEXT] [--single]
//             [--corpus COMMAND FOLDER]...
//
// For each command with real frames in the sample folder (bench/real_corpus) and each
// picture format a run writes, it builds a corpus of N files, runs ConvertTree over it
// once to warm up (keeping the pictures the run drew), then R rounds of: remove the
// pictures, time the run with one worker, then with two, then time one PictureEncoder
// encoding the same pictures in the same order. They take turns, so the host's drift
// falls on all of them; the figures are medians over the rounds, the ratios the medians
// of the rounds' ratios. "faults" are the --jobs 1 run's minor page faults (getrusage)
// per file, "steady" the same from the end of the first file on: the whole run's figure
// also holds its workers' first touch of their buffers, which glibc may or may not have
// kept mapped from the run before. --only keeps the rows whose "command format" contains TEXT;
// --single leaves out the runs with two workers (for valgrind --tool=callgrind, which counts the
// instructions of TimedRun, one run, against PictureEncoder::encode, four times each
// picture: warm-up run, sizes, run, encoding alone).
//
// --corpus measures a command on a folder made elsewhere (a product's own corpus
// generator) instead of the built-in corpora; the pictures in that folder are removed
// before each run and at the end.

#include "bitmap.h"
#include "command.h"
#include "deflate_floor.h"
#include "picture.h"
#include "picture_encoder.h"
#include "real_corpus.h"
#include "run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using halvorin::Bitmap;

namespace {

struct Sample {
    double wall = 0;
    double cpu = 0;
    long faults = 0;
};

Sample Now() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](timeval t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    return {
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
        seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
}

Sample operator-(const Sample& a, const Sample& b) {
    return {a.wall - b.wall, a.cpu - b.cpu, a.faults - b.faults};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The pictures of the warm-up run, kept once per distinct bitmap (the corpus repeats a
// few real frames), and the order the run drew them in.
class Capture : public halvorin::RunObserver {
  public:
    void pictureWritten(const fs::path&, const Bitmap& bitmap) override {
        std::lock_guard lock(mutex_);
        for (std::size_t i = 0; i < distinct_.size(); ++i)
            if (Same(distinct_[i], bitmap)) {
                order_.push_back(i);
                return;
            }
        distinct_.push_back(bitmap);
        order_.push_back(distinct_.size() - 1);
    }
    std::size_t pictures() const { return order_.size(); }
    const Bitmap& picture(std::size_t k) const { return distinct_[order_[k]]; }

  private:
    static bool Same(const Bitmap& a, const Bitmap& b) {
        return a.width() == b.width() && a.height() == b.height() && a.format() == b.format() &&
               a.pixels() == b.pixels();
    }
    std::mutex mutex_;
    std::vector<Bitmap> distinct_;
    std::vector<std::size_t> order_;
};

void RemovePictures(const fs::path& folder) {
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const auto ext = entry.path().extension();
        if (ext == ".png" || ext == ".jpg" || ext == ".gif") pictures.push_back(entry.path());
    }
    for (const fs::path& p : pictures) fs::remove(p);
}

// Minor faults between the first file's end and the last one's: a run's steady state,
// without its workers' first touch of their buffers.
class FaultWatch : public halvorin::RunObserver {
  public:
    void fileEnded(std::size_t done, std::size_t total) override {
        if (done == 1) first_ = Now().faults;
        if (done == total && total > 1)
            perFile_ = static_cast<double>(Now().faults - first_) / static_cast<double>(total - 1);
    }
    double perFile() const { return perFile_; }

  private:
    long first_ = 0;
    double perFile_ = 0;
};

struct Row {
    std::vector<double> runMs, pairMs, encodeMs, cpuRatio, wallRatio, faults, steadyFaults;
    std::vector<double> floorRatio; // run CPU / libdeflate alone on the filtered rows (PNG)
    std::vector<double> floorMs;    // libdeflate alone, CPU ms per picture
    std::size_t files = 0;
    std::size_t bytes = 0;
};

halvorin::RunSummary TimedRun(const halvorin::Command& command, const fs::path& corpus,
                              unsigned jobs, halvorin::RunControl& control, Sample& took,
                              halvorin::RunObserver& observer) {
    halvorin::RunSettings settings;
    settings.jobs = jobs;
    RemovePictures(corpus);
    const Sample start = Now();
    const auto summary = halvorin::ConvertTree(command, corpus, settings, control, observer);
    took = Now() - start;
    return summary;
}

void Measure(const halvorin::Command& command, std::uint8_t format, const fs::path& corpus,
             int rounds, bool pairs) {
    halvorin::RunOptions options;
    options.png = format == halvorin::kFormatPng;
    options.jpg = format == halvorin::kFormatJpg;
    options.gif = format == halvorin::kFormatGif;
    halvorin::RunControl control;
    control.setOptions(options);
    const std::string name =
        command.id + " " + std::string(halvorin::FormatExtension(format).substr(1));

    RemovePictures(corpus);
    Capture capture;
    halvorin::RunSettings settings;
    settings.jobs = 1;
    const auto warm = halvorin::ConvertTree(command, corpus, settings, control, capture);
    if (capture.pictures() == 0) {
        std::printf("  %-26s no pictures (%zu files, %zu failed)\n", name.c_str(), warm.files,
                    warm.failed);
        return;
    }
    halvorin::PictureEncoder encoder;
    halvorin::bench::DeflateFloor deflateFloor;
    Row row;
    row.files = capture.pictures();
    for (std::size_t k = 0; k < capture.pictures(); ++k) {
        row.bytes += encoder.encode(capture.picture(k), format, command.gifReduction).size();
        if (format == halvorin::kFormatPng) deflateFloor.add(capture.picture(k));
    }

    const auto perFile = static_cast<double>(row.files);
    for (int round = 0; round < rounds; ++round) {
        Sample run, pair;
        FaultWatch watch;
        halvorin::RunObserver quiet;
        TimedRun(command, corpus, 1, control, run, watch);
        if (pairs) TimedRun(command, corpus, 2, control, pair, quiet);
        const Sample e0 = Now();
        for (std::size_t k = 0; k < capture.pictures(); ++k)
            encoder.encode(capture.picture(k), format, command.gifReduction);
        const Sample encode = Now() - e0;
        if (format == halvorin::kFormatPng) {
            const Sample f0 = Now();
            deflateFloor.compressAll();
            const double floorCpu = (Now() - f0).cpu;
            row.floorRatio.push_back(run.cpu / floorCpu);
            row.floorMs.push_back(1000 * floorCpu / perFile);
        }
        row.runMs.push_back(1000 * run.wall / perFile);
        if (pairs) row.pairMs.push_back(1000 * pair.wall / perFile);
        row.encodeMs.push_back(1000 * encode.wall / perFile);
        row.cpuRatio.push_back(run.cpu / encode.cpu);
        row.wallRatio.push_back(run.wall / encode.wall);
        row.faults.push_back(static_cast<double>(run.faults) / perFile);
        row.steadyFaults.push_back(watch.perFile());
    }
    const double runMs = Median(row.runMs);
    const double pairMs = pairs ? Median(row.pairMs) : runMs; // a blank pair reads as 1 x
    const double floorRatio = row.floorRatio.empty() ? 0 : Median(row.floorRatio);
    const double floorMs = row.floorMs.empty() ? 0 : Median(row.floorMs);
    std::printf("  %-26s %6zu %8.1f %8.1f %6.2f %8.2f %8.2f %7.3f %7.3f %8.2f %7.3f %7.1f %7.2f "
                "%11zu\n",
                name.c_str(), row.files, 1000 / runMs, 1000 / pairMs, runMs / pairMs, runMs,
                Median(row.encodeMs), Median(row.wallRatio), Median(row.cpuRatio), floorMs,
                floorRatio, Median(row.faults), Median(row.steadyFaults), row.bytes);
    std::fflush(stdout);
}

void MeasureCommand(const halvorin::Command& command, const fs::path& corpus, int rounds,
                    const std::string& only, bool pairs) {
    for (std::uint8_t format : {halvorin::kFormatPng, halvorin::kFormatJpg, halvorin::kFormatGif}) {
        const std::string name =
            command.id + " " + std::string(halvorin::FormatExtension(format).substr(1));
        if (name.find(only) == std::string::npos) continue;
        Measure(command, format, corpus, rounds, pairs);
    }
}

} // namespace

int main(int argc, char** argv) {
    fs::path samples = HALVORIN_SAMPLES_DIR;
    std::size_t files = 200;
    int rounds = 5;
    std::string only;
    bool pairs = true;
    std::vector<std::pair<std::string, fs::path>> corpora;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--samples" && i + 1 < argc) {
            samples = argv[++i];
        } else if (arg == "--files" && i + 1 < argc) {
            files = static_cast<std::size_t>(std::atol(argv[++i]));
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--only" && i + 1 < argc) {
            only = argv[++i];
        } else if (arg == "--single") {
            pairs = false;
        } else if (arg == "--corpus" && i + 2 < argc) {
            corpora.emplace_back(argv[i + 1], argv[i + 2]);
            i += 2;
        } else {
            std::fprintf(
                stderr,
                "usage: %s [--samples DIR] [--files N] [--rounds R] [--only TEXT] [--single] "
                "[--corpus COMMAND FOLDER]...\n",
                argv[0]);
            return 2;
        }
    }

    std::printf("%d rounds; files/s with --jobs 1 and 2, ms per file with --jobs 1 and for "
                "encoding alone (wall clock), run / encoding alone (wall, cpu), run / libdeflate "
                "alone on the filtered rows (cpu ms per picture, run cpu / it; PNG only), minor "
                "page faults "
                "per file (whole run; after the first file), picture bytes\n",
                rounds);
    std::printf("  %-26s %6s %8s %8s %6s %8s %8s %7s %7s %8s %7s %7s %7s %11s\n", "command format",
                "files", "files/s", "jobs 2", "x", "run ms", "enc ms", "wall x", "cpu x",
                "floor ms", "floor x", "faults", "steady", "bytes");
    if (!corpora.empty()) {
        for (const auto& [id, folder] : corpora) {
            const halvorin::Command* command = halvorin::FindCommand(id);
            if (!command || command->decompress) {
                std::fprintf(stderr, "bench_run: no conversion command %s\n", id.c_str());
                return 2;
            }
            MeasureCommand(*command, folder, rounds, only, pairs);
            RemovePictures(folder);
        }
        return 0;
    }

    char pattern[] = "/tmp/bench_run.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    for (const halvorin::Command& command : halvorin::Commands()) {
        if (command.decompress) continue; // writes no pictures
        const fs::path corpus = work / command.id;
        if (halvorin::bench::WriteRealCorpus(samples, command.id, corpus, files) == 0) continue;
        MeasureCommand(command, corpus, rounds, only, pairs);
        fs::remove_all(corpus);
    }
    fs::remove_all(work);
    return 0;
}

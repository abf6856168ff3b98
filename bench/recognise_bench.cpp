// What "Alles erkennen" costs over running the product's own command: the same corpus of
// real frames (bench/real_corpus, and the VICAR and PDS samples copied under their
// commands' names) converted by the product's command and by "auto", in turns, with one
// worker, PNG only, timed in CPU time (user + sys). Also the recognition alone:
// RecogniseProduct over every listed file.
//
//   bench_recognise [--samples DIR] [--files N] [--rounds R]
//
// Each row: ms per file for the command and for auto (medians over the rounds), auto's
// overhead in per cent, and the recognition's own time per file (ms). The corpus keeps the
// ".lbl" side files of the runs, as a tree does after its first run: auto then also looks
// at each of them (they match Giotto's "*.lbl") and passes them over.

#include "command.h"
#include "cpu_time.h"
#include "find_files.h"
#include "rawdata.h"
#include "real_corpus.h"
#include "recognise.h"
#include "run.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void RemovePictures(const fs::path& folder) {
    std::vector<fs::path> pictures;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().extension() == ".png") pictures.push_back(entry.path());
    for (const fs::path& p : pictures) fs::remove(p);
}

// Copies of single sample files named as their command searches them.
struct Copies {
    std::string command;
    const char* nameFormat; // printf format of one number
    std::vector<const char*> sources;
};

const Copies kCopies[] = {
    {"cassini", "N%09d_2.IMG", {"cassini/N1489034146_2.IMG", "cassini/N1727539187_1.IMG"}},
    {"voyager-cleaned",
     "c%07dCLEANED.img",
     {"voyager_vicar/V1NA_0946940_CLEAN.vic.ressar77", "voyager_vicar/C2069302_GEOMED.IMG"}},
    {"magellan", "ff%06d.img", {"magellan/FF01.IMG"}},
    {"mgs", "FHA%05d.IMG", {"mgs/FHA01118.IMG"}},
};

std::size_t WriteCopies(const fs::path& samples, const Copies& copies, const fs::path& folder,
                        std::size_t count) {
    std::vector<std::vector<char>> frames;
    for (const char* source : copies.sources) {
        std::ifstream in(samples / source, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        if (!bytes.empty()) frames.push_back(std::move(bytes));
    }
    if (frames.empty()) return 0;
    fs::create_directories(folder);
    for (std::size_t i = 0; i < count; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, copies.nameFormat, static_cast<int>(1000 + i));
        const auto& bytes = frames[i % frames.size()];
        std::ofstream(folder / name, std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    return frames.size();
}

double TimedRun(const halvorin::Command& command, const fs::path& corpus) {
    halvorin::RunControl control;
    control.setOptions(halvorin::RunOptions{});
    halvorin::RunSettings settings;
    settings.jobs = 1;
    halvorin::RunObserver quiet;
    RemovePictures(corpus);
    const double start = ProcessCpuSeconds();
    halvorin::ConvertTree(command, corpus, settings, control, quiet);
    return ProcessCpuSeconds() - start;
}

// Recognition alone over the files the auto command lists.
double TimedRecognition(const halvorin::Command& all, const fs::path& corpus, std::size_t& listed) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(corpus))
        if (entry.is_regular_file()) files.push_back(entry.path());
    halvorin::RawData head;
    listed = 0;
    const double start = ProcessCpuSeconds();
    for (const fs::path& file : files) {
        const auto name = file.filename().string();
        if (std::none_of(
                all.masks.begin(), all.masks.end(),
                [&](const std::string& mask) { return halvorin::MatchesMask(name, mask); }) ||
            (all.extensionFilter && !all.extensionFilter(file)))
            continue;
        ++listed;
        halvorin::RecogniseProduct(halvorin::Commands(), file, head);
    }
    return ProcessCpuSeconds() - start;
}

void Measure(const halvorin::Command& command, const fs::path& corpus, std::size_t files,
             int rounds) {
    const halvorin::Command& all = *halvorin::FindCommand("auto");
    TimedRun(command, corpus); // warm up: side files written, page cache filled
    std::vector<double> own, automatic, recognition;
    std::size_t listed = 0;
    for (int round = 0; round < rounds; ++round) {
        own.push_back(1000 * TimedRun(command, corpus) / static_cast<double>(files));
        automatic.push_back(1000 * TimedRun(all, corpus) / static_cast<double>(files));
        recognition.push_back(1000 * TimedRecognition(all, corpus, listed) /
                              static_cast<double>(files));
    }
    const double a = Median(own);
    const double b = Median(automatic);
    std::printf("  %-22s %6zu %7zu %9.2f %9.2f %+8.1f%% %11.3f\n", command.id.c_str(), files,
                listed, a, b, 100 * (b - a) / a, Median(recognition));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    fs::path samples = HALVORIN_SAMPLES_DIR;
    std::size_t files = 60;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--samples" && i + 1 < argc)
            samples = argv[++i];
        else if (arg == "--files" && i + 1 < argc)
            files = static_cast<std::size_t>(std::max(1L, std::atol(argv[++i])));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--samples DIR] [--files N] [--rounds R]\n", argv[0]);
            return 2;
        }
    }
    char pattern[] = "/tmp/bench_recognise.XXXXXX";
    if (!mkdtemp(pattern)) {
        std::perror("mkdtemp");
        return 1;
    }
    const fs::path work = pattern;
    std::printf("%d rounds, --jobs 1, PNG; CPU ms per file: own command, auto; auto's overhead; "
                "recognition alone (CPU ms per file, over the listed files incl. side files)\n",
                rounds);
    std::printf("  %-22s %6s %7s %9s %9s %9s %11s\n", "command", "files", "listed", "own ms",
                "auto ms", "overhead", "recognise");
    for (const char* id : {"galileo", "voyager-pass2", "viking-orbiter-pass2"}) {
        const fs::path corpus = work / id;
        if (halvorin::bench::WriteRealCorpus(samples, id, corpus, files) == 0) continue;
        Measure(*halvorin::FindCommand(id), corpus, files, rounds);
        fs::remove_all(corpus);
    }
    for (const Copies& copies : kCopies) {
        const fs::path corpus = work / copies.command;
        if (WriteCopies(samples, copies, corpus, files) == 0) continue;
        Measure(*halvorin::FindCommand(copies.command), corpus, files, rounds);
        fs::remove_all(corpus);
    }
    fs::remove_all(work);
    return 0;
}

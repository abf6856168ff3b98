// Whole Mariner runs in this process against encoding the same pictures alone.
//
//   bench_mariner [--files N] [--rounds R] [--keep FOLDER]
//
// For each of the three Mariner commands: a made-up corpus of N files (bench/mariner_frames),
// one warm-up run that keeps the pictures it drew, then R rounds of: remove pictures and
// label files, time ConvertTree with one worker, the same with two, and time EncodePng over
// the same pictures on one thread. The figures are medians over the rounds.
#include "bitmap.h"
#include "command.h"
#include "mariner_frames.h"
#include "picture.h"
#include "run.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using namespace halvorin;

namespace {

double Seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

class Capture : public RunObserver {
  public:
    void pictureWritten(const fs::path&, const Bitmap& bitmap) override {
        std::lock_guard lock(mutex_);
        pictures.push_back(bitmap);
    }
    void fileProblem(const FileProblem& problem) override {
        std::fprintf(stderr, "%s: %s\n", problem.path.c_str(), problem.detail.c_str());
    }
    std::vector<Bitmap> pictures;

  private:
    std::mutex mutex_;
};

void RemoveOutputs(const fs::path& folder) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".png" || ext == ".lbl") fs::remove(entry.path());
    }
}

double TimeRun(const Command& command, const fs::path& folder, unsigned jobs,
               RunObserver& observer) {
    RemoveOutputs(folder);
    RunControl control;
    RunSettings settings;
    settings.jobs = jobs;
    const double start = Seconds();
    const RunSummary summary = ConvertTree(command, folder, settings, control, observer);
    const double took = Seconds() - start;
    if (summary.failed != 0) std::exit(1);
    return took;
}

} // namespace

int main(int argc, char** argv) {
    int files = 100;
    int rounds = 5;
    fs::path keep;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--files" && i + 1 < argc)
            files = std::atoi(argv[++i]);
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (arg == "--keep" && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_mariner [--files N] [--rounds R] [--keep FOLDER]\n");
            return 2;
        }
    }
    const fs::path root =
        keep.empty() ? fs::temp_directory_path() / ("bench_mariner." + std::to_string(::getpid()))
                     : keep;
    std::printf("| command | files/s --jobs 1 | files/s --jobs 2 | jobs 2 / jobs 1 | encoding "
                "alone, files/s | run / encoding alone |\n|---|---:|---:|---:|---:|---:|\n");
    for (const char* id : {"mariner9-pds", "mariner9-raw", "mariner10"}) {
        const Command* command = FindCommand(id);
        const fs::path folder = root / id;
        fs::remove_all(folder);
        bench::WriteMarinerCorpus(folder, id, files);
        Capture warm;
        TimeRun(*command, folder, 1, warm);
        RunObserver quiet;
        std::vector<double> one, two, encode, ratio;
        for (int r = 0; r < rounds; ++r) {
            one.push_back(TimeRun(*command, folder, 1, quiet));
            const double start = Seconds();
            std::size_t bytes = 0;
            for (const Bitmap& picture : warm.pictures) bytes += EncodePng(picture).size();
            encode.push_back(Seconds() - start);
            if (bytes == 0) return 1;
            two.push_back(TimeRun(*command, folder, 2, quiet));
            ratio.push_back(one.back() / encode.back());
        }
        const double n = files;
        std::printf("| %s | %.0f | %.0f | %.2f | %.0f | %.2f |\n", id, n / Median(one),
                    n / Median(two), Median(one) / Median(two), n / Median(encode), Median(ratio));
        std::fflush(stdout);
    }
    if (keep.empty()) fs::remove_all(root);
    return 0;
}

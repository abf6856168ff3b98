// Decompression throughput of the compressed-image decoder: each real sample is read into
// memory once and decoded many times; MB (10^6 bytes) of output per second, from the best
// and the median of the timed runs. Usage: bench_imq [SAMPLES_FOLDER] [ITERATIONS]

#include "imq.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Sample {
    std::string name;
    std::vector<std::uint8_t> bytes;
};

// Only files directly in the folder are taken, not those in subfolders. The extension is lowered
// before the test, so "A.IMQ" and "a.imq" both count. Directory order is unspecified, so the final
// sort keeps the table rows in the same order from run to run.
std::vector<Sample> LoadSamples(const fs::path& folder) {
    std::vector<Sample> samples;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
        if (extension != ".imq") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        samples.push_back({entry.path().filename().string(),
                           {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()}});
    }
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.name < b.name; });
    return samples;
}

// One decode as pcdcomp does it: every line copied into an output image.
std::size_t DecodeOnce(const Sample& sample, std::vector<std::uint8_t>& image) {
    // The write position grows by each line's length, so lines land end to end in the order the
    // decoder delivers them, and the final position is the output size. std::copy overwrites
    // existing elements and does not grow image, so the caller must have sized it for the whole
    // picture.
    std::size_t at = 0;
    halvorin::imq::Decompress(sample.bytes, [&](std::span<const std::uint8_t> line) {
        std::copy(line.begin(), line.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
        at += line.size();
    });
    return at;
}

double Mbps(std::size_t bytes, double seconds) {
    return static_cast<double>(bytes) / seconds / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        argc > 1 ? fs::path(argv[1]) : fs::path(HALVORIN_SAMPLES_DIR) / "imq/real";
    // atoi gives 0 for text that is not a number. Raising that to 1 ensures one timed run, which
    // front() and the median index below rely on.
    const int iterations = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    if (!fs::is_directory(folder)) {
        std::fprintf(stderr, "bench_imq: %s: no such folder\n", folder.c_str());
        return 1;
    }
    const std::vector<Sample> samples = LoadSamples(folder);
    if (samples.empty()) {
        std::fprintf(stderr, "bench_imq: %s: no .imq files\n", folder.c_str());
        return 1;
    }
    std::printf("| file | input bytes | output bytes | best ms | median ms | MB/s (best) | MB/s "
                "(median) |\n");
    std::printf("|---|---:|---:|---:|---:|---:|---:|\n");
    std::size_t totalOutput = 0;
    double totalMedianSeconds = 0;
    std::vector<std::uint8_t> image(1204 * 1056);
    for (const Sample& sample : samples) {
        std::size_t output = 0;
        // These untimed runs also supply the output size used for the rates.
        for (int i = 0; i < 3; ++i) output = DecodeOnce(sample, image); // warm caches
        std::vector<double> seconds;
        for (int i = 0; i < iterations; ++i) {
            const auto start = Clock::now();
            DecodeOnce(sample, image);
            seconds.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        }
        std::sort(seconds.begin(), seconds.end());
        // The times are in ascending order, so the first is the fastest. An even count takes the
        // upper of the two middle runs: 200 iterations read index 100, the 101st fastest.
        const double best = seconds.front(), median = seconds[seconds.size() / 2];
        std::printf("| %s | %zu | %zu | %.3f | %.3f | %.0f | %.0f |\n", sample.name.c_str(),
                    sample.bytes.size(), output, best * 1e3, median * 1e3, Mbps(output, best),
                    Mbps(output, median));
        // Summing bytes and seconds apart weights the final rate by time: 1 MB in 10 ms and 1 MB
        // in 30 ms give 50 MB/s, not the 67 that averaging the two rates would.
        totalOutput += output;
        totalMedianSeconds += median;
    }
    std::printf("\nall files, median runs: %.0f MB/s of output (%d iterations each)\n",
                Mbps(totalOutput, totalMedianSeconds), iterations);
    return 0;
}

// Writes a corpus of frames for timing whole runs.
//
//   galileo_corpus FOLDER COUNT [--real [--samples DIR] [--command ID]]
//
// With --real: copies of the real frames of the sample folder (bench/real_corpus.h; the
// Galileo frames unless --command names another product). Without: Galileo-like frames
// made up here: a text label, binary header records, 800 line records with the prefix
// marker, then zero padding, as real volumes hold them; the pixels show a lit disc with
// craters and sensor noise, so the pictures compress like real frames rather than like
// constant bytes.
#include "real_corpus.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kSide = 800;
constexpr std::size_t kHeaderEnd = 13000;

std::vector<std::uint8_t> Frame(std::mt19937& random, int index) {
    std::vector<std::uint8_t> bytes(kHeaderEnd + 1000 * kSide + 18488, 0);
    const std::string label = "PDS_VERSION_ID = PDS3\r\nIMAGE_ID = " + std::to_string(index) +
                              "\r\nLINES = 800\r\nLINE_SAMPLES = 800\r\nEND\r\n";
    std::copy(label.begin(), label.end(), bytes.begin());
    std::uniform_int_distribution<int> headerByte(1, 255);
    for (std::size_t k = label.size() + 1; k < kHeaderEnd; ++k)
        bytes[k] = static_cast<std::uint8_t>(headerByte(random) == 2 ? 3 : headerByte(random));

    std::normal_distribution<double> noise(0.0, 3.0);
    std::uniform_real_distribution<double> place(100.0, 700.0);
    const double cx = place(random), cy = place(random), radius = 250 + place(random) / 4;
    for (int y = 0; y < kSide; ++y) {
        std::uint8_t* record = bytes.data() + kHeaderEnd + 1000 * static_cast<std::size_t>(y);
        record[0] = 2;
        record[126] = 30;
        for (int x = 0; x < kSide; ++x) {
            const double dx = (x - cx) / radius, dy = (y - cy) / radius;
            const double r2 = dx * dx + dy * dy;
            double v = 8;
            if (r2 < 1) {
                v = 40 + 180 * std::sqrt(1 - r2) * (0.75 + 0.25 * dx);
                v *= 0.85 + 0.15 * std::sin(x * 0.05) * std::cos(y * 0.043);
            }
            v += noise(random);
            record[200 + x] = static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    bool real = false;
    std::filesystem::path samples = HALVORIN_SAMPLES_DIR;
    std::string command = "galileo";
    bool usage = argc < 3;
    for (int i = 3; i < argc && !usage; ++i) {
        const std::string arg = argv[i];
        if (arg == "--real")
            real = true;
        else if (arg == "--samples" && i + 1 < argc)
            samples = argv[++i];
        else if (arg == "--command" && i + 1 < argc)
            command = argv[++i];
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(
            stderr, "usage: galileo_corpus FOLDER COUNT [--real [--samples DIR] [--command ID]]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    if (real) {
        if (halvorin::bench::WriteRealCorpus(samples, command, folder,
                                             static_cast<std::size_t>(std::max(count, 0))) == 0) {
            std::fprintf(stderr, "galileo_corpus: no real frames for %s in %s\n", command.c_str(),
                         samples.c_str());
            return 1;
        }
        return 0;
    }
    for (int sub = 0; sub < 10; ++sub)
        std::filesystem::create_directories(folder / std::to_string(sub));
    std::mt19937 random(1234);
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%04dr.img", 1000 + i); // "?????.img", numeric head
        const auto bytes = Frame(random, i);
        std::ofstream(folder / std::to_string(i % 10) / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    return 0;
}

/*
 * Builds made-up Mariner frames and writes them out as a corpus. A frame starts as zeroed records;
 * the label fills the first, then each later record gets its engineering bytes and one line of
 * computed pixels. A single generator seeded per frame feeds craters, engineering bytes and noise
 * in turn, so adding or moving a draw changes everything after it. The corpus writer uses the file
 * index as that seed, which makes its files differ from one another.
 */
#include "mariner_frames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

namespace halvorin::bench {
namespace {

// 832 pixel bytes plus 136 engineering bytes; a change to one of these sizes has to be carried
// into the literals below.
constexpr std::size_t kRecord = 968;
constexpr int kWidth = 832;
constexpr int kLines = 700;

// EBCDIC spelling of the few characters the made-up raw label uses.
std::uint8_t Ebcdic(char c) {
    // EBCDIC letters lie in three separate runs, so one offset from 'A' would not do: 'M' is 0xD1
    // + 3 = 0xD4.
    if (c >= 'A' && c <= 'I') return static_cast<std::uint8_t>(0xC1 + (c - 'A'));
    if (c >= 'J' && c <= 'R') return static_cast<std::uint8_t>(0xD1 + (c - 'J'));
    if (c >= 'S' && c <= 'Z') return static_cast<std::uint8_t>(0xE2 + (c - 'S'));
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(0xF0 + (c - '0'));
    if (c == '=') return 0x7E;
    return 0x40; // blank
}

} // namespace

std::vector<std::uint8_t> MarinerFrame(MarinerKind kind, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(kRecord * (kLines + 1), 0);
    const std::string label = "MARINER PICNO=" + std::to_string(1000 + seed) +
                              " LINES=700 SAMPLES=832 FILTER=4 EXPOSURE=84";
    for (std::size_t k = 0; k < label.size(); ++k)
        bytes[k] =
            kind == MarinerKind::Raw ? Ebcdic(label[k]) : static_cast<std::uint8_t>(label[k]);
    // The raw label is padded with EBCDIC blanks; an archive label keeps the zero bytes it was
    // created with.
    if (kind == MarinerKind::Raw)
        std::fill(bytes.begin() + label.size(), bytes.begin() + kRecord, 0x40);

    std::uniform_real_distribution<double> place(0.0, 1.0);
    struct Crater {
        double x, y, r;
    };
    std::vector<Crater> craters(40);
    // Cubing the draw favours small craters: radii span 4 to 64, but a draw of 0.5 gives only 4 +
    // 60 * 0.125 = 11.5.
    for (Crater& c : craters)
        c = {place(random) * kWidth, place(random) * kLines, 4 + 60 * std::pow(place(random), 3)};
    std::normal_distribution<double> noise(0.0, 3.0);
    std::uniform_int_distribution<int> engineering(0, 255);
    const std::size_t offset = kind == MarinerKind::Archive ? 136 : 0;
    const std::size_t rest = kind == MarinerKind::Archive ? 0 : 832;
    for (int y = 0; y < kLines; ++y) {
        std::uint8_t* record = bytes.data() + kRecord * static_cast<std::size_t>(y + 1);
        for (std::size_t k = 0; k < 136; ++k)
            record[(kind == MarinerKind::Archive ? 0 : rest) + k] =
                static_cast<std::uint8_t>(engineering(random));
        for (int x = 0; x < kWidth; ++x) {
            double v = 110 + 30 * std::sin(x * 0.011 + seed) * std::cos(y * 0.017) + 0.04 * (x - y);
            for (const Crater& c : craters) {
                const double d = std::hypot(x - c.x, y - c.y) / c.r;
                // The term is zero at the centre and the rim and changes sign across the centre:
                // half a radius to the right adds 45 * 0.5 * 0.5 = 11.25, half a radius to the
                // left takes as much away.
                if (d < 1) v += 45 * (x - c.x) / c.r * (1 - d); // lit rim on one side
            }
            v += noise(random);
            record[offset + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0));
        }
    }
    return bytes;
}

void WriteMarinerCorpus(const std::filesystem::path& folder, const char* command, int count) {
    const std::string id = command;
    const bool archive = id == "mariner9-pds";
    const char* prefix = id == "mariner10" ? "mve_0" : "mme_0";
    for (int i = 0; i < count; ++i) {
        // The last digit picks the subfolder. Index 1123 goes to folder 3 as "mr901123.img" or,
        // for mariner9-raw, "mme_0011.123"; the overlapping hundreds digit does no harm to
        // uniqueness.
        const std::filesystem::path sub = folder / std::to_string(i % 10);
        std::filesystem::create_directories(sub);
        char name[32];
        if (archive)
            std::snprintf(name, sizeof name, "mr9%05d.img", i);
        else
            std::snprintf(name, sizeof name, "%s%03d.%03d", prefix, i / 100, i % 1000);
        const auto bytes = MarinerFrame(archive ? MarinerKind::Archive : MarinerKind::Raw,
                                        static_cast<unsigned>(i));
        std::ofstream(sub / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
}

} // namespace halvorin::bench

// The Viking commands' benchmark. `corpus` writes DTM files (record-form label, 8- and
// 16-bit blocks of smooth terrain with noise) or Lander frames (three channel files with
// text labels, a rocky scene in colour); `encode` decodes every file a command lists once
// and then times only the encoding of those pictures, the figure whole runs compare with.
#include "bitmap.h"
#include "brightness.h"
#include "decode_file.h"
#include "decoders.h"
#include "find_files.h"
#include "picture.h"
#include "rawdata.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <time.h>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Opening the stream truncates a file already there, so writing a corpus again into the same
// folder replaces the old files instead of growing them.
void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The length goes low byte first and counts the text without its padding; the zero after an odd
// text keeps the next record at an even offset. "END" becomes 3, 0, 'E', 'N', 'D', 0.
void AppendRecord(Bytes& out, const std::string& text) {
    out.push_back(static_cast<std::uint8_t>(text.size() % 256));
    out.push_back(static_cast<std::uint8_t>(text.size() / 256));
    out.insert(out.end(), text.begin(), text.end());
    if (text.size() % 2 == 1) out.push_back(0);
}

// Terrain: a few broad hills, a crater, fine texture and sensor noise.
double Scene(double x, double y, double seed, std::normal_distribution<double>& noise,
             std::mt19937& random) {
    // The hills swing 50 and the texture 20 around 110, so the value lies within 40 to 180 before
    // the crater and the noise.
    double v = 110 + 50 * std::sin(x * 0.006 + seed) * std::cos(y * 0.005 - seed) +
               20 * std::sin(x * 0.031 + y * 0.017);
    // The crater's centre moves right with the seed. DtmFile's seed grows by 0.37 a file, which is
    // 37 samples, so from index 25 on (centre 1325, radius 120) it lies wholly outside the 1182
    // samples.
    const double dx = x - 400 - 100 * seed, dy = y - 300;
    const double r = std::sqrt(dx * dx + dy * dy);
    // The crater is a cone: 40 deep at its centre, 20 at r = 60, nothing at the rim, so the ground
    // joins without a step.
    if (r < 120) v -= 40 * (1 - r / 120);
    return v + noise(random);
}

// Even indices give 8-bit files and odd ones 16-bit, so a corpus of two or more holds both sample
// sizes.
Bytes DtmFile(int index, std::mt19937& random) {
    const int samples = 1182, lines = 1056;
    const int bits = index % 2 == 0 ? 8 : 16;
    Bytes file;
    for (const std::string& text :
         {std::string("PDS_VERSION_ID = PDS3"), std::string("RECORD_TYPE = UNDEFINED"),
          "PRODUCT_ID = DTM" + std::to_string(index), std::string("OBJECT = IMAGE"),
          "  LINES = " + std::to_string(lines), "  LINE_SAMPLES = " + std::to_string(samples),
          "  SAMPLE_BITS = " + std::to_string(bits), std::string("  SAMPLE_TYPE = MSB_INTEGER"),
          std::string("END_OBJECT = IMAGE"), std::string("END")})
        AppendRecord(file, text);
    // Pads the records with zeros so that the samples start at offset 2048 in each file. The label
    // has to stay shorter than that, since resize would cut a longer one.
    file.resize(2048, 0);
    std::normal_distribution<double> noise(0.0, 2.0);
    const double seed = index * 0.37;
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < samples; ++x) {
            // The noise can leave the byte range, and converting a double outside it to an
            // unsigned type is undefined, so the clamp comes before either cast.
            const double v = std::clamp(Scene(x, y, seed, noise, random), 0.0, 255.0);
            if (bits == 8) {
                file.push_back(static_cast<std::uint8_t>(v));
            } else {
                // At most 255 * 256 = 65280, which fits 16 bits. A v of 100.5 gives 25728, written
                // as 100, 128: high byte first, as the label's MSB_INTEGER says, and equal to the
                // 8-bit sample.
                const auto h = static_cast<unsigned>(v * 256);
                file.push_back(static_cast<std::uint8_t>(h >> 8));
                file.push_back(static_cast<std::uint8_t>(h & 255));
            }
        }
    return file;
}

// One frame's three channels: the same scene with a reddish ground and a pale sky.
void LanderFrame(const fs::path& folder, int index, std::mt19937& random) {
    const int samples = 830, lines = 512;
    std::string label = "MISSION_NAME = VIKING\r\nFRAME = " + std::to_string(index) +
                        "\r\n LINES = " + std::to_string(lines) +
                        "\r\n LINE_SAMPLES = " + std::to_string(samples) + "\r\nEND\r\n";
    // The samples follow these blanks directly, so their offset is the label's length and shifts
    // with the number of digits in the index.
    label.append(300, ' ');
    std::normal_distribution<double> noise(0.0, 2.5);
    const double gain[3] = {1.15, 0.85, 0.6};
    const char* ext[3] = {".red", ".grn", ".blu"};
    char stem[16];
    std::snprintf(stem, sizeof stem, "L1A%04d", index % 10000);
    // The channels share the scene's seed but draw their noise one after the other from the same
    // generator, so the shapes agree while the noise differs.
    for (int c = 0; c < 3; ++c) {
        Bytes file(label.begin(), label.end());
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < samples; ++x) {
                // Rows above 150 are sky, darkening by 0.2 a row, with 40 more in blue: row 0 is
                // about 150 in red and green and 190 in blue. Below, the gain scales the ground
                // together with its noise.
                double v = y < 150 ? 150 + 40 * (c == 2) - y * 0.2 + noise(random)
                                   : Scene(x, y, index * 0.21, noise, random) * gain[c];
                file.push_back(static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0)));
            }
        Write(folder / (std::string(stem) + ext[c]), file);
    }
}

int Corpus(const std::string& kind, const fs::path& folder, int count) {
    // The fixed seed makes the corpus repeatable with the same standard library. One generator
    // runs through all the files, so a file depends on those before it but not on count: a longer
    // corpus starts with the shorter one's files.
    std::mt19937 random(1976);
    for (int i = 0; i < count; ++i) {
        // Fifty items to a folder: 49 still goes to vol0, 50 opens vol1.
        const fs::path sub = folder / ("vol" + std::to_string(i / 50));
        fs::create_directories(sub);
        if (kind == "dtm")
            Write(sub / ((i % 3 == 0 ? "s" : "m") + std::to_string(1000 + i) + ".img"),
                  DtmFile(i, random));
        else if (kind == "lander")
            LanderFrame(sub, i, random);
        else
            return 2;
    }
    return 0;
}

// Thread CPU time: on a shared machine wall-clock time mostly measures the other jobs.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

int Encode(const std::string& id, const fs::path& folder, std::uint8_t format, int rounds) {
    const halvorin::Command* command = halvorin::FindCommand(id);
    if (!command) return 2;
    std::vector<fs::path> files;
    for (const std::string& mask : command->masks) halvorin::FindFiles(folder, mask, files);
    // These buffers are shared by all the files, while each file gets its own bitmap, because that
    // is moved into pictures and kept.
    halvorin::RawData raw;
    halvorin::BrightnessRange range;
    halvorin::CompanionBuffers companions;
    std::vector<halvorin::Bitmap> pictures;
    const double decodeStart = CpuMs();
    for (const fs::path& file : files) {
        halvorin::Bitmap bitmap;
        halvorin::DecodeContext context{raw,
                                        bitmap,
                                        range,
                                        false,
                                        command->outputBase ? command->outputBase(file) : file,
                                        &companions};
        halvorin::DecodeFile(*command, file, context);
        // Holding every picture in memory keeps reading and decoding out of the timed rounds; the
        // memory needed grows with the number of files.
        pictures.push_back(std::move(bitmap));
    }
    // Reading, label copies and drawing, once per file (side files already there stay).
    std::printf("%s decoding alone: %.2f ms CPU a file\n", id.c_str(),
                (CpuMs() - decodeStart) / static_cast<double>(files.size()));
    std::vector<double> perFile;
    for (int round = 0; round < rounds; ++round) {
        const double start = CpuMs();
        // The byte total should be the same in each round, and a change in it between two builds
        // shows that the encoders' output changed.
        std::size_t bytes = 0;
        for (const halvorin::Bitmap& picture : pictures)
            bytes += format == halvorin::kFormatGif
                         ? halvorin::EncodeGif(picture, command->gifReduction).size()
                     : format == halvorin::kFormatJpg ? halvorin::EncodeJpeg(picture).size()
                                                      : halvorin::EncodePng(picture).size();
        perFile.push_back((CpuMs() - start) / static_cast<double>(pictures.size()));
        std::printf("round %d: %zu pictures, %.2f ms CPU each, %zu bytes\n", round + 1,
                    pictures.size(), perFile.back(), bytes);
    }
    // Sorted for the median; an even number of rounds takes the upper of the two middle values,
    // the third smallest of four.
    std::sort(perFile.begin(), perFile.end());
    std::printf("%s encoding alone: median %.2f ms CPU a picture\n", id.c_str(),
                perFile[perFile.size() / 2]);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "corpus" && argc == 5) return Corpus(argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "encode" && argc >= 4) {
        const std::string format = argc > 4 ? argv[4] : "png";
        // Any word other than gif and jpg selects PNG. ROUNDS is read by position, so it can only
        // be given after a format.
        const std::uint8_t code = format == "gif"   ? halvorin::kFormatGif
                                  : format == "jpg" ? halvorin::kFormatJpg
                                                    : halvorin::kFormatPng;
        return Encode(argv[2], argv[3], code, argc > 5 ? std::atoi(argv[5]) : 3);
    }
    std::fprintf(stderr, "usage: bench_viking corpus dtm|lander FOLDER COUNT\n"
                         "       bench_viking encode COMMAND FOLDER [png|gif|jpg] [ROUNDS]\n");
    return 2;
}

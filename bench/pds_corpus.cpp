// Writes corpora of the PDS-labelled products for timing whole runs, one folder per
// command (pathfinder, mgs, giotto, magellan, messenger), each file with the label and
// layout its archive uses: Pathfinder 256 x 256 12-bit frames behind a record label, MGS
// 1024 x 1536 MOC strips with aligned equals signs and ^IMAGE, Giotto 512 x 512 16-bit
// detached pairs, Magellan 2048-byte labels before 1024 x 1024 tiles, MESSENGER
// 1024 x 1024 12-bit MSB frames. Pixels show a lit disc with texture and sensor noise,
// so the pictures compress like real frames. Labels name their mission and instrument,
// as the archives' do and the commands require.
//
//   pds_corpus FOLDER COUNT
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
namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Brightness 0..1 of a lit, textured disc on dark sky with noise.
std::vector<double> Scene(std::mt19937& random, int width, int height) {
    // The distributions are local, so the generator is the only state carried from one scene to
    // the next.
    std::normal_distribution<double> noise(0.0, 0.012);
    std::uniform_real_distribution<double> place(0.2, 0.8);
    const double cx = place(random) * width, cy = place(random) * height;
    // place / 4 adds 0.05 to 0.2, so the radius is 0.35 to 0.5 of the shorter side, about 90 to
    // 128 pixels for a 256 x 256 frame. With a centre as near as 0.2 to an edge, the disc can be
    // cut off by the frame.
    const double radius = std::min(width, height) * (0.3 + place(random) / 4);
    std::vector<double> v(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double dx = (x - cx) / radius, dy = (y - cy) / radius;
            const double r2 = dx * dx + dy * dy;
            double b = 0.03;
            if (r2 < 1) {
                // sqrt(1 - r2) is the height of a unit sphere above this point, so brightness
                // falls towards the limb, and the dx term makes the right side brighter. The
                // centre gets 0.15 + 0.7 * 0.75 = 0.675, which the texture on the next line then
                // scales by 0.7 to 1.
                b = 0.15 + 0.7 * std::sqrt(1 - r2) * (0.75 + 0.25 * dx);
                b *= 0.85 + 0.15 * std::sin(x * 0.05) * std::cos(y * 0.043);
            }
            // Noise can push a value past either end; the clamp keeps the later casts to unsigned
            // integers in range.
            v[static_cast<std::size_t>(y) * width + x] = std::clamp(b + noise(random), 0.0, 1.0);
        }
    return v;
}

// Pads with blanks up to size but never cuts, so a label that outgrows its size would push the
// pixels past the offset it declares. The default of 0 leaves the text at its own length.
Bytes Text(std::string text, std::size_t size = 0) {
    if (text.size() < size) text.resize(size, ' ');
    return {text.begin(), text.end()};
}

// The cast drops the fraction: 1.0 becomes 255 and 0.5 becomes 127.
void AppendBytes(Bytes& out, const std::vector<double>& v) {
    for (double b : v) out.push_back(static_cast<std::uint8_t>(b * 255));
}

// Writes the high byte first whatever the host's byte order. With a scale of 4095, 1.0 becomes 0F
// FF and 0.5 becomes 07 FF, so the top four bits stay zero. The scale must not exceed 65535, or
// the cast to 16 bits would overflow.
void AppendWordsMsb(Bytes& out, const std::vector<double>& v, double scale) {
    for (double b : v) {
        const auto w = static_cast<std::uint16_t>(b * scale);
        out.push_back(static_cast<std::uint8_t>(w >> 8));
        out.push_back(static_cast<std::uint8_t>(w & 0xFF));
    }
}

void Write(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete on disk for
    // readers once this returns. An existing file of that name is replaced.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The pattern must hold exactly one int conversion; a result over 63 characters would be cut.
std::string Name(const char* pattern, int i) {
    char name[64];
    std::snprintf(name, sizeof name, pattern, i);
    return name;
}

// The padding has to equal LABEL_RECORDS times RECORD_BYTES, 4 * 512 = 2048, since the label has
// no ^IMAGE pointer and the pixels follow it directly.
void Pathfinder(const fs::path& folder, std::mt19937& random, int i) {
    Bytes bytes = Text(
        "PDS_VERSION_ID = PDS3\r\nRECORD_TYPE = FIXED_LENGTH\r\nRECORD_BYTES = 512\r\n"
        "LABEL_RECORDS = 4\r\nMISSION_NAME = \"MARS PATHFINDER\"\r\n"
        "INSTRUMENT_NAME = \"IMAGER FOR MARS PATHFINDER\"\r\n"
        "OBJECT = IMAGE\r\n LINES = 256\r\n LINE_SAMPLES = 256\r\n"
        " SAMPLE_TYPE = MSB_UNSIGNED_INTEGER\r\n SAMPLE_BITS = 16\r\nEND_OBJECT = IMAGE\r\nEND\r\n",
        2048);
    AppendWordsMsb(bytes, Scene(random, 256, 256), 4095);
    Write(folder / "pathfinder" / std::to_string(i % 10) / Name("i%07d.img", i), bytes);
}

// ^IMAGE counts records from 1, so record 3 starts at (3 - 1) * 1024 = 2048, just where the padded
// label ends.
void Mgs(const fs::path& folder, std::mt19937& random, int i) {
    Bytes bytes = Text(
        "PDS_VERSION_ID               = PDS3\r\nRECORD_TYPE                  = FIXED_LENGTH\r\n"
        "RECORD_BYTES                 = 1024\r\nLABEL_RECORDS                = 2\r\n"
        "^IMAGE                       = 3\r\n"
        "MISSION_NAME                 = \"MARS GLOBAL SURVEYOR\"\r\n"
        "INSTRUMENT_NAME              = \"MARS ORBITER CAMERA\"\r\n"
        "OBJECT                       = IMAGE\r\n"
        "  LINES                      = 1536\r\n  LINE_SAMPLES               = 1024\r\n"
        "  SAMPLE_TYPE                = UNSIGNED_INTEGER\r\n  SAMPLE_BITS                = 8\r\n"
        "END_OBJECT                   = IMAGE\r\nEND\r\n",
        2048);
    AppendBytes(bytes, Scene(random, 1024, 1536));
    Write(folder / "mgs" / std::to_string(i % 10) / Name("M%07d.IMG", i), bytes);
}

void Giotto(const fs::path& folder, std::mt19937& random, int i) {
    const fs::path base = folder / "giotto" / std::to_string(i % 10);
    // The same string goes into the label's ^IMAGE and the pixel file's name, and both files share
    // one folder; the label finds its pixels by this name alone.
    const std::string image = Name("HMC%05d.IMG", i);
    // The label is a file of its own and needs no padding. Its FILE_RECORDS describe the image
    // file: 512 records of 1024 bytes hold 512 lines of 512 two-byte samples.
    Write(
        base / Name("hmc%05d.lbl", i),
        Text(
            "CCSD3ZF0000100000001NJPL3IF0PDS200000001 = SFDU_LABEL\r\nRECORD_TYPE = "
            "FIXED_LENGTH\r\n"
            "RECORD_BYTES = 1024\r\nFILE_RECORDS = 512\r\n^IMAGE = \"" +
            image +
            "\"\r\nOBJECT = IMAGE\r\n"
            "LINES = 512\r\nLINE_SAMPLES = 512\r\nSAMPLE_TYPE = MSB_INTEGER\r\nSAMPLE_BITS = 16\r\n"
            "END_OBJECT = IMAGE\r\nEND\r\n"));
    Bytes bytes;
    AppendWordsMsb(bytes, Scene(random, 512, 512), 4095);
    Write(base / image, bytes);
}

// LBLSIZE must match the padded length, as it tells where the pixels begin. RECSIZE equals NS
// because each line is one record of one-byte samples.
void Magellan(const fs::path& folder, std::mt19937& random, int i) {
    Bytes bytes =
        Text("LBLSIZE=2048            FORMAT='BYTE'  TYPE='IMAGE'  RECSIZE=1024  NL=1024  NS=1024",
             2048);
    AppendBytes(bytes, Scene(random, 1024, 1024));
    Write(folder / "magellan" / std::to_string(i % 10) / Name("ff%05d.img", i), bytes);
}

// The numbers depend on each other: two label records of 2048 bytes make the 4096 of padding and
// put the image at record 3, and 1024 lines of 2048 bytes bring FILE_RECORDS to 1026.
void Messenger(const fs::path& folder, std::mt19937& random, int i) {
    Bytes bytes = Text(
        "PDS_VERSION_ID       = PDS3\r\nRECORD_TYPE          = FIXED_LENGTH\r\n"
        "RECORD_BYTES         = 2048\r\nFILE_RECORDS         = 1026\r\n^IMAGE               = 3\r\n"
        "MISSION_NAME         = MESSENGER\r\nINSTRUMENT_ID        = MDIS\r\n"
        "OBJECT = IMAGE\r\n  LINES        = 1024\r\n  LINE_SAMPLES = 1024\r\n"
        "  SAMPLE_TYPE  = MSB_UNSIGNED_INTEGER\r\n  SAMPLE_BITS  = 16\r\nEND_OBJECT = "
        "IMAGE\r\nEND\r\n",
        4096);
    AppendWordsMsb(bytes, Scene(random, 1024, 1024), 4095);
    Write(folder / "messenger" / std::to_string(i % 10) / Name("EN%08d.IMG", i), bytes);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: pds_corpus FOLDER COUNT\n");
        return 2;
    }
    const fs::path folder = argv[1];
    const int count = std::atoi(argv[2]);
    // One fixed seed serves all products, so the same count gives the same corpus again with the
    // same standard library. The order of the calls below is part of that: reordering them or
    // resizing a scene alters every later picture. A larger count only appends files, leaving the
    // earlier ones as they were.
    std::mt19937 random(1997);
    for (int i = 0; i < count; ++i) {
        Pathfinder(folder, random, i);
        Mgs(folder, random, i);
        Giotto(folder, random, i);
        Magellan(folder, random, i);
        Messenger(folder, random, i);
    }
    return 0;
}

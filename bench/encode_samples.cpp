/*
 * Loads sample frames by copying pixels from fixed positions listed in two tables, without parsing
 * any label. Both loaders read a file whole, skip it if it is too short for its table entry, and
 * otherwise fill a grey bitmap row by row. RealFrames() copies 8-bit rows as they are;
 * RealWordFrames() also normalises byte order and sign, and derives the grey levels from the
 * result. Frames come back in table order.
 */
#include "encode_pictures.h"

#include <cstring>
#include <fstream>
#include <iterator>

namespace halvorin::bench {
namespace {

// Where a frame's pixels lie in its file: after offset, one line per record, each
// line starting prefix bytes into its record.
struct FrameLayout {
    const char* name;
    const char* file;
    std::size_t offset;
    std::size_t record;
    std::size_t prefix;
    int width;
    int height;
};

// A record must hold the prefix and a full row: for Galileo 200 + 800 = 1000, so row 2 starts at
// 8000 + 2 * 1000 + 200 = 10200.
const FrameLayout kFrames[] = {
    {"Voyager 800x800", "imq/real/C2064910.raw4", 0, 800, 0, 800, 800},
    {"Galileo 800x800", "galileo/C0532836239R.IMG", 8000, 1000, 200, 800, 800},
    {"Cassini 1024x1024", "cassini/N1489034146_2.IMG", 3144 + 1048, 1048, 24, 1024, 1024},
    {"Magellan 1024x1024", "magellan/FF01.IMG", 2048, 1024, 0, 1024, 1024},
    {"Viking 1204x1056", "imq/real/F427A03.raw4", 0, 1204, 0, 1204, 1056},
};

// As FrameLayout, but width counts samples while offset, record and prefix count bytes: a Cassini
// record is 24 + 2 * 1024 = 2072.
struct WordLayout {
    const char* name;
    const char* file;
    std::size_t offset;
    std::size_t record;
    std::size_t prefix;
    int width;
    int height;
    bool little;
    bool sign;
};

const WordLayout kWordFrames[] = {
    {"Cassini 1024x1024 16-bit", "cassini/N1727539187_1.IMG", 4144 + 2072, 2072, 24, 1024, 1024,
     false, false},
    {"Voyager HALF 1000x1000", "voyager_vicar/C2069302_GEOMED.IMG", 2000, 2000, 0, 1000, 1000, true,
     true},
};

} // namespace

std::vector<NamedPicture> RealWordFrames(const std::filesystem::path& samples) {
    std::vector<NamedPicture> frames;
    for (const WordLayout& f : kWordFrames) {
        std::ifstream in(samples / f.file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // A file that can't be opened yields no bytes and is left out here too. As each record
        // covers its prefix and row, this check also bounds the reads below.
        if (bytes.size() < f.offset + f.record * static_cast<std::size_t>(f.height)) continue;
        Bitmap bitmap(f.width, f.height, PixelFormat::Grey8);
        bitmap.enableWords();
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + f.offset +
                                f.record * static_cast<std::size_t>(y) + f.prefix + 2 * x;
                const unsigned u = f.little ? (p[1] << 8 | p[0]) : (p[0] << 8 | p[1]);
                // Flipping the top bit adds 32768 to a signed sample and keeps the order: -32768
                // becomes 0, -1 becomes 32767 and 0 becomes 32768.
                const auto w = static_cast<std::uint16_t>(f.sign ? u ^ 0x8000u : u);
                bitmap.setWord(x, y, w);
                // Taken after the sign shift, so the grey level follows the stored sample: 32767
                // gives 127.
                bitmap.row(y)[x] = static_cast<std::uint8_t>(w >> 8);
            }
        frames.push_back({f.name, std::move(bitmap)});
    }
    return frames;
}

std::vector<NamedPicture> RealFrames(const std::filesystem::path& samples) {
    std::vector<NamedPicture> frames;
    for (const FrameLayout& f : kFrames) {
        std::ifstream in(samples / f.file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // Covers missing and truncated files alike; the Galileo entry needs 8000 + 1000 * 800 =
        // 808000 bytes.
        if (bytes.size() < f.offset + f.record * static_cast<std::size_t>(f.height)) continue;
        Bitmap bitmap(f.width, f.height, PixelFormat::Grey8);
        for (int y = 0; y < f.height; ++y)
            std::memcpy(bitmap.row(y), bytes.data() + f.offset + f.record * y + f.prefix,
                        bitmap.stride());
        frames.push_back({f.name, std::move(bitmap)});
    }
    return frames;
}

} // namespace halvorin::bench

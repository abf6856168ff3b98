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

const FrameLayout kFrames[] = {
    {"Voyager 800x800", "imq/real/C2064910.raw4", 0, 800, 0, 800, 800},
    {"Galileo 800x800", "galileo/C0532836239R.IMG", 8000, 1000, 200, 800, 800},
    {"Cassini 1024x1024", "cassini/N1489034146_2.IMG", 3144 + 1048, 1048, 24, 1024, 1024},
    {"Magellan 1024x1024", "magellan/FF01.IMG", 2048, 1024, 0, 1024, 1024},
    {"Viking 1204x1056", "imq/real/F427A03.raw4", 0, 1204, 0, 1204, 1056},
};

} // namespace

std::vector<NamedPicture> RealFrames(const std::filesystem::path& samples) {
    std::vector<NamedPicture> frames;
    for (const FrameLayout& f : kFrames) {
        std::ifstream in(samples / f.file, std::ios::binary);
        const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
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

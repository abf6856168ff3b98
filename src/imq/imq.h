#pragma once

// Decoder of the compressed Voyager ISS and Viking Orbiter VIS images (".imq"): variable-length
// records holding a label, two histograms, engineering tables and one Huffman-coded line of
// first differences per record. The output is what the volumes' own decompressor writes in its
// raw mode 4: the pixels alone, line after line.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace halvorin::imq {

enum class Mission { Voyager, VikingOrbiter };

struct Layout {
    Mission mission;
    std::size_t width;    // pixels a line holds in the output
    std::size_t maxLines; // lines decoded at most; later records are ignored
};

inline constexpr Layout kVoyager{Mission::Voyager, 800, 800};
inline constexpr Layout kVikingOrbiter{Mission::VikingOrbiter, 1204, 1056};

// A file that cannot be decoded at all (nothing is to be written for it).
class ImqError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct DecodeSummary {
    Layout layout = kVoyager;
    std::size_t lines = 0;                     // lines handed to the sink
    std::uint64_t pixelSum = 0;                // sum of every byte handed to the sink
    std::optional<std::int64_t> labelChecksum; // the label's " CHECKSUM" (Viking)
    std::optional<std::int64_t> labelLines;    // the label's LINES
    bool cutOff = false;                       // a record's data ended before its length
    // Lines whose record held fewer values than a line: handed on as the archives' own
    // decompressor wrote them, the rest of the line from the line before.
    std::size_t shortLines = 0;
    std::size_t firstShortLine = 0; // 1-based; 0 when there is none
    // Bytes after the last record the image was read from: neither label nor image.
    std::uint64_t unusedBytes = 0;
    std::vector<std::string> warnings; // for the user, without the file name
};

// Why the lines handed on are not the file's whole image, in English without the file
// name; nothing when they are: every line the label promises (the layout's lines at most),
// none short or cut off, and their sum the label's CHECKSUM where it has one.
std::optional<std::string> WhyIncomplete(const DecodeSummary& summary);

// Receives each decoded line, `layout.width` bytes, top line first. The span is only valid
// during the call.
using LineSink = std::function<void(std::span<const std::uint8_t> line)>;

// Decodes a whole file's bytes. Throws ImqError when there is nothing to decode: an empty
// file, a damaged encoding histogram, a file cut off before its first line. A file cut off
// inside a line gives the lines before the cut and `cutOff`: the line the cut falls in is
// handed on only when its record still held the whole line. A file that simply ends early
// gives fewer lines. Never reads outside `file`.
DecodeSummary Decompress(std::span<const std::uint8_t> file, const LineSink& sink);

struct DecompressedImage {
    DecodeSummary summary;
    std::vector<std::uint8_t> pixels; // summary.lines × summary.layout.width bytes
};

DecompressedImage Decompress(std::span<const std::uint8_t> file);

} // namespace halvorin::imq

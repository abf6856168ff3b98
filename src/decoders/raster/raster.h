#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {

class FileAccess;
class RawData;

// How one stored value is written. VAX floats (F: 4 bytes, D: 8 bytes) carry their own
// byte order; `Order` only applies to the others.
enum class Element { U8, S8, U16, S16, U32, S32, U64, S64, F32, F64, VaxF32, VaxD64 };
enum class Order { Big, Little };

constexpr int ElementBytes(Element e) noexcept {
    switch (e) {
    case Element::U8:
    case Element::S8:
        return 1;
    case Element::U16:
    case Element::S16:
        return 2;
    case Element::U32:
    case Element::S32:
    case Element::F32:
    case Element::VaxF32:
        return 4;
    case Element::U64:
    case Element::S64:
    case Element::F64:
    case Element::VaxD64:
        return 8;
    }
    return 1;
}

// How the bands of a cube follow each other in its file.
enum class Storage {
    BandSequential,    // every line of band 1, then of band 2 ...
    LineInterleaved,   // line 1 of every band, then line 2 ...
    SampleInterleaved, // each sample's bands side by side
    Tiled,             // ISIS tiles: tileSamples x tileLines blocks, band after band
};

// One image array of a file as its label describes it: where its values lie and what
// they mean. Every reader (PDS3, PDS4, VICAR, ISIS, FITS) answers with these, and one
// drawing path turns them into pictures.
struct RasterArray {
    std::string name;           // the label's name for it; suffixes the second array's picture
    std::filesystem::path file; // the file holding the values (the input, or a data file)
    std::uint64_t offset = 0;   // byte of the first line's prefix (or first value)
    int samples = 0;
    int lines = 0;
    int bands = 1;
    Element element = Element::U8;
    Order order = Order::Big;
    Storage storage = Storage::BandSequential;

    // Bytes around each stored line (for SampleInterleaved: around all bands of a line):
    // LINE_PREFIX_BYTES / NBB before, LINE_SUFFIX_BYTES and side planes after.
    std::int64_t linePrefix = 0;
    std::int64_t lineSuffix = 0;
    // Bytes after each band's last line (a qube's bottom plane); BandSequential only.
    std::int64_t bandSuffix = 0;
    // Tiled storage: the tile's size in samples and lines.
    int tileSamples = 0;
    int tileLines = 0;

    // value = stored x scale + base
    double scale = 1;
    double base = 0;
    // Stored values that are no measurement (missing, null, saturated ...): kept out of
    // every range and drawn black. Compared before scaling.
    std::vector<double> specials;
    // Stored values from this one on downward (ISIS's special pixels of a float cube lie
    // at the bottom of the float range) are no measurement either.
    std::optional<double> specialsBelow;
    // Bands (0-based) the product itself declares as red, green and blue.
    std::optional<std::array<int, 3>> colour;
    // Which way the picture shows the stored values: the first stored line at the bottom
    // (FITS keeps its images so; a PDS4 label's "Bottom to Top"), the first stored sample
    // at the right (a PDS4 label's "Right to Left").
    bool bottomUp = false;
    bool rightToLeft = false;

    // Bytes one stored line takes (with its prefix and suffix), and one band (BSQ).
    std::int64_t lineBytes() const noexcept;
    std::int64_t bandBytes() const noexcept;
    // Bytes from offset to the last value (with suffixes) as the layout claims them.
    std::int64_t totalBytes() const noexcept;
};

// What a reader made of one file: its image arrays, in the order the label gives them,
// and every file besides the input they are stored in or described by.
struct RasterLabel {
    std::string format;              // "PDS3", "PDS4", "VICAR", "ISIS", "FITS"
    std::vector<RasterArray> arrays; // at least one
    std::uint64_t labelBytes = 0;    // the label's length at the input's start (0: detached)
    std::vector<std::filesystem::path> companions; // data files a detached label names
};

// What a reader is handed: the listed file, read whole, and where to find files beside it.
struct RasterSource {
    const std::filesystem::path& input;
    const RawData& bytes;
    std::size_t size;
    FileAccess& files;
};

} // namespace halvorin

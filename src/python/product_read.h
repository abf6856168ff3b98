#pragma once

#include "bitmap.h"
#include "brightness.h"
#include "fits_headers.h"
#include "stored_image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace halvorin::python {

// One file (and the companions its product reads beside it) handed over in memory.
struct MemoryFile {
    std::filesystem::path name;
    std::vector<std::uint8_t> bytes;
};

// What to read: a file on disk, or files in memory (the listed one first).
struct ReadSource {
    std::filesystem::path path;
    std::vector<MemoryFile> memory; // empty: read path from the disk
    bool inMemory() const noexcept { return !memory.empty(); }
    const std::filesystem::path& name() const noexcept {
        return inMemory() ? memory.front().name : path;
    }
};

// The picture's stretch, as the CLI's --stretch sets it; nothing: no stretch.
using Stretch = std::optional<StretchMode>;

// Whether a read draws the picture too, and with which stretch.
struct PictureWish {
    bool picture = false;
    Stretch stretch;
};

struct ProductImage {
    std::string product;  // the id of the command the file was taken for
    bool complete = true; // false: the file ended before its image did
    FillValues fill;
    StoredImage stored;             // the stored values, or the picture's greys (storedFromPicture)
    bool storedFromPicture = false; // the decoder draws in a way of its own
    Bitmap picture;                 // as the CLI draws it, where wished for
    std::vector<std::uint8_t> head; // the listed file's start, where its label stands
    std::vector<FitsHeader> fits;   // a FITS file's headers, HDU by HDU (head is empty)
};

// Reads one file with the decoder a run would use: product names the command (its id),
// or, when empty, the file's product is recognised as "auto" does. A compressed image is
// decompressed in memory and drawn by its second pass, as the CLI's two passes would.
// Nothing is written and nothing deleted. Throws IoError or DecodeError with the path, and
// std::invalid_argument for an unknown product or a file no product takes.
ProductImage ReadProduct(const ReadSource& source, const std::string& product,
                         const PictureWish& wish = {});

// A compressed Voyager or Viking Orbiter image decompressed in memory, its label text as
// head: the stored values are the decompressed bytes, and no picture is drawn. Throws
// DecodeError naming the file for one that is not such an image.
ProductImage DecompressProduct(const ReadSource& source);

} // namespace halvorin::python

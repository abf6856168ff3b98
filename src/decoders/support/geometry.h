#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace halvorin {

class Bitmap;
class RawData;
struct RowLayout;

// The largest image a decoder will allocate for. A label is only a claim: these are
// checked before any allocation, so a damaged or hostile file costs a clear error, not
// gigabytes. The defaults fit every product; a decoder passes tighter ones where its
// product is smaller.
struct GeometryCaps {
    int maxSide = 65535;                            // what PNG, GIF and JPEG can all hold
    std::int64_t maxPixels = std::int64_t{1} << 26; // 64 Mi pixels, 64 MiB of grey bitmap
};

// Throws DecodeError naming input unless 1 <= samples, lines <= maxSide and
// samples x lines <= maxPixels.
void CheckSides(const std::filesystem::path& input, long long samples, long long lines,
                const GeometryCaps& caps = {});

// CheckSides, then the layout against the data: rows that do not overlap (a stride of at
// least prefix + samples x sample bytes) and at least one complete row in the data. A
// file that holds no whole line of its image is a failed file, not a picture: this also
// refuses a 19-byte file whose label claims a huge image, before anything is allocated.
void CheckLayout(const std::filesystem::path& input, const RowLayout& layout, const RawData& raw,
                 const GeometryCaps& caps = {});

// Makes the bitmap samples x lines, 8-bit grey, for CopyRows to fill: its pixels are left
// as the file before left them (clearing a large frame first costs a tenth of its decode),
// and CopyRows writes every one. Call after the checks.
void PrepareGrey(Bitmap& bitmap, int samples, int lines);

} // namespace halvorin

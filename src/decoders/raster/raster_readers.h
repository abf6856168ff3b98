#pragma once

#include "raster.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace halvorin {

// One reader per label format. Each answers nothing for a file that is not in its
// format, and throws DecodeError (naming source.input) for one that is but holds no
// image it can draw (a table, a label whose image lies beyond the file's end is still an
// image: the drawing path draws what there is). Data files a label names are found
// through source.files, in any case of their name.
std::optional<RasterLabel> ReadPds3Raster(const RasterSource& source);
std::optional<RasterLabel> ReadPds4Raster(const RasterSource& source);
std::optional<RasterLabel> ReadVicarRaster(const RasterSource& source);
std::optional<RasterLabel> ReadIsisRaster(const RasterSource& source);
std::optional<RasterLabel> ReadFitsRaster(const RasterSource& source);

// The first reader's answer, in the order that lets the outer label decide (a PDS4 label
// names a data file that may carry a PDS3 label or be FITS; ISIS and PDS3 files may carry
// a VICAR header inside). Throws NotAnImage for a file no reader describes.
RasterLabel DescribeRaster(const RasterSource& source);

// Quick looks at a file's first bytes for recognition: never throw, never read more.
bool LooksLikePds3(const std::uint8_t* head, std::size_t count);
bool LooksLikePds4(const std::uint8_t* head, std::size_t count);
bool LooksLikeVicar(const std::uint8_t* head, std::size_t count);
bool LooksLikeIsis(const std::uint8_t* head, std::size_t count);
bool LooksLikeFits(const std::uint8_t* head, std::size_t count);

} // namespace halvorin

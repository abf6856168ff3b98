#pragma once

#include "pds3_label.h"
#include "raster.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace halvorin {

// Keyword reads the ISIS3 and ISIS2 cube readers share. A missing keyword the layout
// needs fails the file with DecodeError naming input and the keyword's path.
std::int64_t RequireInteger(const RasterSource& source, const PdsLabel& label,
                            std::string_view path);
std::string RequireText(const RasterSource& source, const PdsLabel& label, std::string_view path);

// Where the cube's values lie: the input for an attached label (labelBytes set to the
// label's length), or the data file a detached label's pointer names (added to
// companions). `offset` is the values' byte in that file; values that would start inside
// an attached label are refused.
void PlaceCube(const RasterSource& source, const PdsLabel& label, std::string_view object,
               std::uint64_t offset, RasterLabel& out);

// The ISIS2 cube of a label with a ^QUBE pointer and no IsisCube object.
RasterLabel ReadIsis2Cube(const RasterSource& source, const PdsLabel& label);

} // namespace halvorin

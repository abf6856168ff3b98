#pragma once

#include "command.h"
#include "raster.h"
#include "raster_plane.h"
#include "samples.h"

#include <filesystem>
#include <vector>

namespace halvorin {

// The bands a picture is made of, 0-based: one for grey, three for red, green and blue.
// The user's choice (--band N, --bands R,G,B) where given and held by the array; else
// the product's declared colour bands; else band 1.
std::vector<int> ChooseBands(const std::filesystem::path& input, const RasterArray& array,
                             const std::vector<int>& asked);

// The range a plane's values are spread over: min..max of its values, or its percentile
// points (StretchMode::Percentile, with the same ranks as the mission products'); empty
// when it holds no value.
SampleRange PlaneRange(const std::vector<const RasterPlane*>& planes, StretchMode mode);

// Draws the planes (one: grey; three: colour) into the context's bitmap, samples x lines.
// 8-bit values stored as they are (unscaled bytes) are drawn as stored unless the
// brightness stretch is on; every other kind of value is spread over 0..255 from
// PlaneRange. No value (NaN) is black. A grey picture kept for a 16-bit PNG
// (context.keepWords) carries 16-bit integers as stored (signed ones shifted by 32768),
// other values spread over 0..65535.
void DrawPlanes(const RasterArray& array, const std::vector<const RasterPlane*>& planes,
                DecodeContext& context);

} // namespace halvorin

#pragma once

#include "command.h"
#include "raster.h"
#include "raster_plane.h"
#include "raster_store.h"
#include "samples.h"

#include <cstddef>
#include <cstdint>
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

// Whether DrawCodes draws these bands of the array: one (grey) or three (colour) of 8- or
// 16-bit integers (band_codes.h), with at least as many values as their type has codes.
// Where a small image's values span a 16-bit range, building the tables would cost
// more than converting the values.
bool DrawsByCode(const RasterArray& array, const std::vector<int>& bands);

// The picture DrawPlanes draws from the planes of `bands` (0-based), drawn from the `count`
// bytes of the array's file at `data` through tables by code. Answers, band by band, what
// their planes would: the rows begun and whether every value was there. The array must be
// checked (CheckRaster).
std::vector<BandHeld> DrawCodes(const RasterArray& array, const std::uint8_t* data,
                                std::size_t count, const std::vector<int>& bands,
                                DecodeContext& context);

} // namespace halvorin

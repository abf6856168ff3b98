#pragma once

#include "raster.h"

#include <cstdint>
#include <filesystem>

namespace halvorin {

// Bands a cube may claim. Pictures are drawn a band at a time, so memory does not grow
// with it; the cap only keeps a hostile label's layout arithmetic far from overflow.
inline constexpr std::int64_t kMaxBands = 65536;

// A label's sizes are only claims: each check throws DecodeError naming input before
// anything is allocated for them or they are narrowed to int.

// CheckSides (geometry.h) for samples x lines, and 1 to kMaxBands bands.
void CheckCube(const std::filesystem::path& input, std::int64_t samples, std::int64_t lines,
               std::int64_t bands);
// Tiles of 1 to the largest side (GeometryCaps::maxSide) each way.
void CheckTile(const std::filesystem::path& input, std::int64_t tileSamples,
               std::int64_t tileLines);
// Line and band padding from 0 to 2^31 bytes, and an offset below 2^40.
void CheckPlacement(const std::filesystem::path& input, const RasterArray& array);

} // namespace halvorin

/*
 * Turns down label claims about an image's shape and position by throwing DecodeError with a
 * message for the user. The three checks keep no state and do not call each other, so a caller
 * runs each one its layout needs before using the numbers.
 */
#include "band_caps.h"

#include "errors.h"
#include "geometry.h"

#include <string>

namespace halvorin {
namespace {

// Widened before the shift, since 2^31 does not fit a 32-bit int.
constexpr std::int64_t kMaxPad = std::int64_t{1} << 31;
constexpr std::uint64_t kMaxOffset = std::uint64_t{1} << 40;

bool Within(std::int64_t v, std::int64_t max) {
    return v >= 0 && v <= max;
}

} // namespace

void CheckCube(const std::filesystem::path& input, std::int64_t samples, std::int64_t lines,
               std::int64_t bands) {
    CheckSides(input, samples, lines);
    if (bands < 1 || bands > kMaxBands)
        throw DecodeError(input, "the label gives " + std::to_string(bands) + " bands; from 1 to " +
                                     std::to_string(kMaxBands) + " can be drawn");
}

void CheckTile(const std::filesystem::path& input, std::int64_t tileSamples,
               std::int64_t tileLines) {
    const GeometryCaps caps;
    // Shifted by one so Within's floor of 0 means a side of 1: a side of 0 becomes -1 and is
    // refused, maxSide itself passes.
    if (!Within(tileSamples - 1, caps.maxSide - 1) || !Within(tileLines - 1, caps.maxSide - 1))
        throw DecodeError(input, "tiles of " + std::to_string(tileSamples) + " x " +
                                     std::to_string(tileLines) + " samples cannot hold an image");
}

void CheckPlacement(const std::filesystem::path& input, const RasterArray& array) {
    if (!Within(array.linePrefix, kMaxPad) || !Within(array.lineSuffix, kMaxPad) ||
        !Within(array.bandSuffix, kMaxPad))
        throw DecodeError(input, "the label gives line or band padding no file can hold");
    // Exclusive, unlike the padding limit: an offset of exactly 2^40 is refused, padding of
    // exactly 2^31 passes.
    if (array.offset >= kMaxOffset)
        throw DecodeError(input, "the label places the image beyond any file's end (byte " +
                                     std::to_string(array.offset) + ")");
}

} // namespace halvorin

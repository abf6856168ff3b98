/*
 * Works out how many bytes a line, a band and a whole array take in their file, each size built
 * from the smaller one according to the storage.
 */
#include "raster.h"

namespace halvorin {
namespace {

std::int64_t Ceil(std::int64_t a, std::int64_t b) {
    // Rounds up: 10 samples in tiles of 4 need 3 tiles. An unset tile size gives 0 instead of a
    // division by zero.
    return b <= 0 ? 0 : (a + b - 1) / b;
}

} // namespace

std::int64_t RasterArray::lineBytes() const noexcept {
    const std::int64_t values = storage == Storage::SampleInterleaved
                                    ? std::int64_t{samples} * bands
                                    : std::int64_t{samples};
    return linePrefix + values * ElementBytes(element) + lineSuffix;
}

std::int64_t RasterArray::bandBytes() const noexcept {
    // Tiles at the edge are counted whole, even where the image fills only part of them.
    if (storage == Storage::Tiled)
        return Ceil(samples, tileSamples) * Ceil(lines, tileLines) * tileSamples * tileLines *
               ElementBytes(element);
    return std::int64_t{lines} * lineBytes() + bandSuffix;
}

std::int64_t RasterArray::totalBytes() const noexcept {
    switch (storage) {
    case Storage::BandSequential:
    case Storage::Tiled:
        return bands * bandBytes();
    case Storage::LineInterleaved:
        return std::int64_t{lines} * bands * lineBytes();
    case Storage::SampleInterleaved:
        return std::int64_t{lines} * lineBytes();
    }
    return 0;
}

} // namespace halvorin

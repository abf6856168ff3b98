/*
 * Checks an array's layout, works out where its values lie in the file, and reads one band into
 * floats. CheckRaster comes first, on a label's untrusted numbers, because the position arithmetic
 * and the allocation rely on its bounds. ReadBand then takes the band run by run from ForEachRun,
 * converts through PlaneReader, and records how much of the band the data held. A file that ends
 * early is not an error here: its lost values stay NaN.
 */
#include "raster_plane.h"

#include "errors.h"
#include "geometry.h"
#include "plane_reader.h"
#include "value_runs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// Layout faults here count as programming errors, hence invalid_argument and not DecodeError. The
// tile sizes matter only for tiled storage, where they are divisors.
void CheckArray(const RasterArray& a, int band) {
    const bool tiled = a.storage == Storage::Tiled;
    if (a.samples <= 0 || a.lines <= 0 || a.bands <= 0 || a.linePrefix < 0 || a.lineSuffix < 0 ||
        a.bandSuffix < 0 || (tiled && (a.tileSamples <= 0 || a.tileLines <= 0)))
        throw std::invalid_argument("a raster layout without positive sizes");
    if (band < 0 || band >= a.bands) throw std::invalid_argument("no such band");
}

} // namespace

namespace {

// An upper bound of the bytes the layout spans, in floating point: the sizes the gate
// has not yet checked may overflow any integer.
double Extent(const RasterArray& a) {
    // Meant to come out too large: a line is counted with all bands in it and then multiplied by
    // the bands again, which covers each interleaving. The tile term allows one whole tile per
    // value, the most a band can need.
    const double line = static_cast<double>(a.linePrefix) + static_cast<double>(a.lineSuffix) +
                        static_cast<double>(a.samples) * a.bands * ElementBytes(a.element);
    const double tiles = static_cast<double>(a.tileSamples) * a.tileLines * ElementBytes(a.element);
    return (line * a.lines + static_cast<double>(a.bandSuffix) + tiles) * a.bands +
           tiles * a.bands * (static_cast<double>(a.samples) * a.lines);
}

} // namespace

void CheckRaster(const std::filesystem::path& input, const RasterArray& a) {
    // Whatever a reader made of a label: nothing outside the label's folder is read, nor
    // later deleted with it.
    if (a.file != input && a.file.parent_path() != input.parent_path())
        throw DecodeError(input, "its data file lies outside the label's folder");
    CheckSides(input, a.samples, a.lines);
    constexpr std::int64_t kMaxBytes = std::int64_t{1} << 32; // around one line or band
    const auto within = [](std::int64_t v, std::int64_t most) { return v >= 0 && v <= most; };
    const bool tiled = a.storage == Storage::Tiled;
    // The first fault found is the one reported. The extent is tested last, against 2^62, which
    // leaves ValuePosition's unsigned 64-bit sums room to spare.
    std::string fault;
    if (!within(a.bands, 100000) || a.bands < 1)
        fault = "a band count of " + std::to_string(a.bands);
    else if (!within(a.linePrefix, kMaxBytes) || !within(a.lineSuffix, kMaxBytes) ||
             !within(a.bandSuffix, kMaxBytes))
        fault = "line or band prefixes or suffixes it cannot have";
    else if (tiled &&
             (a.tileSamples < 1 || a.tileLines < 1 || a.tileSamples > 65535 || a.tileLines > 65535))
        fault = "tiles of " + std::to_string(a.tileSamples) + " x " + std::to_string(a.tileLines) +
                " values";
    else if (!std::isfinite(a.scale) || a.scale == 0 || !std::isfinite(a.base))
        fault = "a scaling that leaves no two values apart";
    else if (static_cast<double>(a.offset) + Extent(a) > 0x1p62)
        fault = "values beyond any file's end";
    if (!fault.empty()) throw DecodeError(input, "its label gives " + fault);
}

std::uint64_t ValuePosition(const RasterArray& a, int band, int line, int sample) noexcept {
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    const auto lineBytes = static_cast<std::uint64_t>(a.lineBytes());
    const auto prefix = static_cast<std::uint64_t>(a.linePrefix);
    const auto b = static_cast<std::uint64_t>(band);
    // The picture's line and sample, as stored.
    const auto l = static_cast<std::uint64_t>(a.bottomUp ? a.lines - 1 - line : line);
    const auto s = static_cast<std::uint64_t>(a.rightToLeft ? a.samples - 1 - sample : sample);
    switch (a.storage) {
    case Storage::BandSequential:
        return a.offset + b * static_cast<std::uint64_t>(a.bandBytes()) + l * lineBytes + prefix +
               s * elem;
    case Storage::LineInterleaved:
        return a.offset + (l * static_cast<std::uint64_t>(a.bands) + b) * lineBytes + prefix +
               s * elem;
    case Storage::SampleInterleaved:
        return a.offset + l * lineBytes + prefix +
               (s * static_cast<std::uint64_t>(a.bands) + b) * elem;
    case Storage::Tiled: {
        const auto ts = static_cast<std::uint64_t>(a.tileSamples);
        const auto tl = static_cast<std::uint64_t>(a.tileLines);
        // Rounded up, since a partly filled tile at the edge is stored at full size: 100 samples
        // in tiles of 32 take 4 tiles.
        const std::uint64_t across = (static_cast<std::uint64_t>(a.samples) + ts - 1) / ts;
        const std::uint64_t down = (static_cast<std::uint64_t>(a.lines) + tl - 1) / tl;
        const std::uint64_t tile = (b * down + l / tl) * across + s / ts;
        return a.offset + (tile * ts * tl + (l % tl) * ts + s % ts) * elem;
    }
    }
    return 0;
}

RasterPlane ReadBand(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band) {
    // Has to precede the allocation, where a negative size would become a huge unsigned one.
    CheckArray(a, band);
    RasterPlane plane;
    plane.samples = a.samples;
    plane.lines = a.lines;
    // Filled with NaN first, so that a value no run delivers reads as missing.
    plane.values.assign(static_cast<std::size_t>(a.samples) * static_cast<std::size_t>(a.lines),
                        kNoValue);
    const PlaneReader read(a);
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    // The first test keeps the subtraction from wrapping. With 10 bytes and 4-byte values,
    // position 6 is held and 7 is not.
    const auto held = [&](std::uint64_t at) { return at <= count && count - at >= elem; };
    std::uint64_t heldCount = 0;
    ForEachRun(a, band, count, [&](const ValueRun& run) {
        float* out =
            plane.values.data() + static_cast<std::size_t>(run.line) * a.samples + run.sample;
        int got = run.count;
        if (run.held) {
            read(data + run.start, static_cast<std::ptrdiff_t>(run.step), run.count, out);
        } else {
            // The file ends within the run: value by value, each where it is held.
            got = 0;
            for (int i = 0; i < run.count; ++i)
                if (held(run.at(i))) {
                    read(data + run.at(i), 0, 1, out + i);
                    ++got;
                }
        }
        // The latest run with a value sets this, so it relies on runs coming in rising line order.
        // Rows missing above that one are counted too: a bottom-up file cut short can have all
        // rows begun and still be incomplete.
        if (got > 0) plane.rowsBegun = run.line + 1;
        heldCount += static_cast<std::uint64_t>(got);
    });
    plane.complete = heldCount == plane.values.size();
    return plane;
}

} // namespace halvorin

#include "raster_plane.h"

#include "raster_values.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace halvorin {
namespace {

constexpr float kNoValue = std::numeric_limits<float>::quiet_NaN();

// What a stored value means, once per value: special values and NaN are no value.
class Meaning {
  public:
    explicit Meaning(const RasterArray& a) : a_(a) {}
    float operator()(const std::uint8_t* p) const noexcept {
        const double v = StoredValue(p, a_.element, a_.order);
        if (std::isnan(v) || (a_.specialsBelow && v <= *a_.specialsBelow)) return kNoValue;
        for (const double s : a_.specials)
            if (v == s) return kNoValue;
        return static_cast<float>(v * a_.scale + a_.base);
    }

  private:
    const RasterArray& a_;
};

void CheckArray(const RasterArray& a, int band) {
    const bool tiled = a.storage == Storage::Tiled;
    if (a.samples <= 0 || a.lines <= 0 || a.bands <= 0 || a.linePrefix < 0 || a.lineSuffix < 0 ||
        a.bandSuffix < 0 || (tiled && (a.tileSamples <= 0 || a.tileLines <= 0)))
        throw std::invalid_argument("a raster layout without positive sizes");
    if (band < 0 || band >= a.bands) throw std::invalid_argument("no such band");
}

} // namespace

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
        const std::uint64_t across = (static_cast<std::uint64_t>(a.samples) + ts - 1) / ts;
        const std::uint64_t down = (static_cast<std::uint64_t>(a.lines) + tl - 1) / tl;
        const std::uint64_t tile = (b * down + l / tl) * across + s / ts;
        return a.offset + (tile * ts * tl + (l % tl) * ts + s % ts) * elem;
    }
    }
    return 0;
}

RasterPlane ReadBand(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band) {
    CheckArray(a, band);
    RasterPlane plane;
    plane.samples = a.samples;
    plane.lines = a.lines;
    plane.values.assign(static_cast<std::size_t>(a.samples) * static_cast<std::size_t>(a.lines),
                        kNoValue);
    const Meaning meaning(a);
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    // A value is held when all its bytes are in the data.
    const std::size_t usable = count;
    const auto held = [&](std::uint64_t at) { return at <= usable && usable - at >= elem; };
    const auto step =
        static_cast<std::uint64_t>(a.storage == Storage::SampleInterleaved ? a.bands : 1) * elem;
    // A run of values follows in the file one way or, shown right to left, the other.
    const int run = a.storage != Storage::Tiled ? a.samples : a.rightToLeft ? 1 : a.tileSamples;
    std::uint64_t heldCount = 0;
    for (int y = 0; y < a.lines; ++y) {
        float* out = plane.values.data() + static_cast<std::size_t>(y) * a.samples;
        bool any = false;
        for (int x0 = 0; x0 < a.samples; x0 += run) {
            const int n = std::min(run, a.samples - x0);
            const std::uint64_t start = ValuePosition(a, band, y, x0);
            for (int i = 0; i < n; ++i) {
                const auto along = static_cast<std::uint64_t>(i) * step;
                const std::uint64_t at = a.rightToLeft ? start - along : start + along;
                if (!held(at)) continue;
                out[x0 + i] = meaning(data + at);
                any = true;
                ++heldCount;
            }
        }
        if (any) plane.rowsBegun = y + 1;
    }
    plane.complete = heldCount == plane.values.size();
    return plane;
}

} // namespace halvorin

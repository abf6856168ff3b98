#pragma once

#include "raster.h"
#include "raster_plane.h"

#include <algorithm>
#include <cstdint>

namespace halvorin {

// Values of one line of a band that follow each other in the file: `count` values from
// picture sample `sample` on, the first at byte `start`, each `step` bytes after the one
// before (a negative step: shown right to left). `held`: every byte of the run lies within
// the data, so the run can be converted in one loop without a check per value.
struct ValueRun {
    int line = 0;
    int sample = 0;
    int count = 0;
    std::uint64_t start = 0;
    std::int64_t step = 0;
    bool held = false;

    // Where the run's i-th value starts; wraps past 2^64 (and so lies outside any data)
    // where a run right to left would begin before the file.
    std::uint64_t at(int i) const noexcept {
        return start + static_cast<std::uint64_t>(static_cast<std::int64_t>(i) * step);
    }
};

// Calls f(run) for every run of band `band` (0-based) of `a`, line after line, with the
// data `bytes` long. The array's layout must be checked (CheckRaster).
template <class F> void ForEachRun(const RasterArray& a, int band, std::uint64_t bytes, F&& f) {
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    const auto held = [&](std::uint64_t at) { return at <= bytes && bytes - at >= elem; };
    const auto along =
        static_cast<std::int64_t>(a.storage == Storage::SampleInterleaved ? a.bands : 1) *
        static_cast<std::int64_t>(elem);
    const int length = a.storage != Storage::Tiled ? a.samples : a.rightToLeft ? 1 : a.tileSamples;
    ValueRun run;
    run.step = a.rightToLeft ? -along : along;
    for (int y = 0; y < a.lines; ++y)
        for (int x0 = 0; x0 < a.samples; x0 += length) {
            run.line = y;
            run.sample = x0;
            run.count = std::min(length, a.samples - x0);
            run.start = ValuePosition(a, band, y, x0);
            const auto reach =
                static_cast<std::uint64_t>(run.count - 1) * static_cast<std::uint64_t>(along);
            run.held =
                held(run.start) && (a.rightToLeft ? run.start >= reach : held(run.start + reach));
            f(run);
        }
}

} // namespace halvorin

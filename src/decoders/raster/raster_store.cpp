/*
 * Copies all bands of an array into a StoredImage, band after band, as numbers of the element's
 * own kind, with neither scale nor base applied. StoreArray sets the kind and sizes, clears the
 * buffer, then has StoreBand fill each band's part from the runs of ForEachRun. What each band
 * lacked is told only by the BandHeld answers, as a missing value is left as zero.
 */
#include "raster_store.h"

#include "element_load.h"
#include "value_runs.h"

#include <cstring>
#include <type_traits>

namespace halvorin {
namespace {

// Must agree with StoredType: the buffer is sized by the kind's value size, while StoreBand writes
// sizeof(T) bytes per value.
StoredImage::Kind KindOf(Element e) {
    switch (e) {
    case Element::U8:
        return StoredImage::Kind::U8;
    case Element::S8:
        return StoredImage::Kind::S8;
    case Element::U16:
        return StoredImage::Kind::U16;
    case Element::S16:
        return StoredImage::Kind::S16;
    case Element::U32:
        return StoredImage::Kind::U32;
    case Element::S32:
        return StoredImage::Kind::S32;
    case Element::F32:
    case Element::VaxF32:
        return StoredImage::Kind::F32;
    case Element::U64: // beyond what a double holds exactly only past 2^53
    case Element::S64:
    case Element::F64:
    case Element::VaxD64:
        return StoredImage::Kind::F64;
    }
    return StoredImage::Kind::F64;
}

// The type a kind's values are held in: the element's own, 64-bit integers and VAX
// floats as the IEEE floats of their width.
template <Element E>
using StoredType = std::conditional_t<E == Element::U64 || E == Element::S64, double, ElementOf<E>>;

// Element and byte order are template parameters so that the loops over values need not choose
// between them each time.
template <Element E, bool Swap>
BandHeld StoreBand(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band,
                   std::uint8_t* bytes) {
    using T = StoredType<E>;
    const auto elem = static_cast<std::uint64_t>(ElementBytes(E));
    std::uint8_t* plane = bytes + static_cast<std::size_t>(band) * a.lines * a.samples * sizeof(T);
    const auto value = [](const std::uint8_t* p) {
        if constexpr (E == Element::VaxF32 || E == Element::VaxD64)
            return static_cast<T>(LoadValue<E, Swap>(p));
        else
            return static_cast<T>(LoadElement<E, Swap>(p));
    };
    BandHeld held;
    ForEachRun(a, band, count, [&](const ValueRun& run) {
        std::uint8_t* row =
            plane + (static_cast<std::size_t>(run.line) * a.samples + run.sample) * sizeof(T);
        // Copied bytewise, since the buffer is one of plain bytes and promises no alignment for T.
        const auto put = [row](int i, T v) { std::memcpy(row + i * sizeof(T), &v, sizeof v); };
        const auto step = static_cast<std::ptrdiff_t>(run.step);
        if (run.held) {
            const std::uint8_t* first = data + run.start;
            // Values lying side by side get a loop of their own, whose constant stride the
            // compiler can vectorise. Both loops store the same values.
            if (step == static_cast<std::ptrdiff_t>(sizeof(T)))
                for (int i = 0; i < run.count; ++i) put(i, value(first + i * sizeof(T)));
            else
                for (int i = 0; i < run.count; ++i) put(i, value(first + i * step));
        }
        // A run the file cuts off is taken value by value, and only those wholly inside the data
        // are stored and counted.
        int got = run.held ? run.count : 0;
        if (!run.held)
            for (int i = 0; i < run.count; ++i)
                if (const std::uint64_t at = run.at(i); at <= count && count - at >= elem) {
                    put(i, value(data + at));
                    ++got;
                }
        if (got > 0) held.rowsBegun = run.line + 1;
        if (got < run.count) held.complete = false;
    });
    return held;
}

} // namespace

std::vector<BandHeld> StoreArray(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                                 StoredImage& stored) {
    stored.kind = KindOf(a.element);
    stored.bands = a.bands;
    stored.lines = a.lines;
    stored.samples = a.samples;
    // Asked for after the kind is set, as the size of a value follows from it.
    const auto size = static_cast<std::size_t>(stored.valueBytes());
    const std::size_t bytes = static_cast<std::size_t>(a.bands) * a.lines * a.samples * size;
    std::uint8_t* values = stored.sized(bytes);
    // Integer kinds have no NaN to mark a gap, so zero stands there. The test avoids handing
    // memset a pointer that may be null for an empty array.
    if (bytes != 0) std::memset(values, 0, bytes);
    std::vector<BandHeld> held;
    WithElement(a.element, a.order, [&](auto element, auto swap) {
        // Bands go in order, so that held[b] answers for band b.
        for (int b = 0; b < a.bands; ++b)
            held.push_back(StoreBand<decltype(element)::value, decltype(swap)::value>(
                a, data, count, b, stored.bytes.data()));
    });
    return held;
}

} // namespace halvorin

// Bands are converted a run of values at a time, with the element type and byte order
// chosen once per array. Swept here against the value-by-value rule (ValuePosition, then
// StoredValue, special values, scale and base) over every element type, byte order,
// storage, facing, a line prefix, special values, and data that ends anywhere: the plane
// and the stored values must be the same value for value.
#include "raster_plane.h"
#include "raster_store.h"
#include "raster_values.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace halvorin {
namespace {

// Both tests sweep these two lists, so an element type or storage missing from them goes untested
// without any failure. The list mixes one-, two-, four- and eight-byte elements, signed and
// unsigned integers, and IEEE and VAX floats.
constexpr Element kElements[] = {Element::U8,  Element::S8,  Element::U16,    Element::S16,
                                 Element::U32, Element::S32, Element::U64,    Element::S64,
                                 Element::F32, Element::F64, Element::VaxF32, Element::VaxD64};
constexpr Storage kStorages[] = {Storage::BandSequential, Storage::LineInterleaved,
                                 Storage::SampleInterleaved, Storage::Tiled};

// The three dimensions differ, so swapped axes land on wrong values instead of passing by
// symmetry. Bit 0 of facing sets bottomUp and bit 1 sets rightToLeft, so 0 to 3 covers the four
// ways a picture can face.
RasterArray Layout(Element e, Order order, Storage storage, int facing, bool specials) {
    RasterArray a;
    a.samples = 7;
    a.lines = 5;
    a.bands = 3;
    a.element = e;
    a.order = order;
    a.storage = storage;
    // Three is not a multiple of any multi-byte element's size, so a run cannot count on values
    // being aligned from the start of the buffer.
    a.offset = 3;
    if (storage != Storage::Tiled) a.linePrefix = 2;
    // Tiles of 4 by 2 do not divide 7 by 5: the last tile column covers 3 samples and the last
    // tile row 1 line, so runs also meet partly used tiles.
    a.tileSamples = 4;
    a.tileLines = 2;
    a.bottomUp = facing & 1;
    a.rightToLeft = facing & 2;
    // A scale and base that both change the value show whether they were applied: a stored 5
    // becomes 5 * 0.5 - 3 = -0.5.
    a.scale = 0.5;
    a.base = -3;
    if (specials) {
        // 0 and 7 are the ends of the small range Data draws from, so one-byte elements hit them
        // often. The NaN entry equals nothing under ==; Expected catches NaN values with isnan
        // instead.
        a.specials = {0, 7, std::numeric_limits<double>::quiet_NaN()};
        a.specialsBelow = -100;
    }
    return a;
}

// Bytes that give every kind of value: small numbers (the special ones among them)
// and arbitrary bit patterns (NaN, infinities, huge values).
std::vector<std::uint8_t> Data(const RasterArray& a, std::mt19937& random) {
    std::vector<std::uint8_t> data(a.offset + static_cast<std::size_t>(a.totalBytes()));
    // About three bytes in four are 0 to 7, the rest arbitrary. Taking remainders of raw mt19937
    // output, whose sequence the standard fixes, gives the same bytes for a seed on every
    // platform; a library distribution would not.
    for (auto& b : data) b = static_cast<std::uint8_t>(random() % 4 == 0 ? random() : random() % 8);
    return data;
}

// The reference rule, one value at a time: find the position, check that the data holds it,
// decode, test for specials, then scale. Special values are compared as stored, before scale and
// base, so a stored 0 gives NaN and not -3.
float Expected(const RasterArray& a, const std::uint8_t* data, std::size_t count, int band, int y,
               int x) {
    const std::uint64_t at = ValuePosition(a, band, y, x);
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    // The first test must come first: the subtraction is unsigned, so position 5 with count 4
    // would wrap to a huge number and look like plenty of data. A value only partly inside counts
    // as absent: position 3, count 4 and two bytes needed leaves 1, hence NaN.
    if (at > count || count - at < elem) return std::numeric_limits<float>::quiet_NaN();
    const double v = StoredValue(data + at, a.element, a.order);
    // The limit is inclusive, so exactly -100 is special too.
    bool special = std::isnan(v) || (a.specialsBelow && v <= *a.specialsBelow);
    for (const double s : a.specials) special = special || v == s;
    return special ? std::numeric_limits<float>::quiet_NaN()
                   : static_cast<float>(v * a.scale + a.base);
}

// Missing and special values are both NaN, which never equals itself, so two NaNs have to be
// matched explicitly. Everything else must be exactly equal, with no tolerance.
bool Same(float a, float b) {
    return (std::isnan(a) && std::isnan(b)) || a == b;
}

TEST(RasterRuns, EveryLayoutReadsAsValueByValue) {
    std::mt19937 random(7);
    for (const Element e : kElements)
        for (const Order order : {Order::Big, Order::Little})
            for (const Storage storage : kStorages)
                for (int facing = 0; facing < 4; ++facing)
                    for (const bool specials : {false, true}) {
                        const RasterArray a = Layout(e, order, storage, facing, specials);
                        // One generator runs through the whole sweep, so each layout gets fresh
                        // bytes, and reordering the loops changes which bytes a layout sees.
                        const std::vector<std::uint8_t> data = Data(a, random);
                        // Whole, cut inside a value, cut at an arbitrary byte, nearly empty.
                        for (const std::size_t count :
                             {data.size(), data.size() - 1, data.size() / 3 + 1,
                              std::size_t{a.offset + 1}}) {
                            for (int band = 0; band < a.bands; ++band) {
                                // Only count is shortened; the buffer keeps its full length. A
                                // read past count therefore finds real bytes and shows up as a
                                // number where NaN is wanted.
                                const RasterPlane plane = ReadBand(a, data.data(), count, band);
                                for (int y = 0; y < a.lines; ++y)
                                    for (int x = 0; x < a.samples; ++x) {
                                        const float want =
                                            Expected(a, data.data(), count, band, y, x);
                                        const float got =
                                            plane.values[static_cast<std::size_t>(y) * a.samples +
                                                         x];
                                        ASSERT_TRUE(Same(want, got))
                                            << "element " << static_cast<int>(e) << " order "
                                            << static_cast<int>(order) << " storage "
                                            << static_cast<int>(storage) << " facing " << facing
                                            << " count " << count << " band " << band << " at " << x
                                            << "," << y << ": " << want << " vs " << got;
                                    }
                            }
                        }
                    }
}

// The stored values the library hands out: each as StoredValue gives it, converted to the
// stored kind, 0 where the data does not hold it; the bands' rows begun and completeness
// as the planes say.
TEST(RasterRuns, StoredValuesAndTheirCoverageMatchThePlanes) {
    std::mt19937 random(11);
    for (const Element e : kElements)
        for (const Order order : {Order::Big, Order::Little})
            for (const Storage storage : kStorages)
                for (int facing = 0; facing < 4; ++facing) {
                    // Specials are off, but Layout still sets scale and base, and neither may
                    // touch the stored values: a stored 6 must come out as 6, not as 0.
                    const RasterArray a = Layout(e, order, storage, facing, false);
                    const std::vector<std::uint8_t> data = Data(a, random);
                    for (const std::size_t count : {data.size(), data.size() / 2 + 1}) {
                        StoredImage stored;
                        const auto held = StoreArray(a, data.data(), count, stored);
                        // Asserted rather than expected, because held is indexed by band below.
                        ASSERT_EQ(held.size(), 3u);
                        const auto size = static_cast<std::size_t>(stored.valueBytes());
                        for (int b = 0; b < a.bands; ++b) {
                            const RasterPlane plane = ReadBand(a, data.data(), count, b);
                            EXPECT_EQ(held[b].rowsBegun, plane.rowsBegun);
                            EXPECT_EQ(held[b].complete, plane.complete);
                            for (int y = 0; y < a.lines; ++y)
                                for (int x = 0; x < a.samples; ++x) {
                                    const std::uint64_t at = ValuePosition(a, b, y, x);
                                    const auto elem = static_cast<std::uint64_t>(ElementBytes(e));
                                    // Absent values are 0 here, not NaN as in the planes, since
                                    // the integer kinds cannot hold NaN.
                                    const double v = at <= count && count - at >= elem
                                                         ? StoredValue(data.data() + at, e, order)
                                                         : 0.0;
                                    // The output is laid out band by band, row by row in picture
                                    // order, whatever the array's own storage. Band 1, y 2, x 3 is
                                    // value (1 * 5 + 2) * 7 + 3 = 52, which starts at byte 104 for
                                    // a two-byte kind.
                                    const std::size_t index =
                                        ((static_cast<std::size_t>(b) * a.lines + y) * a.samples +
                                         x) *
                                        size;
                                    const std::uint8_t* p = stored.bytes.data() + index;
                                    double got = 0;
                                    double want = v;
                                    // The argument only picks T; its value is ignored. The wanted
                                    // value goes through T as well, so rounding by the stored kind
                                    // is expected: as a float, 16777217 becomes 16777216. The copy
                                    // avoids reading a T through a byte pointer.
                                    const auto as = [&]<class T>(T) {
                                        T t;
                                        std::memcpy(&t, p, sizeof t);
                                        got = static_cast<double>(t);
                                        want = static_cast<double>(static_cast<T>(v));
                                    };
                                    // The 64-bit integers and VAX floats have no case of their own
                                    // and are compared in whichever kind StoreArray chose. A kind
                                    // without a case would leave got at 0 and fail at the first
                                    // nonzero value.
                                    switch (stored.kind) {
                                    case StoredImage::Kind::U8:
                                        as(std::uint8_t{});
                                        break;
                                    case StoredImage::Kind::S8:
                                        as(std::int8_t{});
                                        break;
                                    case StoredImage::Kind::U16:
                                        as(std::uint16_t{});
                                        break;
                                    case StoredImage::Kind::S16:
                                        as(std::int16_t{});
                                        break;
                                    case StoredImage::Kind::U32:
                                        as(std::uint32_t{});
                                        break;
                                    case StoredImage::Kind::S32:
                                        as(std::int32_t{});
                                        break;
                                    case StoredImage::Kind::F32:
                                        as(float{});
                                        break;
                                    case StoredImage::Kind::F64:
                                        as(double{});
                                        break;
                                    }
                                    // Compared as doubles, because Same takes floats and would
                                    // hide a difference in the low digits of an F64.
                                    ASSERT_TRUE((std::isnan(want) && std::isnan(got)) ||
                                                want == got)
                                        << "element " << static_cast<int>(e) << " storage "
                                        << static_cast<int>(storage) << " facing " << facing
                                        << " band " << b << " at " << x << "," << y;
                                }
                        }
                    }
                }
}

} // namespace
} // namespace halvorin

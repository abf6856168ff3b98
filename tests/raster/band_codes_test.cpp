// Bands of 8- and 16-bit integers are drawn through tables by code. Swept here against the
// plain way, every value converted into a plane and drawn from there (ReadBand,
// DrawPlanes), over every integer type, byte order, storage, facing, special values,
// scalings (negative, tiny, and large enough to give values that are no measurement),
// spreads of values, data that ends anywhere, every stretch, 16-bit pictures, grey and
// colour: the pictures must be the same byte for byte, and what each band held the same.
#include "band_codes.h"
#include "bitmap.h"
#include "brightness.h"
#include "raster_draw.h"
#include "rawdata.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace halvorin {
namespace {

constexpr Element kElements[] = {Element::U8, Element::S8, Element::U16, Element::S16};
constexpr Storage kStorages[] = {Storage::BandSequential, Storage::LineInterleaved,
                                 Storage::SampleInterleaved, Storage::Tiled};

struct Scaling {
    double scale;
    double base;
};
// As stored; halves; turned round; a THEMIS-like radiance; beyond every measurement.
constexpr Scaling kScalings[] = {{1, 0}, {0.5, -3}, {-0.013, 7}, {7.1e-8, 0.0028}, {1e28, 0}};

enum class Spread { Narrow, Wide, Flat };
constexpr Spread kSpreads[] = {Spread::Narrow, Spread::Wide, Spread::Flat};

struct Drawing {
    bool stretch;
    StretchMode mode;
    bool words;
};
constexpr Drawing kDrawings[] = {
    {false, StretchMode::MinMax, false},    {true, StretchMode::MinMax, false},
    {true, StretchMode::Percentile, false}, {false, StretchMode::MinMax, true},
    {true, StretchMode::Percentile, true},
};

RasterArray Layout(Element e, Order order, Storage storage, int facing, bool specials,
                   Scaling scaling) {
    RasterArray a;
    // 253 values a band: the percentile ranks fall inside, not on the ends.
    a.samples = 23;
    a.lines = 11;
    a.bands = 3;
    a.element = e;
    a.order = order;
    a.storage = storage;
    a.offset = 5;
    if (storage != Storage::Tiled) a.linePrefix = 4; // even: values stay aligned
    a.tileSamples = 8;
    a.tileLines = 4;
    a.bottomUp = facing & 1;
    a.rightToLeft = facing & 2;
    a.scale = scaling.scale;
    a.base = scaling.base;
    if (specials) {
        // The lowest code, one amid the narrow spread, and a run below a bound.
        const double lowest = e == Element::S8 ? -128 : e == Element::S16 ? -32768 : 0;
        a.specials = {lowest, 5, std::numeric_limits<double>::quiet_NaN()};
        a.specialsBelow = e == Element::S8 || e == Element::S16 ? -100 : 1;
    }
    return a;
}

std::vector<std::uint8_t> Data(const RasterArray& a, Spread spread, std::mt19937& random) {
    std::vector<std::uint8_t> data(a.offset + static_cast<std::size_t>(a.totalBytes()));
    const bool bigEnd = a.order == Order::Big || ElementBytes(a.element) == 1;
    for (std::size_t i = 0; i < data.size(); ++i) {
        // Narrow: the byte that carries the low bits small, the other often zero.
        const bool low = ((i - a.offset) % ElementBytes(a.element) == 0) != bigEnd ||
                         ElementBytes(a.element) == 1;
        switch (spread) {
        case Spread::Narrow:
            data[i] = static_cast<std::uint8_t>(low ? random() % 12 : random() % 5 == 0 ? 0xff : 0);
            break;
        case Spread::Wide:
            data[i] = static_cast<std::uint8_t>(random());
            break;
        case Spread::Flat:
            data[i] = 9;
            break;
        }
    }
    return data;
}

struct Picture {
    PixelFormat format;
    int width;
    int height;
    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> words;
};

Picture Taken(const Bitmap& b) {
    Picture p{b.format(), b.width(), b.height(), b.pixels(), {}};
    if (b.hasWords())
        for (int y = 0; y < b.height(); ++y)
            p.words.insert(p.words.end(), b.wordRow(y), b.wordRow(y) + b.wordStride());
    return p;
}

struct Drawn {
    Picture picture;
    std::vector<BandHeld> held;
};

Drawn ByPlanes(const RasterArray& a, const std::vector<std::uint8_t>& data, std::size_t count,
               const std::vector<int>& bands, const Drawing& how) {
    RawData raw;
    Bitmap bitmap;
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, how.stretch, {}};
    context.stretchMode = how.mode;
    context.keepWords = how.words;
    std::vector<RasterPlane> planes;
    std::vector<const RasterPlane*> drawn;
    for (const int b : bands) planes.push_back(ReadBand(a, data.data(), count, b));
    for (const RasterPlane& p : planes) drawn.push_back(&p);
    DrawPlanes(a, drawn, context);
    Drawn out{Taken(bitmap), {}};
    for (const RasterPlane& p : planes) out.held.push_back({p.rowsBegun, p.complete});
    return out;
}

Drawn ByCodes(const RasterArray& a, const std::vector<std::uint8_t>& data, std::size_t count,
              const std::vector<int>& bands, const Drawing& how) {
    RawData raw;
    // A bitmap left from another picture: what is not drawn over must not show.
    Bitmap bitmap(31, 17, PixelFormat::Rgb24);
    std::fill(bitmap.row(0), bitmap.row(0) + bitmap.stride() * 17, std::uint8_t{0x5a});
    BrightnessRange range;
    DecodeContext context{raw, bitmap, range, how.stretch, {}};
    context.stretchMode = how.mode;
    context.keepWords = how.words;
    const std::vector<BandHeld> held = DrawCodes(a, data.data(), count, bands, context);
    return {Taken(bitmap), held};
}

struct Sweep {
    Element element;
    Order order;
    Storage storage;
    int facing;
    bool specials;
    Scaling scaling;
    Spread spread;
};

std::vector<Sweep> EveryArray() {
    std::vector<Sweep> sweep;
    for (const Element e : kElements)
        for (const Order order : {Order::Big, Order::Little})
            for (const Storage storage : kStorages)
                for (const bool specials : {false, true})
                    for (const Scaling scaling : kScalings)
                        for (const Spread spread : kSpreads)
                            sweep.push_back({e, order, storage, 0, specials, scaling, spread});
    return sweep;
}

std::string Describe(const Sweep& s, std::size_t count, std::size_t bands, const Drawing& how) {
    return "element " + std::to_string(static_cast<int>(s.element)) + " order " +
           std::to_string(static_cast<int>(s.order)) + " storage " +
           std::to_string(static_cast<int>(s.storage)) + " facing " + std::to_string(s.facing) +
           " specials " + std::to_string(s.specials) + " scale " + std::to_string(s.scaling.scale) +
           " spread " + std::to_string(static_cast<int>(s.spread)) + " count " +
           std::to_string(count) + " bands " + std::to_string(bands) + " stretch " +
           std::to_string(how.stretch) + " mode " + std::to_string(static_cast<int>(how.mode)) +
           " words " + std::to_string(how.words);
}

void ExpectSame(const Drawn& got, const Drawn& want, const std::string& at) {
    ASSERT_EQ(got.picture.format, want.picture.format) << at;
    ASSERT_EQ(got.picture.width, want.picture.width) << at;
    ASSERT_EQ(got.picture.height, want.picture.height) << at;
    ASSERT_EQ(got.picture.pixels, want.picture.pixels) << at;
    ASSERT_EQ(got.picture.words, want.picture.words) << at;
    ASSERT_EQ(got.held.size(), want.held.size()) << at;
    for (std::size_t b = 0; b < got.held.size(); ++b) {
        EXPECT_EQ(got.held[b].rowsBegun, want.held[b].rowsBegun) << at << " band " << b;
        EXPECT_EQ(got.held[b].complete, want.held[b].complete) << at << " band " << b;
    }
}

TEST(BandCodes, EveryIntegerBandDrawsAsItsPlanes) {
    std::mt19937 random(3);
    int turn = 0;
    for (Sweep s : EveryArray()) {
        const RasterArray whole = Layout(s.element, s.order, s.storage, 0, s.specials, s.scaling);
        const std::vector<std::uint8_t> data = Data(whole, s.spread, random);
        // Whole, cut inside a value, cut anywhere, nothing held; each in another facing
        // from one array to the next, so that every facing meets every cut.
        const std::size_t counts[] = {data.size(), data.size() - 1, data.size() / 3 + 1,
                                      std::size_t{whole.offset + 1}};
        ++turn;
        for (int c = 0; c < 4; ++c) {
            s.facing = (turn + c) % 4;
            const RasterArray a =
                Layout(s.element, s.order, s.storage, s.facing, s.specials, s.scaling);
            for (const auto& bands : {std::vector<int>{1}, std::vector<int>{2, 0, 1}})
                for (const Drawing& how : kDrawings) {
                    ExpectSame(ByCodes(a, data, counts[c], bands, how),
                               ByPlanes(a, data, counts[c], bands, how),
                               Describe(s, counts[c], bands.size(), how));
                    if (HasFatalFailure()) return;
                }
        }
    }
}

// Which arrays are drawn by code: integers of 8 or 16 bits, in one band or three, where
// the image has at least as many values as the type has codes.
TEST(BandCodes, OnlyIntegerBandsLargeEnoughAreDrawnByCode) {
    struct Case {
        Element element;
        int samples;
        int lines;
        std::vector<int> bands;
        bool byCode;
    };
    const Case cases[] = {
        {Element::U8, 16, 16, {0}, true},
        {Element::S8, 16, 15, {0}, false},
        {Element::U16, 256, 256, {0}, true},
        {Element::S16, 256, 255, {0}, false},
        {Element::S16, 1024, 1024, {0, 1, 2}, true},
        {Element::S16, 1024, 1024, {0, 1}, false},
        {Element::F32, 1024, 1024, {0}, false},
        {Element::S32, 1024, 1024, {0}, false},
        {Element::U64, 1024, 1024, {0}, false},
        {Element::VaxF32, 1024, 1024, {0}, false},
    };
    for (const Case& c : cases) {
        RasterArray a;
        a.element = c.element;
        a.samples = c.samples;
        a.lines = c.lines;
        a.bands = 3;
        EXPECT_EQ(DrawsByCode(a, c.bands), c.byCode)
            << static_cast<int>(c.element) << " " << c.samples << " x " << c.lines;
    }
}

} // namespace
} // namespace halvorin

#pragma once

#include "brightness.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvorin {

class RawData;
struct RowLayout;

// How one sample is stored. The names say width, signedness and byte order.
enum class SampleType { U8, S8, U16BE, U16LE, S16BE, S16LE, F32BE, F32LE };

constexpr int SampleBytes(SampleType type) noexcept {
    switch (type) {
    case SampleType::U8:
    case SampleType::S8:
        return 1;
    case SampleType::U16BE:
    case SampleType::U16LE:
    case SampleType::S16BE:
    case SampleType::S16LE:
        return 2;
    case SampleType::F32BE:
    case SampleType::F32LE:
        return 4;
    }
    return 1;
}

// The value of the sample whose first byte is at p; p must have SampleBytes(type) bytes.
inline double SampleValue(const std::uint8_t* p, SampleType type) noexcept {
    const auto be16 = [p] { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); };
    const auto le16 = [p] { return static_cast<std::uint16_t>(p[1] << 8 | p[0]); };
    const auto f32 = [](std::uint32_t bits) {
        return static_cast<double>(std::bit_cast<float>(bits));
    };
    switch (type) {
    case SampleType::U8:
        return p[0];
    case SampleType::S8:
        return static_cast<std::int8_t>(p[0]);
    case SampleType::U16BE:
        return be16();
    case SampleType::U16LE:
        return le16();
    case SampleType::S16BE:
        return static_cast<std::int16_t>(be16());
    case SampleType::S16LE:
        return static_cast<std::int16_t>(le16());
    case SampleType::F32BE:
        return f32(std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 |
                   std::uint32_t{p[2]} << 8 | p[3]);
    case SampleType::F32LE:
        return f32(std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                   std::uint32_t{p[1]} << 8 | p[0]);
    }
    return 0;
}

// Float products mark a pixel without a measurement with a special value rather than a
// number: ISIS and PDS write their null and saturation values within a few units in the
// last place of the largest float (-3.4028227e38 and its neighbours, near +-3.4e38), and
// some products leave 1e32 where nothing was measured. No quantity an image measures (a
// DN, a radiance, I/F, a height in metres) comes within many orders of magnitude of 1e30,
// and no marker in use lies below it: the bound falls between the two with room on both
// sides. Taken for data, one such value would squeeze every real sample into one grey.
inline constexpr double kNoDataMagnitude = 1e30;

// Whether a sample can be a measurement: finite and of a magnitude below
// kNoDataMagnitude (every integer sample is).
inline bool IsMeasurement(double v) noexcept {
    return std::fabs(v) < kNoDataMagnitude; // false for NaN too
}

// Smallest and largest measurement met (IsMeasurement); empty when none was.
struct SampleRange {
    double min = 0;
    double max = 0;
    bool empty = true;

    void add(double v) noexcept {
        if (!IsMeasurement(v)) return;
        if (empty) {
            min = max = v;
            empty = false;
        } else {
            min = v < min ? v : min;
            max = v > max ? v : max;
        }
    }
};

// The range of the image's own samples: line prefixes, label bytes, padding and bytes
// after the last line never count, nor do samples the data does not hold. Float samples
// equal to a fill value take no part either; integer samples all count, so that the
// min..max pictures of integer products stay the plain ones.
SampleRange MeasureSamples(const RawData& raw, const RowLayout& layout,
                           const FillValues& fill = {});

// Linear scaling of a measured range onto 0..255: min is black, max is white, values in
// between truncated toward zero, values outside clamped. A range whose samples are all
// equal (or empty) draws flat black rather than failing on the zero division.
class LinearScale {
  public:
    LinearScale() = default;
    // levels: how many greys min..max spans. 255 puts max at white; 256 (Cassini frames)
    // gives the top value a level of its own, drawn as 255. blank: values drawn black
    // wherever they lie, as every value that is no measurement is (a float product's
    // fill values).
    explicit LinearScale(const SampleRange& range, double levels = 255,
                         const FillValues& blank = {}) noexcept
        : min_(range.min), span_(range.empty ? 0.0 : range.max - range.min), levels_(levels),
          blank_(blank) {}

    bool flat() const noexcept { return !(span_ > 0); }
    // The values drawn between black and white: min..max of the range.
    double low() const noexcept { return min_; }
    double high() const noexcept { return min_ + span_; }

    std::uint8_t operator()(double v) const noexcept {
        if (flat() || !IsMeasurement(v) || blank_.contains(v)) return 0;
        // Multiplied before dividing, so that max itself comes out as exactly 255.
        const double g = (v - min_) * levels_ / span_;
        if (!(g > 0)) return 0; // also NaN
        return g >= 255 ? 255 : static_cast<std::uint8_t>(g);
    }

  private:
    double min_ = 0;
    double span_ = 0;
    double levels_ = 255;
    FillValues blank_;
};

// What a sample becomes in a 16-bit picture. Words are kept as they are (signed ones
// shifted by 32768, so that the order of values holds); floats are spread over 0..65535
// from the smallest to the largest measurement, truncated, and a flat range is all 0.
// What is no measurement, and the `blank` values, are 0, as in the 8-bit picture.
class WordScale {
  public:
    WordScale() = default;
    explicit WordScale(const SampleRange& range, const FillValues& blank = {}) noexcept
        : min_(range.min), span_(range.empty ? 0.0 : range.max - range.min), blank_(blank) {}

    std::uint16_t operator()(double v) const noexcept {
        if (!(span_ > 0) || !IsMeasurement(v) || blank_.contains(v)) return 0;
        const double g = (v - min_) * 65535.0 / span_;
        if (!(g > 0)) return 0;
        return g >= 65535 ? 65535 : static_cast<std::uint16_t>(g);
    }

  private:
    double min_ = 0;
    double span_ = 0;
    FillValues blank_;
};

// What each byte of an 8-bit image becomes.
using ByteTable = std::array<std::uint8_t, 256>;

ByteTable IdentityTable() noexcept;
// Every byte through range.StretchValue (the brightness stretch).
ByteTable StretchTable(const BrightnessRange& range) noexcept;
// The brightness stretch over the image's own bytes: measures them into range
// (Minbyte/Maxbyte, as BrightnessRange::MeasureRange would) and returns the table.
// An image without a byte in the data leaves range at 255..0, like an empty measure.
ByteTable MeasureStretch(const RawData& raw, const RowLayout& layout, BrightnessRange& range);

} // namespace halvorin

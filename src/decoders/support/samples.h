#pragma once

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace halvorin {

struct BrightnessRange;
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

// Smallest and largest finite sample value met; empty when none was.
struct SampleRange {
    double min = 0;
    double max = 0;
    bool empty = true;

    void add(double v) noexcept {
        if (!std::isfinite(v)) return; // a NaN or infinity would flatten the whole picture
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
// after the last line never count, nor do samples the data does not hold.
SampleRange MeasureSamples(const RawData& raw, const RowLayout& layout);

// Linear scaling of a measured range onto 0..255: min is black, max is white, values in
// between truncated toward zero, values outside clamped. A range whose samples are all
// equal (or empty) draws flat black rather than failing on the zero division.
class LinearScale {
  public:
    LinearScale() = default;
    // levels: how many greys min..max spans. 255 puts max at white; 256 (Cassini frames)
    // gives the top value a level of its own, drawn as 255.
    explicit LinearScale(const SampleRange& range, double levels = 255) noexcept
        : min_(range.min), span_(range.empty ? 0.0 : range.max - range.min), levels_(levels) {}

    bool flat() const noexcept { return !(span_ > 0); }

    // NaN and infinities take no part in the range and draw black.
    std::uint8_t operator()(double v) const noexcept {
        if (flat() || !std::isfinite(v)) return 0;
        // Multiplied before dividing, so that max itself comes out as exactly 255.
        const double g = (v - min_) * levels_ / span_;
        if (!(g > 0)) return 0; // also NaN
        return g >= 255 ? 255 : static_cast<std::uint8_t>(g);
    }

  private:
    double min_ = 0;
    double span_ = 0;
    double levels_ = 255;
};

// What a sample becomes in a 16-bit picture. Words are kept as they are (signed ones
// shifted by 32768, so that the order of values holds); floats are spread over 0..65535
// from the smallest to the largest finite value, truncated, NaN and infinities 0, and a
// flat range all 0.
class WordScale {
  public:
    WordScale() = default;
    explicit WordScale(const SampleRange& range) noexcept
        : min_(range.min), span_(range.empty ? 0.0 : range.max - range.min) {}

    std::uint16_t operator()(double v) const noexcept {
        if (!(span_ > 0) || !std::isfinite(v)) return 0;
        const double g = (v - min_) * 65535.0 / span_;
        if (!(g > 0)) return 0;
        return g >= 65535 ? 65535 : static_cast<std::uint16_t>(g);
    }

  private:
    double min_ = 0;
    double span_ = 0;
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

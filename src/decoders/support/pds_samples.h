#pragma once

#include "command.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace halvorin {

class Bitmap;
struct BrightnessRange;
class RawData;

// Width and height of an image as its label or layout gives them, checked.
struct ImageGeometry {
    int width = 0;
    int height = 0;
    std::uint64_t samples() const {
        return static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    }
};

// The largest side any of the picture formats takes (JPEG's limit).
inline constexpr std::int64_t kMaxPictureSide = 65500;

// Throws DecodeError naming the sizes when either is not a positive side a picture can have.
ImageGeometry CheckGeometry(const std::filesystem::path& input, std::int64_t width,
                            std::int64_t height);

enum class SampleType { Unsigned, Signed, Real };

// How one sample is stored.
struct SampleFormat {
    int bytes = 1; // 1, 2, 4 or 8 (8 only for reals)
    bool msbFirst = true;
    SampleType type = SampleType::Unsigned;
};

// PDS SAMPLE_TYPE and SAMPLE_BITS: MSB_/LSB_/PC_/VAX_ (or none, most significant byte
// first) with UNSIGNED_INTEGER, INTEGER, IEEE_REAL, PC_REAL, REAL. Nothing for what we
// cannot draw (VAX reals, bit widths other than 8, 16, 32, 64).
std::optional<SampleFormat> ParseSampleFormat(std::string_view sampleType, std::int64_t bits);

// An image of samples in the raw data: width x height samples from byte start on, row
// by row. Only the samples the file holds take part; with `partialLastSample` a last
// sample cut in half counts too, its missing bytes read as 0.
struct SampleImage {
    const RawData& raw;
    std::uint64_t start = 0;
    ImageGeometry geometry;
    SampleFormat format;
    bool partialLastSample = false;

    std::uint64_t present() const; // samples the file holds, at most geometry.samples()
    // Every byte of every sample is in the file.
    bool complete() const;
};

// Draws 8-bit samples as stored, the rows the file holds. With a stretch, its range is
// measured over the image bytes present (never the label or bytes behind the image).
DecodeResult DrawBytes(const SampleImage& image, Bitmap& bitmap, BrightnessRange* stretch);

// Draws samples scaled linearly from their own minimum and maximum (over the samples
// present, never over bytes behind them): grey = (v - min) x 256 / (max - min), truncated,
// the maximum clamped to 255. NaN and infinities take no part and draw black; all equal
// (or none finite) draws flat black.
DecodeResult DrawScaled(const SampleImage& image, Bitmap& bitmap);

} // namespace halvorin

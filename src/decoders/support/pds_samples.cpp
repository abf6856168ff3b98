/*
 * Draws the samples of a raw image into a bitmap, either byte for byte or scaled to grey.
 * CheckGeometry and ParseSampleFormat turn label values into the geometry and format of a
 * SampleImage, and the drawing code relies on their limits: a width above 0 and a sample of at
 * most 8 bytes. Both drawing functions ask present how many samples the data holds, size the
 * bitmap to the rows these reach, and report that row count together with complete.
 */
#include "pds_samples.h"

#include "bitmap.h"
#include "brightness.h"
#include "errors.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace halvorin {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Builds the number from its most significant byte down, whichever end that is stored at: bytes 12
// 34 (hex) give 0x1234 with msbFirst and 0x3412 without.
std::uint64_t ReadUnsigned(const std::uint8_t* p, int bytes, bool msbFirst) {
    std::uint64_t v = 0;
    for (int k = 0; k < bytes; ++k) {
        const std::uint8_t b = msbFirst ? p[k] : p[bytes - 1 - k];
        v = (v << 8) | b;
    }
    return v;
}

// The sample at p as a number; reals may come out NaN or infinite.
double SampleValue(const std::uint8_t* p, const SampleFormat& f) {
    const std::uint64_t bits = ReadUnsigned(p, f.bytes, f.msbFirst);
    switch (f.type) {
    case SampleType::Unsigned:
        return static_cast<double>(bits);
    case SampleType::Signed: {
        // Moves the sample's sign bit to bit 63, so that the shift back down copies it into the
        // upper bits. For two bytes the shift is 48 and 0xFFFE becomes -2.
        const int shift = 64 - 8 * f.bytes;
        return static_cast<double>(static_cast<std::int64_t>(bits << shift) >> shift);
    }
    case SampleType::Real:
        if (f.bytes == 4) return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        return std::bit_cast<double>(bits);
    }
    return 0;
}

// Sample i, its missing bytes (a cut last sample) read as 0.
double SampleAt(const SampleImage& image, std::uint64_t i) {
    const std::size_t pos = static_cast<std::size_t>(image.start + i * image.format.bytes);
    const auto bytes = static_cast<std::size_t>(image.format.bytes);
    if (pos + bytes <= image.raw.count()) return SampleValue(image.raw.data() + pos, image.format);
    // Eight zeroed bytes hold the widest format. A 16-bit sample cut after the byte 0x12 reads as
    // 0x1200 with msbFirst and as 0x0012 without.
    std::array<std::uint8_t, 8> cut{};
    image.raw.copy(pos, cut.data(), bytes);
    return SampleValue(cut.data(), image.format);
}

// Rounds up so that a partly filled last row counts: 250 samples at width 100 give 3 rows. The
// width must not be 0. As present is capped at the geometry's samples, the result never exceeds
// the height.
int RowsFor(const SampleImage& image, std::uint64_t present) {
    const auto width = static_cast<std::uint64_t>(image.geometry.width);
    return static_cast<int>((present + width - 1) / width);
}

} // namespace

ImageGeometry CheckGeometry(const std::filesystem::path& input, std::int64_t width,
                            std::int64_t height) {
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide)
        throw DecodeError(input, "the label gives an image of " + std::to_string(width) + " x " +
                                     std::to_string(height) + " samples");
    return {static_cast<int>(width), static_cast<int>(height)};
}

std::optional<SampleFormat> ParseSampleFormat(std::string_view type, std::int64_t bits) {
    SampleFormat f;
    if (StartsWith(type, "MSB_")) {
        type.remove_prefix(4);
    } else if (StartsWith(type, "LSB_") || StartsWith(type, "PC_") || StartsWith(type, "VAX_")) {
        if (StartsWith(type, "VAX_") && type.find("REAL") != std::string_view::npos)
            return std::nullopt; // VAX floating point is not IEEE
        f.msbFirst = false;
        // The prefixes differ in length, so the cut is made after the underscore: PC_REAL leaves
        // REAL.
        type.remove_prefix(type.find('_') + 1);
    }
    if (type == "UNSIGNED_INTEGER")
        f.type = SampleType::Unsigned;
    else if (type == "INTEGER" || type == "SIGNED_INTEGER")
        f.type = SampleType::Signed;
    else if (type == "IEEE_REAL" || type == "REAL" || type == "FLOAT")
        f.type = SampleType::Real;
    else
        return std::nullopt;
    if (f.type == SampleType::Real ? (bits != 32 && bits != 64)
                                   : (bits != 8 && bits != 16 && bits != 32))
        return std::nullopt;
    f.bytes = static_cast<int>(bits / 8);
    return f;
}

std::uint64_t SampleImage::present() const {
    const std::uint64_t count = raw.count();
    // Without this test the unsigned subtraction below would wrap for a start beyond the data.
    if (start >= count) return 0;
    const auto bytes = static_cast<std::uint64_t>(format.bytes);
    const std::uint64_t available = count - start;
    // With 7 bytes left and 2-byte samples this gives 4 when a cut last sample counts, otherwise
    // 3.
    const std::uint64_t n = partialLastSample ? (available + bytes - 1) / bytes : available / bytes;
    return std::min(n, geometry.samples());
}

bool SampleImage::complete() const {
    const std::uint64_t bytes = geometry.samples() * static_cast<std::uint64_t>(format.bytes);
    // The first test must come first, as it keeps the subtraction from wrapping. Comparing with
    // the bytes left also avoids adding start to the image size.
    return start <= raw.count() && bytes <= raw.count() - start;
}

DecodeResult DrawBytes(const SampleImage& image, Bitmap& bitmap, BrightnessRange* stretch) {
    const std::uint64_t present = image.present();
    const int rows = RowsFor(image, present);
    bitmap.reset(image.geometry.width, rows);
    std::array<std::uint8_t, 256> lookup;
    for (int v = 0; v < 256; ++v) lookup[v] = static_cast<std::uint8_t>(v);
    // With no samples present the last index would lie before the first, so nothing is measured.
    // Otherwise the stretch is worked out once for each byte value and looked up per sample.
    if (stretch && present > 0) {
        const auto first = static_cast<std::ptrdiff_t>(image.start);
        stretch->MeasureRange(image.raw, first, first + static_cast<std::ptrdiff_t>(present) - 1);
        for (int v = 0; v < 256; ++v)
            lookup[v] = stretch->StretchValue(static_cast<std::uint8_t>(v));
    }
    const auto width = static_cast<std::uint64_t>(image.geometry.width);
    for (int y = 0; y < rows; ++y) {
        const std::uint64_t first = static_cast<std::uint64_t>(y) * width;
        // The last row may be short: with 250 samples at width 100, row 2 copies 50 and leaves the
        // rest as reset made it.
        const auto n = static_cast<std::size_t>(std::min(width, present - first));
        const std::uint8_t* from = image.raw.data() + image.start + first;
        std::uint8_t* to = bitmap.row(y);
        if (stretch)
            std::transform(from, from + n, to, [&](std::uint8_t b) { return lookup[b]; });
        else
            std::memcpy(to, from, n);
    }
    return {rows, image.complete()};
}

DecodeResult DrawScaled(const SampleImage& image, Bitmap& bitmap) {
    const std::uint64_t present = image.present();
    const int rows = RowsFor(image, present);
    bitmap.reset(image.geometry.width, rows);

    double minimum = std::numeric_limits<double>::infinity();
    // Starting from opposite infinities lets the first finite sample set both ends. If there is
    // none, maximum stays below minimum and the image counts as flat.
    double maximum = -minimum;
    for (std::uint64_t i = 0; i < present; ++i) {
        const double v = SampleAt(image, i);
        if (!std::isfinite(v)) continue;
        minimum = std::min(minimum, v);
        maximum = std::max(maximum, v);
    }
    const bool flat = !(maximum > minimum); // all equal, or no finite sample
    const double scale = flat ? 1.0 : (maximum - minimum) / 256.0;
    const auto width = static_cast<std::uint64_t>(image.geometry.width);
    for (std::uint64_t i = 0; i < present && !flat; ++i) {
        const double v = SampleAt(image, i);
        if (!std::isfinite(v)) continue;
        // From 0 to 512 the scale is 2, so 100 draws as 50, while 512 gives 256 and is held to 255
        // to fit a byte.
        const double grey = std::min(std::trunc((v - minimum) / scale), 255.0);
        bitmap.row(static_cast<int>(i / width))[i % width] = static_cast<std::uint8_t>(grey);
    }
    return {rows, image.complete()};
}

} // namespace halvorin

/*
 * Copies an image's samples out of the raw data into one packed buffer in the host's byte order.
 * StoreRows sets the shape, sizes the buffer, then takes one of two paths: a bulk copy when every
 * row is held whole, or a row-by-row copy that zeroes what is missing. The buffer's new bytes
 * start unset and reused ones keep old values, so both paths must write every byte.
 */
#include "stored_image.h"

#include "rawdata.h"
#include "row_layout.h"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace halvorin {

int StoredImage::valueBytes() const noexcept {
    switch (kind) {
    case Kind::U8:
    case Kind::S8:
        return 1;
    case Kind::U16:
    case Kind::S16:
        return 2;
    case Kind::U32:
    case Kind::S32:
    case Kind::F32:
        return 4;
    case Kind::F64:
        return 8;
    }
    return 1;
}

// Compares capacities, not sizes. For n = 100 with a capacity of 40 in bytes and spares of 500,
// 120 and 80, the 120 is taken. Where no spare fits, the resize allocates.
std::uint8_t* StoredImage::sized(std::size_t n) {
    if (bytes.capacity() < n) {
        auto fits = spare.end();
        for (auto s = spare.begin(); s != spare.end(); ++s)
            if (s->capacity() >= n && (fits == spare.end() || s->capacity() < fits->capacity()))
                fits = s;
        // A swap keeps the outgrown buffer in the spare's place, so a later, smaller image can
        // still use it.
        if (fits != spare.end()) std::swap(bytes, *fits);
    }
    bytes.resize(n);
    return bytes.data();
}

// Byte order is dropped here because StoreRows turns the samples to the host's order.
StoredImage::Kind StoredKind(SampleType type) noexcept {
    switch (type) {
    case SampleType::U8:
        return StoredImage::Kind::U8;
    case SampleType::S8:
        return StoredImage::Kind::S8;
    case SampleType::U16BE:
    case SampleType::U16LE:
        return StoredImage::Kind::U16;
    case SampleType::S16BE:
    case SampleType::S16LE:
        return StoredImage::Kind::S16;
    case SampleType::F32BE:
    case SampleType::F32LE:
        return StoredImage::Kind::F32;
    }
    return StoredImage::Kind::U8;
}

namespace {

// Single-byte types answer false. On a big-endian host that makes swap true for them in StoreRows,
// which CopySamples ignores at width 1.
bool StoredBigEndian(SampleType type) noexcept {
    return type == SampleType::U16BE || type == SampleType::S16BE || type == SampleType::F32BE;
}

// Meant for 2- and 4-byte words: any size other than 2 takes the 32-bit swap.
template <typename Word> Word Swapped(Word w) noexcept {
    if constexpr (sizeof(Word) == 2)
        return __builtin_bswap16(w);
    else
        return __builtin_bswap32(w);
}

// Samples of one width turned round word by word, which the compiler vectorises.
template <typename Word> void SwapSamples(const std::uint8_t* from, std::uint8_t* to, int n) {
    for (int i = 0; i < n; ++i) {
        Word w;
        // Copied through memcpy because a sample may start at any address, where a direct Word
        // read could be misaligned.
        std::memcpy(&w, from + i * sizeof(Word), sizeof(Word));
        w = Swapped(w);
        std::memcpy(to + i * sizeof(Word), &w, sizeof(Word));
    }
}

// Copies n samples of width bytes, turning each round where the file's order is not the
// host's.
void CopySamples(const std::uint8_t* from, std::uint8_t* to, int n, int width, bool swap) {
    // Floats are turned as 32-bit integers, so their bits, NaN patterns included, are only
    // reordered.
    if (!swap || width == 1)
        std::memcpy(to, from, static_cast<std::size_t>(n) * static_cast<std::size_t>(width));
    else if (width == 2)
        SwapSamples<std::uint16_t>(from, to, n);
    else
        SwapSamples<std::uint32_t>(from, to, n);
}

// Whether the data holds the first and the last row whole, and so every row between.
bool HoldsEveryRow(const RawData& raw, const RowLayout& layout) {
    for (const int y : {0, layout.lines - 1}) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.begin != 0 || span.end != layout.samples) return false;
    }
    return true;
}

// A whole image without a row test each: rows without prefixes or gaps in one piece.
void CopyEveryRow(const RawData& raw, const RowLayout& layout, std::uint8_t* to, bool swap) {
    // Tests no row itself, so it may run only after HoldsEveryRow has said yes.
    const int width = SampleBytes(layout.type);
    const std::int64_t rowBytes = std::int64_t{layout.samples} * width;
    const std::uint8_t* from = raw.data() + layout.first + layout.prefix;
    // CopySamples counts in int, so the total must fit one: 50000 x 50000 samples is 2.5e9, above
    // INT_MAX, and goes row by row instead. The product is formed in 64 bits so that the test
    // itself cannot overflow.
    if (layout.rowStride() == rowBytes && std::int64_t{layout.lines} * layout.samples <= INT_MAX) {
        CopySamples(from, to, layout.lines * layout.samples, width, swap);
        return;
    }
    // The source advances by the file's stride, the target by the packed row, which drops prefixes
    // and gaps.
    for (int y = 0; y < layout.lines; ++y, from += layout.rowStride(), to += rowBytes)
        CopySamples(from, to, layout.samples, width, swap);
}

} // namespace

void StoreRows(const RawData& raw, const RowLayout& layout, StoredImage& stored) {
    stored.kind = StoredKind(layout.type);
    stored.bands = 1;
    stored.lines = layout.lines;
    stored.samples = layout.samples;
    const int width = SampleBytes(layout.type);
    const auto valueBytes = static_cast<std::size_t>(width);
    const std::size_t rowBytes = static_cast<std::size_t>(layout.samples) * valueBytes;
    stored.sized(rowBytes * static_cast<std::size_t>(layout.lines));
    // Rows without samples leave nothing to copy, yet bands is already 1, so empty() is false for
    // such an image.
    if (rowBytes == 0) return;
    // True when file and host differ: U16BE on a little-endian host gives true != false.
    const bool swap = StoredBigEndian(layout.type) != (std::endian::native == std::endian::big);
    if (HoldsEveryRow(raw, layout)) {
        CopyEveryRow(raw, layout, stored.bytes.data(), swap);
        return;
    }
    for (int y = 0; y < layout.lines; ++y) {
        std::uint8_t* row = stored.bytes.data() + static_cast<std::size_t>(y) * rowBytes;
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) {
            // The row may hold bytes of an earlier image, so it is cleared even though nothing is
            // copied.
            std::memset(row, 0, rowBytes);
            continue;
        }
        const auto begin = static_cast<std::size_t>(span.begin) * valueBytes;
        const auto end = static_cast<std::size_t>(span.end) * valueBytes;
        // Each row is written in three parts. For 100 two-byte samples with 10..90 held, begin is
        // 20 and end 180: 20 zero bytes, 80 samples copied, 20 zero bytes.
        std::memset(row, 0, begin);
        const std::uint8_t* from = raw.data() + layout.first + y * layout.rowStride() +
                                   layout.prefix + span.begin * std::int64_t{width};
        CopySamples(from, row + begin, span.end - span.begin, width, swap);
        std::memset(row + end, 0, rowBytes - end);
    }
}

} // namespace halvorin

#include "stored_image.h"

#include "rawdata.h"
#include "row_layout.h"

#include <bit>
#include <cstring>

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

bool StoredBigEndian(SampleType type) noexcept {
    return type == SampleType::U16BE || type == SampleType::S16BE || type == SampleType::F32BE;
}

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
        std::memcpy(&w, from + i * sizeof(Word), sizeof(Word));
        w = Swapped(w);
        std::memcpy(to + i * sizeof(Word), &w, sizeof(Word));
    }
}

// Copies n samples of width bytes, turning each round where the file's order is not the
// host's.
void CopySamples(const std::uint8_t* from, std::uint8_t* to, int n, int width, bool swap) {
    if (!swap || width == 1)
        std::memcpy(to, from, static_cast<std::size_t>(n) * static_cast<std::size_t>(width));
    else if (width == 2)
        SwapSamples<std::uint16_t>(from, to, n);
    else
        SwapSamples<std::uint32_t>(from, to, n);
}

} // namespace

void StoreRows(const RawData& raw, const RowLayout& layout, StoredImage& stored) {
    stored.kind = StoredKind(layout.type);
    stored.bands = 1;
    stored.lines = layout.lines;
    stored.samples = layout.samples;
    const int width = SampleBytes(layout.type);
    const std::size_t rowBytes =
        static_cast<std::size_t>(layout.samples) * static_cast<std::size_t>(width);
    stored.bytes.assign(rowBytes * static_cast<std::size_t>(layout.lines), 0);
    const bool swap = StoredBigEndian(layout.type) != (std::endian::native == std::endian::big);
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        const std::uint8_t* from = raw.data() + layout.first + y * layout.rowStride() +
                                   layout.prefix + span.begin * std::int64_t{width};
        std::uint8_t* to = stored.bytes.data() + static_cast<std::size_t>(y) * rowBytes +
                           static_cast<std::size_t>(span.begin) * static_cast<std::size_t>(width);
        CopySamples(from, to, span.end - span.begin, width, swap);
    }
}

} // namespace halvorin

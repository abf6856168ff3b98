/*
 * Works out which samples of an image the data really holds and draws those as grey, with 16-bit
 * words beside them on request. HeldSamples does the position arithmetic for one row, and the
 * coverage, the dry run in HeldRows and the drawing in CopyRows all rest on it. CopyRows picks the
 * way to grey once per image (plain copy, byte table, word table or scale), then goes row by row
 * and blackens what the data lacks. A layout outside the bounds of Sane holds no samples, and the
 * two functions that answer a DecodeResult throw for it.
 */
#include "row_layout.h"

#include "bitmap.h"
#include "rawdata.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace halvorin {

// Bounds that keep every position computation of a layout inside 64 bits.
namespace {
// With at most 65535 lines, a row's offset stays below 2^56, so adding first and prefix cannot
// overflow 64 bits.
constexpr std::int64_t kMaxOffset = std::int64_t{1} << 40;

bool Sane(const RowLayout& layout) noexcept {
    return layout.samples >= 0 && layout.lines >= 0 && layout.samples <= 65535 &&
           layout.lines <= 65535 && layout.prefix >= 0 && layout.prefix <= kMaxOffset &&
           layout.stride >= 0 && layout.stride <= kMaxOffset && layout.first >= -kMaxOffset &&
           layout.first <= kMaxOffset;
}
} // namespace

// Only first changes. An image of 1200 bytes in 1000 bytes of data gets first = -200, and
// HeldSamples later skips what lies before byte 0.
RowLayout AtEnd(RowLayout layout, std::size_t count) noexcept {
    layout.first = static_cast<std::int64_t>(count) - layout.imageBytes();
    return layout;
}

// Example with 2-byte samples, start = -3 and count = 10: sample 1 covers bytes -1 and 0 and is
// lost, so begin is (3 + 1) / 2 = 2. have is 13, so end is at most 6, as sample 6 would need byte
// 10. A sample held in part does not count at either end.
SampleSpan HeldSamples(const RowLayout& layout, int y, std::size_t count) noexcept {
    if (!Sane(layout) || y < 0 || y >= layout.lines) return {};
    const std::int64_t width = layout.sampleBytes();
    const std::int64_t start = layout.first + y * layout.rowStride() + layout.prefix;
    const std::int64_t have = static_cast<std::int64_t>(count) - start;
    // This also catches a row starting past the data, where have is negative, before the divisions
    // below.
    if (have < width) return {};
    const std::int64_t begin = start >= 0 ? 0 : (-start + width - 1) / width;
    const std::int64_t end = std::min<std::int64_t>(layout.samples, have / width);
    if (begin >= end) return {};
    return {static_cast<int>(begin), static_cast<int>(end)};
}

namespace {

// Whether the data holds the first and the last row whole: rows start further on one
// after the other, so it then holds every row between whole too.
bool HoldsEveryRow(const RowLayout& layout, std::size_t count) noexcept {
    // No lines, or rows of no samples (an empty span), answer false; the callers then take their
    // row loop, which settles these cases.
    if (layout.lines <= 0) return false;
    for (const int y : {0, layout.lines - 1}) {
        const SampleSpan span = HeldSamples(layout, y, count);
        if (span.empty() || span.begin != 0 || span.end != layout.samples) return false;
    }
    return true;
}

} // namespace

Coverage MeasureCoverage(const RawData& raw, const RowLayout& layout) noexcept {
    if (HoldsEveryRow(layout, raw.count())) return {layout.lines, layout.lines, true};
    Coverage c;
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) continue;
        // Counts up to the last row begun, not the rows held: when the data lacks only the first
        // rows, this still ends at layout.lines.
        c.rowsBegun = y + 1;
        if (span.begin == 0 && span.end == layout.samples) ++c.completeRows;
    }
    // Without the test of Sane, a layout out of bounds with 0 lines would count as complete, since
    // 0 rows equal 0 lines.
    c.complete = Sane(layout) && c.completeRows == layout.lines;
    return c;
}

namespace {

template <SampleType type>
void ScaleRow(const std::uint8_t* p, std::uint8_t* out, int n, const LinearScale& scale) {
    // The type is a template argument, so the step between samples is a constant of the loop.
    constexpr int width = SampleBytes(type);
    for (int x = 0; x < n; ++x, p += width) out[x] = scale(SampleValue(p, type));
}

bool Is16Bit(SampleType type) {
    return SampleBytes(type) == 2;
}

// The grey of every whole value from the scale's low to its high end, so that a 16-bit
// image costs a lookup per sample. Only the range is tabled: a 12-bit frame needs 4096
// entries, not 65536, which on a small frame cost more than the image. A value outside
// (a scale not measured on this image) is scaled on its own, to the same grey.
struct WordTable {
    // Left uninitialised by the constructor: only the first count entries get a value, and only in
    // fill, which must run before any lookup.
    std::array<std::uint8_t, 65536> grey;
    int low = 0;
    int count = 0;

    // Only sets the range, so that the caller can weigh count against the image before paying for
    // fill. A scale from 99.5 to 4195.2 gives low = 100 and count = 4096. Clamping to the type's
    // range keeps the casts to int in range and count within the array.
    WordTable(SampleType type, const LinearScale& scale) {
        if (scale.flat()) return; // every value black: the scale answers at once
        const bool isSigned = type == SampleType::S16BE || type == SampleType::S16LE;
        const double typeLow = isSigned ? -32768 : 0;
        const double typeHigh = isSigned ? 32767 : 65535;
        const double first = std::max(std::ceil(scale.low()), typeLow);
        const double last = std::min(std::floor(scale.high()), typeHigh);
        // Written as a negation so that a NaN bound also leaves the table empty; every value then
        // goes through the scale.
        if (!(first <= last)) return;
        low = static_cast<int>(first);
        count = static_cast<int>(last - first) + 1;
    }

    // Needs the same scale as the constructor and the later lookups, or tabled and directly scaled
    // values would disagree.
    void fill(const LinearScale& scale) noexcept {
        for (int i = 0; i < count; ++i) grey[static_cast<std::size_t>(i)] = scale(low + i);
    }

    std::uint8_t operator()(int value, const LinearScale& scale) const noexcept {
        // A value below low wraps to a huge unsigned number, so the one comparison in the next
        // line rejects both sides of the range.
        const auto index = static_cast<unsigned>(value - low);
        return index < static_cast<unsigned>(count) ? grey[index] : scale(value);
    }
};

// The cast to 16 bits brings in the sign: bytes FF FE read big-endian are 65534 unsigned and -2
// signed. Any type not named here is read as S16LE.
template <SampleType type> int WordValue(const std::uint8_t* p) noexcept {
    const int be = p[0] << 8 | p[1];
    const int le = p[1] << 8 | p[0];
    if constexpr (type == SampleType::U16BE) return be;
    if constexpr (type == SampleType::U16LE) return le;
    if constexpr (type == SampleType::S16BE) return static_cast<std::int16_t>(be);
    return static_cast<std::int16_t>(le);
}

template <SampleType type>
void LookUpRow(const std::uint8_t* p, std::uint8_t* out, int n, const WordTable& table,
               const LinearScale& scale) {
    for (int x = 0; x < n; ++x, p += 2) out[x] = table(WordValue<type>(p), scale);
}

void LookUpRow(const std::uint8_t* p, std::uint8_t* out, int n, SampleType type,
               const WordTable& table, const LinearScale& scale) {
    // The type is switched on once per row, not per sample. Only 16-bit types come here, so the
    // default stands for S16LE.
    switch (type) {
    case SampleType::U16BE:
        return LookUpRow<SampleType::U16BE>(p, out, n, table, scale);
    case SampleType::U16LE:
        return LookUpRow<SampleType::U16LE>(p, out, n, table, scale);
    case SampleType::S16BE:
        return LookUpRow<SampleType::S16BE>(p, out, n, table, scale);
    default:
        return LookUpRow<SampleType::S16LE>(p, out, n, table, scale);
    }
}

void DrawRow(const std::uint8_t* p, std::uint8_t* out, int n, const RowLayout& layout,
             const GreyMap& map, bool identity, const WordTable* words) {
    // The word table goes first; it is null for types that are not 16-bit and for images too small
    // to repay it.
    if (words) return LookUpRow(p, out, n, layout.type, *words, map.scale);
    switch (layout.type) {
    case SampleType::U8:
        if (identity) {
            std::memcpy(out, p, static_cast<std::size_t>(n));
        } else {
            for (int x = 0; x < n; ++x) out[x] = map.table[p[x]];
        }
        return;
    case SampleType::S8:
        return ScaleRow<SampleType::S8>(p, out, n, map.scale);
    case SampleType::U16BE:
        return ScaleRow<SampleType::U16BE>(p, out, n, map.scale);
    case SampleType::U16LE:
        return ScaleRow<SampleType::U16LE>(p, out, n, map.scale);
    case SampleType::S16BE:
        return ScaleRow<SampleType::S16BE>(p, out, n, map.scale);
    case SampleType::S16LE:
        return ScaleRow<SampleType::S16LE>(p, out, n, map.scale);
    case SampleType::F32BE:
        return ScaleRow<SampleType::F32BE>(p, out, n, map.scale);
    case SampleType::F32LE:
        return ScaleRow<SampleType::F32LE>(p, out, n, map.scale);
    }
}

// The 16-bit picture's word of each sample, written most significant byte first.
void WordRow(const std::uint8_t* p, std::uint8_t* out, int n, SampleType type,
             const WordScale& scale) {
    // Captures out by reference, so each call moves it on by two bytes.
    const auto put = [&out](unsigned w) {
        *out++ = static_cast<std::uint8_t>(w >> 8);
        *out++ = static_cast<std::uint8_t>(w);
    };
    switch (type) {
    case SampleType::U16BE:
        std::memcpy(out, p, static_cast<std::size_t>(n) * 2);
        return;
    case SampleType::U16LE:
        for (int x = 0; x < n; ++x, p += 2) put(unsigned{p[1]} << 8 | p[0]);
        return;
    case SampleType::S16BE: // value + 32768: the top bit flipped
        for (int x = 0; x < n; ++x, p += 2) put((unsigned{p[0]} << 8 | p[1]) ^ 0x8000u);
        return;
    case SampleType::S16LE:
        // Flipping the top bit keeps the order of signed values: -32768 becomes 0, -1 becomes
        // 32767 and 0 becomes 32768.
        for (int x = 0; x < n; ++x, p += 2) put((unsigned{p[1]} << 8 | p[0]) ^ 0x8000u);
        return;
    case SampleType::F32BE:
    case SampleType::F32LE:
        for (int x = 0; x < n; ++x, p += 4) put(scale(SampleValue(p, type)));
        return;
    default:
        return; // 8-bit samples have no 16-bit picture
    }
}

// The bitmap may be larger than the image (a frame of fixed size) and holds whatever the
// file before left there: all of it outside the image becomes black.
void BlackenOutside(Bitmap& bitmap, const RowLayout& layout) {
    // The bitmap must be at least as wide as the image, which CopyRows checks first; a negative
    // difference would turn into a huge size here.
    const auto extra = static_cast<std::size_t>(bitmap.width() - layout.samples);
    if (extra != 0)
        for (int y = 0; y < layout.lines; ++y)
            std::memset(bitmap.row(y) + layout.samples, 0, extra);
    for (int y = layout.lines; y < bitmap.height(); ++y)
        std::memset(bitmap.row(y), 0, bitmap.stride());
}

} // namespace

// Follows the same row loop as CopyRows, so a change to how rows or completeness are counted
// belongs in both. A layout without lines gives 0 rows and complete.
DecodeResult HeldRows(const RawData& raw, const RowLayout& layout) {
    if (!Sane(layout)) throw std::invalid_argument("row layout out of bounds");
    if (HoldsEveryRow(layout, raw.count())) return {layout.lines, true};
    DecodeResult result{0, true};
    for (int y = 0; y < layout.lines; ++y) {
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) {
            result.complete = false;
            continue;
        }
        if (span.begin != 0 || span.end != layout.samples) result.complete = false;
        result.rows = y + 1;
    }
    return result;
}

DecodeResult CopyRows(const RawData& raw, const RowLayout& layout, const GreyMap& map,
                      Bitmap& bitmap) {
    if (!Sane(layout)) throw std::invalid_argument("row layout out of bounds");
    if (bitmap.format() != PixelFormat::Grey8 || bitmap.width() < layout.samples ||
        bitmap.height() < layout.lines)
        throw std::invalid_argument("bitmap not prepared for the row layout");

    // Compared once per image; DrawRow can then copy U8 rows unchanged instead of looking up each
    // byte.
    const bool identity = map.table == IdentityTable();
    std::optional<WordTable> wordTable;
    if (Is16Bit(layout.type)) wordTable.emplace(layout.type, map.scale);
    // Where the image holds fewer samples than the range has values, scaling each is cheaper.
    const bool useWords =
        wordTable && wordTable->count <= std::int64_t{layout.samples} * layout.lines;
    // For a range of 4096 values, an image of 100 x 100 samples uses the table, while one of 50 x
    // 50 has only 2500 samples and scales each.
    if (useWords) wordTable->fill(map.scale);
    const std::int64_t width = layout.sampleBytes();
    const bool words = map.words && layout.sampleBytes() >= 2;
    // Must come before the loop, which writes into the word rows. The loop writes words for held
    // samples only, so the zeros of the others rest on this call.
    if (words) bitmap.enableWords();
    DecodeResult result{0, true};
    for (int y = 0; y < layout.lines; ++y) {
        std::uint8_t* row = bitmap.row(y);
        const SampleSpan span = HeldSamples(layout, y, raw.count());
        if (span.empty()) {
            std::memset(row, 0, static_cast<std::size_t>(layout.samples));
            result.complete = false;
            continue;
        }
        // This, the drawn span and the fill after it cover the row's samples exactly once, so
        // nothing of an earlier picture shows through.
        std::memset(row, 0, static_cast<std::size_t>(span.begin));
        const std::uint8_t* p =
            raw.data() + layout.first + y * layout.rowStride() + layout.prefix + span.begin * width;
        DrawRow(p, row + span.begin, span.end - span.begin, layout, map, identity,
                useWords ? &*wordTable : nullptr);
        if (words)
            WordRow(p, bitmap.wordRow(y) + span.begin * 2, span.end - span.begin, layout.type,
                    map.wordScale);
        std::memset(row + span.end, 0, static_cast<std::size_t>(layout.samples - span.end));
        if (span.begin != 0 || span.end != layout.samples) result.complete = false;
        // Later rows overwrite this, so missing rows in between lower complete but not the row
        // count.
        result.rows = y + 1;
    }
    BlackenOutside(bitmap, layout);
    return result;
}

} // namespace halvorin

#include "raster_store.h"

#include "raster_plane.h"
#include "raster_values.h"

#include <cstring>

namespace halvorin {
namespace {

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

// The value in the kind's own type, in the host's byte order, at out.
void Put(double v, StoredImage::Kind kind, std::uint8_t* out) {
    const auto put = [out](auto typed) { std::memcpy(out, &typed, sizeof typed); };
    switch (kind) {
    case StoredImage::Kind::U8:
        return put(static_cast<std::uint8_t>(v));
    case StoredImage::Kind::S8:
        return put(static_cast<std::int8_t>(v));
    case StoredImage::Kind::U16:
        return put(static_cast<std::uint16_t>(v));
    case StoredImage::Kind::S16:
        return put(static_cast<std::int16_t>(v));
    case StoredImage::Kind::U32:
        return put(static_cast<std::uint32_t>(v));
    case StoredImage::Kind::S32:
        return put(static_cast<std::int32_t>(v));
    case StoredImage::Kind::F32:
        return put(static_cast<float>(v));
    case StoredImage::Kind::F64:
        return put(v);
    }
}

} // namespace

void StoreArray(const RasterArray& a, const std::uint8_t* data, std::size_t count,
                StoredImage& stored) {
    stored.kind = KindOf(a.element);
    stored.bands = a.bands;
    stored.lines = a.lines;
    stored.samples = a.samples;
    const auto size = static_cast<std::size_t>(stored.valueBytes());
    const auto elem = static_cast<std::uint64_t>(ElementBytes(a.element));
    stored.bytes.assign(static_cast<std::size_t>(a.bands) * a.lines * a.samples * size, 0);
    std::uint8_t* out = stored.bytes.data();
    for (int b = 0; b < a.bands; ++b)
        for (int y = 0; y < a.lines; ++y)
            for (int x = 0; x < a.samples; ++x, out += size) {
                const std::uint64_t at = ValuePosition(a, b, y, x);
                if (at <= count && count - at >= elem)
                    Put(StoredValue(data + at, a.element, a.order), stored.kind, out);
            }
}

} // namespace halvorin

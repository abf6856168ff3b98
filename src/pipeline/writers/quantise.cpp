#include "quantise.h"

#include "bitmap.h"

#include <libimagequant.h>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>

// libimagequant spreads its work over OpenMP threads (GNU libgomp on Debian). Declared
// here rather than taken from <omp.h>, which a compiler other than GCC may not ship.
extern "C" void omp_set_num_threads(int);

namespace halvorin {
namespace {

constexpr int kMaxColours = 256;

std::uint32_t Key(const std::uint8_t* rgb) {
    return std::uint32_t{rgb[0]} | (std::uint32_t{rgb[1]} << 8) | (std::uint32_t{rgb[2]} << 16);
}

// The exact palette, or nothing once a 257th colour turns up.
std::optional<PalettedPicture> ExactPalette(const Bitmap& bitmap) {
    PalettedPicture out;
    out.indices.resize(static_cast<std::size_t>(bitmap.width()) *
                       static_cast<std::size_t>(bitmap.height()));
    std::unordered_map<std::uint32_t, std::uint8_t> index;
    index.reserve(2 * kMaxColours);
    std::uint32_t lastKey = 0xffffffff; // no colour word has the top byte set
    std::uint8_t lastIndex = 0;
    std::size_t n = 0;
    for (int y = 0; y < bitmap.height(); ++y) {
        const std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            const std::uint32_t key = Key(p);
            if (key != lastKey) {
                auto [it, added] = index.try_emplace(key, static_cast<std::uint8_t>(index.size()));
                if (added) {
                    if (index.size() > kMaxColours) return std::nullopt;
                    out.palette.push_back({p[0], p[1], p[2]});
                }
                lastKey = key;
                lastIndex = it->second;
            }
            out.indices[n++] = lastIndex;
        }
    }
    return out;
}

struct LiqDeleter {
    void operator()(liq_attr* p) const noexcept { liq_attr_destroy(p); }
    void operator()(liq_image* p) const noexcept { liq_image_destroy(p); }
    void operator()(liq_result* p) const noexcept { liq_result_destroy(p); }
};
template <typename T> using LiqPtr = std::unique_ptr<T, LiqDeleter>;

void Check(liq_error error, const char* step) {
    if (error != LIQ_OK)
        throw std::runtime_error(std::string("colour quantisation failed (") + step + ", code " +
                                 std::to_string(static_cast<int>(error)) + ")");
}

PalettedPicture Quantise(const Bitmap& bitmap) {
    // The conversion run already gives every core a file of its own; libimagequant's own
    // threads on top made a quantisation about half as fast on a two-core machine
    // (bench/encode). The setting holds for the calling thread's parallel regions only.
    omp_set_num_threads(1);
    const int width = bitmap.width();
    const int height = bitmap.height();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint8_t> rgba(count * 4);
    const std::uint8_t* src = bitmap.pixels().data();
    for (std::size_t i = 0; i < count; ++i) {
        rgba[4 * i] = src[3 * i];
        rgba[4 * i + 1] = src[3 * i + 1];
        rgba[4 * i + 2] = src[3 * i + 2];
        rgba[4 * i + 3] = 255;
    }

    LiqPtr<liq_attr> attr(liq_attr_create());
    if (!attr) throw std::bad_alloc();
    Check(liq_set_max_colors(attr.get(), kMaxColours), "palette size");
    LiqPtr<liq_image> image(liq_image_create_rgba(attr.get(), rgba.data(), width, height, 0));
    if (!image) throw std::runtime_error("colour quantisation failed (image)");
    liq_result* raw = nullptr;
    Check(liq_image_quantize(image.get(), attr.get(), &raw), "palette");
    LiqPtr<liq_result> result(raw);
    Check(liq_set_dithering_level(result.get(), 0.0f), "dithering");

    PalettedPicture out;
    out.indices.resize(count);
    Check(liq_write_remapped_image(result.get(), image.get(), out.indices.data(), count), "remap");
    // The palette belongs to the result; read it only after remapping, which may refine it.
    const liq_palette* palette = liq_get_palette(result.get());
    for (unsigned i = 0; i < palette->count; ++i)
        out.palette.push_back(
            {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b});
    return out;
}

} // namespace

PalettedPicture QuantiseColours(const Bitmap& bitmap) {
    if (auto exact = ExactPalette(bitmap)) return std::move(*exact);
    return Quantise(bitmap);
}

} // namespace halvorin

/*
 * Filters each added picture's rows once and later runs libdeflate alone over the stored results.
 * add() builds one buffer per picture, laid out like PNG image data, and compressAll() reads those
 * buffers without changing them, so it can be repeated on the same input.
 */
#include "deflate_floor.h"

#include "bitmap.h"
#include "png_encoding.h"
#include "png_filter.h"

#include <libdeflate.h>
#include <memory>
#include <stdexcept>

namespace halvorin::bench {

void DeflateFloor::add(const Bitmap& picture) {
    const bool words = picture.hasWords();
    const std::size_t length = words ? picture.wordStride() : picture.stride();
    const auto bpp = static_cast<std::size_t>(words ? 2 : picture.bytesPerPixel());
    const auto row = [&](int y) { return words ? picture.wordRow(y) : picture.row(y); };
    // PNG filters treat the row above the first as zeros, so y = 0 uses this.
    const std::vector<std::uint8_t> zeros(length, 0);
    // One extra byte per row holds the filter type: 800 rows of 800 bytes take 801 * 800 = 640800
    // bytes.
    std::vector<std::uint8_t> filtered((length + 1) * static_cast<std::size_t>(picture.height()));
    std::uint8_t* out = filtered.data();
    for (int y = 0; y < picture.height(); ++y, out += length + 1)
        FilterPngRow(kPngFilter, row(y), y > 0 ? row(y - 1) : zeros.data(), length, bpp, out);
    filtered_.push_back(std::move(filtered));
}

std::size_t DeflateFloor::compressAll() const {
    const std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> deflate(
        libdeflate_alloc_compressor(kPngLevel), libdeflate_free_compressor);
    if (!deflate) throw std::runtime_error("libdeflate: no compressor");
    std::vector<std::uint8_t> out;
    std::size_t total = 0;
    for (const std::vector<std::uint8_t>& rows : filtered_) {
        // With room for this bound, no picture can fail for lack of output space.
        out.resize(libdeflate_zlib_compress_bound(deflate.get(), rows.size()));
        total += libdeflate_zlib_compress(deflate.get(), rows.data(), rows.size(), out.data(),
                                          out.size());
    }
    return total;
}

} // namespace halvorin::bench

/*
 * Encodes a bitmap to a PNG in memory through libpng. EncodePngLibpng() owns the output vector and
 * the libpng structs, while Write() makes the drawing calls that can fail. Append() collects the
 * bytes through the shared Sink; OnError() leaves its message there and jumps back into Write(),
 * which returns false so that the structs are freed before the exception is thrown.
 */
#include "encode_libpng.h"

#include <csetjmp>
#include <new>
#include <png.h>
#include <stdexcept>
#include <string>

namespace halvorin::bench {
namespace {

struct Sink {
    std::vector<std::uint8_t>* out;
    char message[256];
};

// libpng requires that an error handler never return. The text is copied before the jump, cut to
// 255 characters if longer.
void OnError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<Sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void Append(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        sink->out->insert(sink->out->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        failed = true;
    }
    // Raised outside the handler because png_error() ends in a longjmp, which must not leave a
    // catch block while its exception is still alive.
    if (failed) png_error(png, "out of memory");
}

// Memory needs no flushing, but a null pointer here would select libpng's own stdio flush.
void Flush(png_structp) {}

// Between setjmp and libpng's longjmp only plain C data lives in this frame.
bool Write(const Bitmap& bitmap, png_structp png, png_infop info, int level, int filters) {
    // Gives 0 at first and 1 after OnError() jumps, so it must come before the libpng calls below.
    if (setjmp(png_jmpbuf(png))) return false;
    if (level >= 0) { // otherwise libpng's defaults
        png_set_compression_level(png, level);
        png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    }
    // A bitmap with 16-bit samples is written as 16-bit grey, rows already big-endian.
    const bool words = bitmap.hasWords();
    png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width()),
                 static_cast<png_uint_32>(bitmap.height()), words ? 16 : 8,
                 bitmap.format() == PixelFormat::Grey8 ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < bitmap.height(); ++y)
        png_write_row(png, words ? bitmap.wordRow(y) : bitmap.row(y));
    png_write_end(png, info);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePngLibpng(const Bitmap& bitmap, int level, int filters) {
    std::vector<std::uint8_t> out;
    Sink sink{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (!png) throw std::bad_alloc();
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        throw std::bad_alloc();
    }
    png_set_write_fn(png, &sink, Append, Flush);
    const bool ok = Write(bitmap, png, info, level, filters);
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error(std::string("libpng: ") + sink.message);
    return out;
}

} // namespace halvorin::bench

/*
 * Decodes PNG, JPEG, GIF and BMP bytes held in memory into plain pixel arrays, through libpng,
 * libjpeg, giflib and a small BMP parser. The libraries take their input from the caller's vector,
 * directly or through a source record with a read position, so no file is touched. Library
 * failures arrive as a message in a struct, a longjmp or a return code, and the public readers
 * turn them into std::runtime_error once the library's state is released. Results come back by
 * value, top row first and without row padding.
 */
#include "picture_readers.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <stdexcept>
#include <string>

namespace halvorin::test {

DecodedPicture ReadPng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    // The simplified API wants a zeroed struct with the version set before the first call; begin
    // then fills in width, height and format.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        throw std::runtime_error(std::string("libpng: ") + image.message);
    DecodedPicture out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.channels = (image.format & PNG_FORMAT_FLAG_COLOR) ? 3 : 1;
    // Read in the file's own layout: no conversion can hide a wrong pixel.
    out.pixels.resize(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is what PNG_IMAGE_SIZE allowed for. This
    // call frees libpng's state on success and on failure, so no png_image_free follows.
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr))
        throw std::runtime_error(std::string("libpng: ") + image.message);
    return out;
}

namespace {

// Read position over the caller's bytes. ReadFromMemory checks before it advances, so at stays
// within the size of the vector.
struct PngSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t n) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    // libpng has no notion of a short read here: it gets n bytes or an error. png_error does not
    // return but jumps back to the setjmp in ReadStored, so the copy below is not reached.
    if (source->at + n > source->bytes->size()) png_error(png, "read past the end");
    std::memcpy(out, source->bytes->data() + source->at, n);
    source->at += n;
}

// Only plain C data between libpng's setjmp and its longjmp.
bool ReadStored(png_structp png, png_infop info, PngSource& source, StoredPng& out) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, ReadFromMemory);
    // Reads header, rows and trailer in one call. The rows belong to libpng and go when the
    // structs are destroyed, hence the copy into out.samples.
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    out.width = static_cast<int>(png_get_image_width(png, info));
    out.height = static_cast<int>(png_get_image_height(png, info));
    out.bitDepth = png_get_bit_depth(png, info);
    out.colourType = png_get_color_type(png, info);
    const int channels = png_get_channels(png, info);
    const std::size_t perRow = static_cast<std::size_t>(out.width) * channels;
    png_bytepp rows = png_get_rows(png, info);
    out.samples.resize(perRow * static_cast<std::size_t>(out.height));
    // perRow counts samples, not bytes. A 16-bit sample is stored high byte first: bytes 0x12 0x34
    // at 2 * i and 2 * i + 1 give 0x12 << 8 | 0x34 = 0x1234.
    for (int y = 0; y < out.height; ++y)
        for (std::size_t i = 0; i < perRow; ++i)
            out.samples[y * perRow + i] =
                out.bitDepth == 16
                    ? static_cast<std::uint16_t>(rows[y][2 * i] << 8 | rows[y][2 * i + 1])
                    : rows[y][i];
    return true;
}

} // namespace

StoredPng ReadStoredPng(const std::vector<std::uint8_t>& bytes) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Covers both failed allocations, as info stays null when png is null; the destroy call
    // accepts a null png.
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        throw std::runtime_error("libpng: no memory");
    }
    PngSource source{&bytes};
    StoredPng out;
    // A failure comes back as false, not as an exception, so one destroy call serves both outcomes
    // before anything is thrown.
    const bool ok = ReadStored(png, info, source, out);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) throw std::runtime_error("libpng rejected the PNG");
    return out;
}

namespace {

// manager must stay the first member: libjpeg only knows a pointer to it, and JumpOnError casts
// that pointer back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    // error_exit must not return to libjpeg, and the default one ends the process. The message is
    // formatted first, for ReadJpeg to throw.
    std::longjmp(errors->jump, 1);
}

// Only plain C data between setjmp and libjpeg's longjmp.
bool Decompress(const std::vector<std::uint8_t>& bytes, jpeg_decompress_struct& cinfo,
                JpegErrors& errors, DecodedPicture& out) {
    // Armed before jpeg_create_decompress, because creation can already report an error through
    // error_exit.
    if (setjmp(errors.jump)) return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    jpeg_start_decompress(&cinfo);
    out.width = static_cast<int>(cinfo.output_width);
    out.height = static_cast<int>(cinfo.output_height);
    out.channels = cinfo.output_components;
    const std::size_t stride = cinfo.output_width * static_cast<std::size_t>(out.channels);
    out.pixels.resize(stride * cinfo.output_height);
    // jpeg_read_scanlines advances output_scanline itself, so it is both loop counter and row
    // index.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out.pixels.data() + cinfo.output_scanline * stride;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

DecodedPicture ReadJpeg(const std::vector<std::uint8_t>& bytes) {
    JpegErrors errors{};
    jpeg_decompress_struct cinfo{};
    // jpeg_std_error fills in the whole manager, so error_exit has to be replaced after it, not
    // before.
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnError;
    DecodedPicture out;
    const bool ok = Decompress(bytes, cinfo, errors, out);
    jpeg_destroy_decompress(&cinfo);
    if (!ok) throw std::runtime_error(std::string("libjpeg: ") + errors.message);
    return out;
}

namespace {

struct GifSource {
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
};

// Clamps to what is left: asked for 10 bytes with 3 remaining, it copies 3 and returns 3, which
// giflib treats as a failed read.
int ReadFromMemory(GifFileType* gif, GifByteType* into, int length) {
    auto* source = static_cast<GifSource*>(gif->UserData);
    const std::size_t left = source->bytes->size() - source->position;
    const std::size_t n = std::min(left, static_cast<std::size_t>(length));
    std::memcpy(into, source->bytes->data() + source->position, n);
    source->position += n;
    return static_cast<int>(n);
}

} // namespace

DecodedPicture ReadGif(const std::vector<std::uint8_t>& bytes) {
    GifSource source{&bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, ReadFromMemory, &error);
    if (!gif) throw std::runtime_error(std::string("giflib: ") + GifErrorString(error));
    if (DGifSlurp(gif) != GIF_OK || gif->ImageCount < 1) {
        const std::string message = GifErrorString(gif->Error);
        DGifCloseFile(gif, nullptr);
        throw std::runtime_error("giflib: " + message);
    }
    const SavedImage& image = gif->SavedImages[0];
    // An image's own colour map takes precedence over the screen's; with neither, the palette
    // stays empty.
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    DecodedPicture out;
    out.width = image.ImageDesc.Width;
    out.height = image.ImageDesc.Height;
    out.channels = 1;
    // One index per byte, copied because DGifCloseFile frees the raster and the maps.
    out.pixels.assign(image.RasterBits,
                      image.RasterBits + static_cast<std::size_t>(out.width) * out.height);
    for (int i = 0; map && i < map->ColorCount; ++i)
        out.palette.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
    DGifCloseFile(gif, nullptr);
    return out;
}

namespace {

std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 4 > b.size()) throw std::runtime_error("BMP: truncated");
    // Little-endian: bytes 36 04 00 00 give 0x436 = 1078, the data offset after 54 header bytes
    // and 256 palette entries of 4.
    return std::uint32_t{b[at]} | (std::uint32_t{b[at + 1]} << 8) |
           (std::uint32_t{b[at + 2]} << 16) | (std::uint32_t{b[at + 3]} << 24);
}

std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
    if (at + 2 > b.size()) throw std::runtime_error("BMP: truncated");
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

} // namespace

// A reader for exactly the BMPs other programs write most: BITMAPINFOHEADER,
// uncompressed, 8 or 24 bits, rows bottom-up and padded to four bytes.
DecodedPicture ReadBmp(const std::vector<std::uint8_t>& b) {
    // 54 bytes are the 14-byte file header plus the 40-byte BITMAPINFOHEADER.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') throw std::runtime_error("BMP: no header");
    if (Get32(b, 2) != b.size()) throw std::runtime_error("BMP: file size field is wrong");
    if (Get32(b, 14) != 40 || Get16(b, 26) != 1 || Get32(b, 30) != 0)
        throw std::runtime_error("BMP: not an uncompressed BITMAPINFOHEADER file");
    DecodedPicture out;
    // A top-down BMP stores a negative height, which the cast brings out and the check below
    // refuses.
    out.width = static_cast<int>(Get32(b, 18));
    out.height = static_cast<int>(Get32(b, 22));
    out.bitsPerPixel = Get16(b, 28);
    if (out.width <= 0 || out.height <= 0 || (out.bitsPerPixel != 8 && out.bitsPerPixel != 24))
        throw std::runtime_error("BMP: unexpected size or depth");
    out.channels = out.bitsPerPixel / 8;
    if (out.bitsPerPixel == 8) {
        // In an 8-bit BMP a colour count of 0 stands for the full 256.
        const std::uint32_t used = Get32(b, 46) ? Get32(b, 46) : 256;
        for (std::uint32_t i = 0; i < used; ++i) {
            const std::size_t at = 54 + 4 * i;
            // Called only for its bounds check. An entry is blue, green, red and a reserved byte,
            // so it is turned round for the palette.
            Get32(b, at);
            out.palette.push_back({b[at + 2], b[at + 1], b[at]});
        }
    }
    const std::size_t offset = Get32(b, 10);
    const std::size_t stride = static_cast<std::size_t>(out.width) * out.channels;
    // Rounds up to a multiple of four: 5 colour pixels take 15 bytes, (15 + 3) / 4 * 4 = 16.
    const std::size_t rowSize = (stride + 3) / 4 * 4;
    // The rows must end exactly at the end of the file, which also keeps the row reads below in
    // bounds.
    if (offset + rowSize * out.height != b.size()) throw std::runtime_error("BMP: wrong data size");
    out.pixels.resize(stride * out.height);
    for (int y = 0; y < out.height; ++y) {
        // With height 3, output row 0 comes from stored row 2.
        const std::uint8_t* src = b.data() + offset + rowSize * (out.height - 1 - y);
        std::uint8_t* dst = out.pixels.data() + stride * y;
        if (out.channels == 1) {
            std::memcpy(dst, src, stride);
        } else {
            for (int x = 0; x < out.width; ++x) {
                dst[3 * x] = src[3 * x + 2];
                dst[3 * x + 1] = src[3 * x + 1];
                dst[3 * x + 2] = src[3 * x];
            }
        }
    }
    return out;
}

} // namespace halvorin::test

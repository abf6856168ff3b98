#include "bitmap.h"
#include "jpeg_encoding.h"
#include "picture.h"
#include "picture_limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

constexpr long long kJpegMaxSide = JPEG_MAX_DIMENSION;

// libjpeg reports a fatal error by calling error_exit, which must not return. We jump
// back to a setjmp in a frame that holds no C++ objects, and turn the message into an
// exception there.
struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void JumpOnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void IgnoreWarning(j_common_ptr) {}

// Large enough for any JPEG of this size at any quality (the bound libjpeg-turbo's own
// TurboJPEG API uses), so the memory destination never has to reallocate: should it,
// the library keeps the new block where an error path could not reach it.
std::size_t WorstCaseSize(const Bitmap& bitmap) {
    const auto pad = [](int v, int to) { return static_cast<std::size_t>((v + to - 1) / to * to); };
    const std::size_t area = pad(bitmap.width(), 16) * pad(bitmap.height(), 16);
    const std::size_t perPixel = bitmap.format() == PixelFormat::Grey8 ? 2 : 3;
    return area * perPixel + 2048;
}

void Configure(const Bitmap& bitmap, const JpegSettings& settings, jpeg_compress_struct& cinfo) {
    const bool grey = bitmap.format() == PixelFormat::Grey8;
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, settings.quality, TRUE);
    cinfo.optimize_coding = settings.optimiseCoding ? TRUE : FALSE;
}

// Both return false, with errors.message filled in, when libjpeg gave up. Between
// setjmp and the library's longjmp only plain C data lives in these frames.
bool Create(jpeg_compress_struct& cinfo, JpegErrors& errors) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    return true;
}

bool Compress(const Bitmap& bitmap, const JpegSettings& settings, jpeg_compress_struct& cinfo,
              JpegErrors& errors, unsigned char** out, unsigned long* outSize) {
    if (setjmp(errors.jump)) return false;
    jpeg_mem_dest(&cinfo, out, outSize);
    Configure(bitmap, settings, cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const but it only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

[[noreturn]] void Fail(const JpegErrors& errors) {
    throw std::runtime_error(std::string("JPEG encoder: ") + errors.message);
}

} // namespace

// libjpeg's compressor lives as long as the encoder: its tables and managers are made
// once, and only each picture's working memory comes and goes inside the library.
struct JpegEncoder::Library {
    JpegErrors errors{};
    jpeg_compress_struct cinfo{};

    Library() {
        cinfo.err = jpeg_std_error(&errors.manager);
        errors.manager.error_exit = JumpOnError;
        errors.manager.output_message = IgnoreWarning;
        if (!Create(cinfo, errors)) {
            jpeg_destroy_compress(&cinfo);
            Fail(errors);
        }
    }
    ~Library() { jpeg_destroy_compress(&cinfo); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

JpegEncoder::JpegEncoder() = default;
JpegEncoder::~JpegEncoder() = default;

std::span<const std::uint8_t> JpegEncoder::encode(const Bitmap& bitmap,
                                                  const JpegSettings& settings) {
    RequireEncodable(bitmap, "JPEG", kJpegMaxSide);
    if (!library_) library_ = std::make_unique<Library>();

    const std::size_t capacity = WorstCaseSize(bitmap);
    unsigned char* const buffer = out_.room(capacity);
    unsigned char* out = buffer;
    unsigned long outSize = capacity;
    const bool ok = Compress(bitmap, settings, library_->cinfo, library_->errors, &out, &outSize);
    // Had the library outgrown our block after all, the result lives in a block of its
    // own, which the library leaves to us.
    struct Grown {
        unsigned char* block;
        ~Grown() { std::free(block); }
    } grown{out != buffer ? out : nullptr};
    if (!ok) {
        jpeg_abort_compress(&library_->cinfo); // ready for the next picture
        Fail(library_->errors);
    }
    if (grown.block) std::memcpy(out_.room(outSize), grown.block, outSize);
    return {out_.data(), outSize};
}

std::vector<std::uint8_t> EncodeJpegWith(const Bitmap& bitmap, const JpegSettings& settings) {
    JpegEncoder encoder;
    const auto bytes = encoder.encode(bitmap, settings);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap) {
    return EncodeJpegWith(bitmap, JpegSettings{});
}

} // namespace halvorin

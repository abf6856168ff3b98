#include "bitmap.h"
#include "picture.h"
#include "picture_limits.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <memory>
#include <stdexcept>
#include <string>

namespace halvorin {
namespace {

constexpr int kQuality = 90;
constexpr long long kJpegMaxSide = JPEG_MAX_DIMENSION;

// libjpeg reports a fatal error by calling error_exit, which must not return. We jump
// back to the setjmp in Compress, a frame that holds no C++ objects, and turn the
// message into an exception there.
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

struct FreeDeleter {
    void operator()(unsigned char* p) const noexcept { std::free(p); }
};

// Large enough for any JPEG of this size at any quality (the bound libjpeg-turbo's own
// TurboJPEG API uses), so the memory destination never has to reallocate: should it,
// the library keeps the new block where an error path could not reach it.
std::size_t WorstCaseSize(const Bitmap& bitmap) {
    const auto pad = [](int v, int to) { return static_cast<std::size_t>((v + to - 1) / to * to); };
    const std::size_t area = pad(bitmap.width(), 16) * pad(bitmap.height(), 16);
    const std::size_t perPixel = bitmap.format() == PixelFormat::Grey8 ? 2 : 3;
    return area * perPixel + 2048;
}

void Configure(const Bitmap& bitmap, jpeg_compress_struct& cinfo) {
    const bool grey = bitmap.format() == PixelFormat::Grey8;
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.width());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, kQuality, TRUE);
}

// Returns false, with errors.message filled in, when libjpeg gave up. Between setjmp
// and the library's longjmp only plain C data lives in this frame.
bool Compress(const Bitmap& bitmap, jpeg_compress_struct& cinfo, JpegErrors& errors,
              unsigned char** out, unsigned long* outSize) {
    if (setjmp(errors.jump)) return false;
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, outSize);
    Configure(bitmap, cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const but it only reads the rows it is given.
        JSAMPROW row = const_cast<JSAMPROW>(bitmap.row(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodeJpeg(const Bitmap& bitmap) {
    RequireEncodable(bitmap, "JPEG", kJpegMaxSide);

    unsigned long capacity = WorstCaseSize(bitmap);
    std::unique_ptr<unsigned char, FreeDeleter> buffer(
        static_cast<unsigned char*>(std::malloc(capacity)));
    if (!buffer) throw std::bad_alloc();

    JpegErrors errors{};
    jpeg_compress_struct cinfo{};
    cinfo.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = JumpOnError;
    errors.manager.output_message = IgnoreWarning;

    unsigned char* out = buffer.get();
    unsigned long outSize = capacity;
    const bool ok = Compress(bitmap, cinfo, errors, &out, &outSize);
    jpeg_destroy_compress(&cinfo);
    if (!ok) throw std::runtime_error(std::string("JPEG encoder: ") + errors.message);
    // Had the library outgrown our block after all, the result lives in a block of its own.
    std::unique_ptr<unsigned char, FreeDeleter> grown(out != buffer.get() ? out : nullptr);
    return {out, out + outSize};
}

} // namespace halvorin

/*
 * Opens a FITS file from a caller's buffer and reads its headers one HDU at a time through
 * cfitsio. The constructor leaves the first HDU current; isImage and image describe the current
 * one, and next moves on. Each header's opening cards pass FitsHeaderProblem before cfitsio parses
 * them, both at opening and in next. The bytes are borrowed, not copied, so they must outlive the
 * object.
 */
#include "fits_file.h"

#include "errors.h"
#include "fits_cards.h"

#include <cmath>
#include <cstring>
#include <fitsio.h>

namespace halvorin {

namespace {

fitsfile* Handle(void* file) {
    return static_cast<fitsfile*>(file);
}

std::string StatusText(int status) {
    char text[FLEN_STATUS] = {};
    fits_get_errstatus(status, text);
    return "cfitsio: " + std::string(text) + " (" + std::to_string(status) + ")";
}

// A keyword's value, or nothing when the header does not have it (or cfitsio cannot read
// it as that type: a damaged optional keyword is taken as absent).
std::optional<double> Real(fitsfile* file, const char* keyword) {
    // cfitsio calls do nothing when status is already an error, so each independent query starts
    // again from 0.
    int status = 0;
    double value = 0;
    fits_read_key(file, TDOUBLE, keyword, &value, nullptr, &status);
    if (status != 0 || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<long long> Whole(fitsfile* file, const char* keyword) {
    int status = 0;
    LONGLONG value = 0;
    fits_read_key_lnglng(file, keyword, &value, nullptr, &status);
    if (status != 0) return std::nullopt;
    return value;
}

std::string Text(fitsfile* file, const char* keyword) {
    int status = 0;
    char value[FLEN_VALUE] = {};
    fits_read_key_str(file, keyword, value, nullptr, &status);
    return status == 0 ? std::string(value) : std::string();
}

} // namespace

FitsFile::FitsFile(const std::filesystem::path& input, const std::uint8_t* bytes, std::size_t count)
    : input_(input), bytes_(bytes), size_(count) {
    // Opened READONLY, cfitsio neither writes nor reallocates the buffer it is given.
    memory_ = const_cast<std::uint8_t*>(bytes);
    if (auto problem = FitsHeaderProblem(bytes, count, 0); !problem.empty())
        throw DecodeError(input, "the FITS header cannot be read: " + problem);
    int status = 0;
    fitsfile* file = nullptr;
    // cfitsio keeps the addresses of the buffer pointer and the size, not just their values, so
    // both are members that must stay in place while the file is open.
    fits_open_memfile(&file, "memory", READONLY, &memory_, &size_, 0, nullptr, &status);
    if (status != 0) {
        fits_clear_errmsg();
        throw DecodeError(input, "the FITS header cannot be read: " + StatusText(status));
    }
    file_ = file;
}

FitsFile::~FitsFile() {
    int status = 0;
    if (file_) fits_close_file(Handle(file_), &status);
}

bool FitsFile::isImage() {
    int status = 0;
    int type = 0;
    fits_get_hdu_type(Handle(file_), &type, &status);
    if (status != 0) return false;
    if (type == IMAGE_HDU) return true;
    // A tile-compressed image is stored in a binary table, so its HDU type alone would rule it
    // out.
    return fits_is_compressed_image(Handle(file_), &status) != 0 && status == 0;
}

FitsImage FitsFile::image() {
    FitsImage image;
    int status = 0;
    image.compressed = fits_is_compressed_image(Handle(file_), &status) != 0 && status == 0;
    status = 0;
    int naxis = 0;
    LONGLONG axes[9] = {};
    fits_get_img_paramll(Handle(file_), 9, &image.bitpix, &naxis, axes, &status);
    // The array holds nine lengths, so a larger NAXIS leaves axes empty, as NAXIS 0 does.
    if (status == 0 && naxis > 0 && naxis <= 9) image.axes.assign(axes, axes + naxis);
    status = 0;
    LONGLONG headStart = 0;
    LONGLONG dataStart = 0;
    LONGLONG dataEnd = 0;
    fits_get_hduaddrll(Handle(file_), &headStart, &dataStart, &dataEnd, &status);
    if (status == 0 && dataStart >= 0) image.dataStart = static_cast<std::uint64_t>(dataStart);
    image.bscale = Real(Handle(file_), "BSCALE").value_or(1);
    // A scale of 0 would turn every value into bzero; 1 keeps the stored values apart.
    if (image.bscale == 0) image.bscale = 1;
    image.bzero = Real(Handle(file_), "BZERO").value_or(0);
    image.blank = Whole(Handle(file_), "BLANK");
    image.extname = Text(Handle(file_), "EXTNAME");
    return image;
}

bool FitsFile::next() {
    int status = 0;
    LONGLONG headStart = 0;
    LONGLONG dataStart = 0;
    LONGLONG next = 0;
    fits_get_hduaddrll(Handle(file_), &headStart, &dataStart, &next, &status);
    if (status != 0 || next < 0) {
        fits_clear_errmsg();
        return false;
    }
    // What follows the last HDU (nothing, a short remainder, zeros) is no header.
    const auto at = static_cast<std::uint64_t>(next);
    // The order matters: at must lie inside the buffer before it is subtracted, and eight bytes
    // must remain before they are compared. Ending here leaves stopReason_ empty, which marks an
    // ordinary end.
    if (at >= size_ || size_ - at < 8 || std::memcmp(bytes_ + at, "XTENSION", 8) != 0) return false;
    if (auto problem = FitsHeaderProblem(bytes_, size_, at); !problem.empty()) {
        stopReason_ = "the walk stopped at a header: " + problem;
        return false;
    }
    int type = 0;
    fits_movrel_hdu(Handle(file_), 1, &type, &status);
    if (status == 0) return true;
    // END_OF_FILE is the ordinary end of the walk, so it gives no reason; other errors are kept
    // for the caller to report.
    if (status != END_OF_FILE) stopReason_ = "the walk stopped at a header: " + StatusText(status);
    fits_clear_errmsg();
    return false;
}

} // namespace halvorin

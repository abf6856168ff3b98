#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace halvorin {

// What the header of one image HDU says.
struct FitsImage {
    int bitpix = 0;
    std::vector<long long> axes; // NAXIS1, NAXIS2 ...; empty for NAXIS 0
    double bscale = 1;
    double bzero = 0;
    std::optional<long long> blank;
    std::string extname;
    std::uint64_t dataStart = 0; // byte of the first value in the file
    bool compressed = false;     // a tile-compressed image (stored as a table)
};

// A FITS file held in memory, opened through cfitsio and walked HDU by HDU. Only headers
// are read: the values are read by the drawing path, so a file whose last block lacks
// its padding (or that ends early) still shows every header before its end.
class FitsFile {
  public:
    // Throws DecodeError naming input when cfitsio cannot read the first header.
    FitsFile(const std::filesystem::path& input, const std::uint8_t* bytes, std::size_t count);
    ~FitsFile();
    FitsFile(const FitsFile&) = delete;
    FitsFile& operator=(const FitsFile&) = delete;

    bool isImage();
    // The current HDU's header as an image.
    FitsImage image();
    // Moves to the next HDU; false at the file's end or at a header cfitsio cannot read
    // (stopReason says which, "" at the end).
    bool next();
    const std::string& stopReason() const noexcept { return stopReason_; }

  private:
    std::filesystem::path input_;
    void* file_ = nullptr; // cfitsio's fitsfile, an anonymous struct it cannot forward-declare
    const std::uint8_t* bytes_ = nullptr;
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    std::string stopReason_;
};

} // namespace halvorin

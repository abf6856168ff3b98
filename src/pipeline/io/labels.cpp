/*
 * Reads image dimensions and sample depth from a label at the start of a raw buffer, turns its
 * records into text lines, and writes it out as a side file. The scans go through LabelWindow,
 * which searches the bytes in place and parses decimal values. The two converters overwrite record
 * lengths and padding with line ends and spaces, so the label keeps its size. Scan before
 * converting: the end marker contains a length prefix that conversion destroys.
 */
#include "labels.h"

#include "names.h"
#include "rawdata.h"
#include "side_file_write.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace halvorin {
namespace {

// The label window: the file's first bytes, at most kLabelWindow of them. Bytes past a
// short file would read as 0, and no keyword, marker or digit run matches or crosses a
// NUL, so the window ends at the file's end and needs no copy.
class LabelWindow {
  public:
    // Holds a pointer into raw, so raw must outlive the window and keep its buffer meanwhile.
    explicit LabelWindow(const RawData& raw)
        : buf_(raw.data()), len_(std::min(raw.count(), kLabelWindow)) {}

    std::optional<std::size_t> find(std::string_view what, std::size_t from = 0) const {
        const std::string_view text(reinterpret_cast<const char*>(buf_), len_);
        const auto at = text.find(what, from);
        if (at == std::string_view::npos) return std::nullopt;
        return at;
    }

    // Every digit from pos up to the first NUL, LF or CR, read as one decimal number.
    std::optional<int> digitsFrom(std::size_t pos) const {
        std::int64_t value = 0;
        bool any = false;
        for (; pos < len_; ++pos) {
            const std::uint8_t c = buf_[pos];
            if (c == 0 || c == 10 || c == 13) break;
            // Other characters are skipped, not treated as an end: "= 1 024" gives 1024.
            if (c < '0' || c > '9') continue;
            any = true;
            value = value * 10 + (c - '0');
            // Tested after each digit, so the 64-bit value cannot overflow; 2147483648 gives
            // nothing.
            if (value > 2147483647) return std::nullopt;
        }
        if (!any) return std::nullopt;
        return static_cast<int>(value);
    }

    std::optional<int> valueBehind(std::string_view keyword) const {
        const auto key = find(keyword);
        if (!key) return std::nullopt;
        const auto equals = find("=", *key);
        if (!equals) return std::nullopt;
        return digitsFrom(*equals + 1);
    }

  private:
    const std::uint8_t* buf_;
    std::size_t len_;
};

// The length is given because the text contains a NUL. The literal is split because the E of END
// would otherwise be read as another hex digit of \x00.
constexpr std::string_view kEndMarker("\x03\x00"
                                      "END",
                                      5);

} // namespace

std::size_t ScanLinesAndSamples(const RawData& raw, int& samples, int& lines) {
    const LabelWindow window(raw);
    const auto end = window.find(kEndMarker);
    if (const auto v = window.valueBehind(" LINES ")) lines = *v;
    if (const auto v = window.valueBehind(" LINE_SAMPLES ")) samples = *v;
    // Five marker bytes plus the padding byte of an odd record: a marker at 100 gives 106.
    return end ? *end + 6 : 5;
}

int ScanSampleBits(const RawData& raw) {
    const LabelWindow window(raw);
    const auto key = window.find("SAMPLE_BITS ");
    if (!key) return 8;
    return window.digitsFrom(*key).value_or(8);
}

void RecordLabelToText(RawData& raw, std::ptrdiff_t n) {
    std::ptrdiff_t b = 0;
    while (b < n) {
        const auto pos = static_cast<std::size_t>(b);
        // Low byte first: 44 and 1 make 300. It must be read before the line end overwrites it.
        const std::ptrdiff_t len = raw.at(pos) + 256 * raw.at(pos + 1);
        raw.set(pos, 13);
        raw.set(pos + 1, 10);
        // Odd records are padded to even length. For length 3 at offset 0 the padding is byte 5
        // and the next record starts at 6.
        if (len % 2 == 1) {
            raw.set(static_cast<std::size_t>(b + 2 + len), 32);
            b += len + 3;
        } else {
            b += len + 2;
        }
    }
}

void NulLabelToText(RawData& raw, std::ptrdiff_t n) {
    n = std::min(n, static_cast<std::ptrdiff_t>(raw.count()));
    std::uint8_t* bytes = raw.data();
    std::ptrdiff_t i = 1;
    while (i < n - 2) {
        if (bytes[i] != 0) {
            // i looks for the high byte of a length, which is NUL in records below 256; the loop
            // bound keeps i + 2 inside the label.
            ++i;
        } else if (bytes[i + 2] != 0) {
            bytes[i - 1] = 13;
            bytes[i] = 10;
            i += 2;
        } else {
            // Two NULs two apart are a padding byte and the next length's high byte. In 3 0 E N D
            // 0 4 0, bytes 5 to 7 become CR, LF and a space.
            bytes[i] = 13;
            bytes[i + 1] = 10;
            bytes[i + 2] = 32;
            i += 3;
        }
    }
}

std::filesystem::path LabelPath(const std::filesystem::path& input) {
    return ReplaceExtension(input, ".lbl");
}

// The buffer goes out as it stands, so a label wanted as text must be converted first.
void WriteLabelFile(const RawData& raw, const std::filesystem::path& input, std::size_t n) {
    std::vector<std::uint8_t> label(n);
    raw.copy(0, label.data(), n);
    WriteSideFile(LabelPath(input), label);
}

} // namespace halvorin

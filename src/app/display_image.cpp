#include "display_image.h"

#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <cstdint>

namespace halvorin {
namespace {

QImage StretchSixteenBit(const QImage& image) {
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale16);
    std::uint16_t low = 0xffff;
    std::uint16_t high = 0;
    for (int y = 0; y < grey.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(grey.constScanLine(y));
        const auto [rowLow, rowHigh] = std::minmax_element(row, row + grey.width());
        low = std::min(low, *rowLow);
        high = std::max(high, *rowHigh);
    }
    QImage shown(grey.size(), QImage::Format_Grayscale8);
    const int range = std::max(1, high - low);
    for (int y = 0; y < grey.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(grey.constScanLine(y));
        uchar* out = shown.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            out[x] = static_cast<uchar>(high == low ? 0 : (row[x] - low) * 255 / range);
    }
    return shown;
}

} // namespace

bool IsSixteenBit(const QImage& image) {
    return image.format() == QImage::Format_Grayscale16 ||
           image.format() == QImage::Format_RGBX64 || image.format() == QImage::Format_RGBA64;
}

QImage ForDisplay(const QImage& image) {
    if (image.format() == QImage::Format_Grayscale16) return StretchSixteenBit(image);
    return image;
}

LoadedPicture LoadPicture(const QString& path) {
    QImageReader reader(path);
    QImage image = reader.read();
    const bool sixteen = IsSixteenBit(image);
    return {ForDisplay(image), sixteen};
}

QImage LoadThumbnail(const QString& path, int side) {
    QImageReader reader(path);
    const QSize full = reader.size();
    const bool large = full.isValid() && (full.width() > side || full.height() > side);
    const QSize scaled = full.scaled(side, side, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // 16-bit samples are stretched before they are scaled: scaling first would fold them
    // into 8 bits as they are, and a picture of 12-bit samples would band.
    if (reader.imageFormat() == QImage::Format_Grayscale16) {
        const QImage shown = ForDisplay(reader.read());
        if (shown.isNull() || !large) return shown;
        return shown.scaled(scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    // Formats that can decode at a smaller size (JPEG) do so; the others are scaled after.
    if (large) reader.setScaledSize(scaled);
    return reader.read();
}

QString SixteenBitNote() {
    return QStringLiteral("16-Bit-PNG mit den unveränderten Messwerten: hier zur Anzeige "
                          "gestreckt, gewöhnliche Bildbetrachter zeigen es flau grau");
}

} // namespace halvorin

namespace halvorin {

// The signature (8 bytes), the IHDR chunk's length and type (8), width and height (8),
// then the bit depth.
bool PngIsSixteenBit(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray head = file.read(25);
    return head.size() == 25 && head.startsWith("\x89PNG\r\n\x1a\n") && head.mid(12, 4) == "IHDR" &&
           static_cast<unsigned char>(head[24]) == 16;
}

} // namespace halvorin

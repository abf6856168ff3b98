#include "picture_image.h"

#include "bitmap.h"

#include <cstring>

namespace halvorin {
namespace {

QList<QRgb> GreyPalette() {
    QList<QRgb> palette(256);
    for (int level = 0; level < 256; ++level) palette[level] = qRgb(level, level, level);
    return palette;
}

} // namespace

QImage ToQImage(const Bitmap& bitmap) {
    if (bitmap.width() <= 0 || bitmap.height() <= 0) return {};
    const bool grey = bitmap.format() == PixelFormat::Grey8;
    QImage image(bitmap.width(), bitmap.height(),
                 grey ? QImage::Format_Indexed8 : QImage::Format_RGB888);
    if (image.isNull()) return {}; // too large to hold
    if (grey) {
        static const QList<QRgb> palette = GreyPalette();
        image.setColorTable(palette);
    }
    // QImage pads its rows to 32 bits; the bitmap's rows are packed.
    for (int y = 0; y < bitmap.height(); ++y)
        std::memcpy(image.scanLine(y), bitmap.row(y), bitmap.stride());
    return image;
}

} // namespace halvorin

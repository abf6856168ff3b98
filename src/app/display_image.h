#pragma once

#include <QImage>
#include <QString>

namespace halvorin {

// A picture as the window shows it. A 16-bit grey PNG holds the probe's samples unchanged
// (often 12 bits or less of the 16), so a viewer that maps 0..65535 onto the screen shows
// it flat grey; the window stretches such a picture from its darkest to its brightest
// sample. Every other picture is shown as it is.
QImage ForDisplay(const QImage& image);

bool IsSixteenBit(const QImage& image);

// The picture file read whole (empty when it cannot be read), and whether it holds 16 bits.
struct LoadedPicture {
    QImage image;
    bool sixteenBit = false;
};
LoadedPicture LoadPicture(const QString& path);

// A picture file scaled to fit a square of `side` pixels, made for display; empty when the
// file cannot be read. Never enlarges, and never makes a side 0 pixels long.
QImage LoadThumbnail(const QString& path, int side);

// What the window says under a 16-bit picture it has stretched.
QString SixteenBitNote();

} // namespace halvorin

namespace halvorin {

// Whether the file is a PNG of 16 bits a sample, from its header alone.
bool PngIsSixteenBit(const QString& path);

} // namespace halvorin

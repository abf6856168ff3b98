#pragma once

#include <QImage>

namespace halvorin {

class Bitmap;

// A deep copy of the bitmap: grey pictures as 8-bit indexed with the grey palette (so the
// clipboard gets the palette), colour pictures as 24-bit RGB.
QImage ToQImage(const Bitmap& bitmap);

} // namespace halvorin

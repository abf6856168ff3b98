#pragma once

#include "bitmap.h"

namespace halvorin::bench {

// A grey frame like a probe's picture of a planet: a dark, slightly noisy sky, a banded
// disc with limb darkening and a soft terminator, sensor noise and a grid of reseau
// marks. Deterministic for a given size.
Bitmap PlanetFrame(int width, int height);

// A 24-bit frame like a lander's colour panorama: a sky gradient over textured ground
// with scattered rocks and colour noise.
Bitmap LanderPanorama(int width, int height);

} // namespace halvorin::bench

#pragma once

#include "bitmap.h"

#include <filesystem>
#include <string>
#include <vector>

namespace halvorin::bench {

struct NamedPicture {
    std::string name;
    Bitmap bitmap;
};

// A grey frame like a probe's picture of a planet: a dark, slightly noisy sky, a banded
// disc with limb darkening and a soft terminator, sensor noise and a grid of reseau
// marks. Deterministic for a given size.
Bitmap PlanetFrame(int width, int height);

// A 24-bit frame like a lander's colour panorama: a sky gradient over textured ground
// with scattered rocks and colour noise.
Bitmap LanderPanorama(int width, int height);

// Real frames from the sample folder, read straight from the pixel bytes of the few
// formats whose layout is fixed (no decoder needed). Missing files are left out.
std::vector<NamedPicture> RealFrames(const std::filesystem::path& samples);

// Real 16-bit frames as a 16-bit PNG gets them: grey bitmaps carrying their samples
// (signed ones shifted by 32768), the grey levels the samples' high bytes.
std::vector<NamedPicture> RealWordFrames(const std::filesystem::path& samples);

} // namespace halvorin::bench

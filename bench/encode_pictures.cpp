/*
 * Draws two synthetic frames pixel by pixel from formulas plus seeded random noise. Both compute
 * brightness as doubles and pass it through Level() to get bytes. PlanetFrame() adds its marks
 * after the disc, and LanderPanorama() its rocks after the ground, so the later shapes cover the
 * earlier ones. The random draws are taken in loop order, so adding, removing or reordering one
 * changes the rest of the picture.
 */
#include "encode_pictures.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace halvorin::bench {
namespace {

// Clamps before narrowing: a sky value of 6 with noise of -8 becomes 0, where a bare cast of -2
// would wrap to 254.
std::uint8_t Level(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Puts crosses with arms of 3 pixels at the centres of a square grid. A spacing of 88 on an
// 800-pixel side gives centres at 44, 132 and so on up to 748. Spacing must be above 0, or the
// loops would not advance.
void DrawReseaux(Bitmap& bitmap, int spacing) {
    for (int cy = spacing / 2; cy < bitmap.height(); cy += spacing)
        for (int cx = spacing / 2; cx < bitmap.width(); cx += spacing)
            for (int d = -3; d <= 3; ++d) {
                bitmap.setPixel(cx + d, cy, 0);
                bitmap.setPixel(cx, cy + d, 0);
            }
}

} // namespace

Bitmap PlanetFrame(int width, int height) {
    Bitmap bitmap(width, height, PixelFormat::Grey8);
    std::mt19937 random(static_cast<unsigned>(width * 7919 + height));
    std::normal_distribution<double> noise(0.0, 2.5);
    const double cx = width * 0.55;
    const double cy = height * 0.47;
    const double radius = std::min(width, height) * 0.36;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.row(y);
        for (int x = 0; x < width; ++x) {
            // Distances are in units of the radius, so r2 < 1 means inside the disc and keeps the
            // square root below real. At 800 x 800 the centre is (440, 376) and the radius 288.
            const double dx = (x - cx) / radius;
            const double dy = (y - cy) / radius;
            const double r2 = dx * dx + dy * dy;
            double v = 6.0;
            if (r2 < 1.0) {
                const double mu = std::sqrt(1.0 - r2); // limb darkening
                const double bands = 1.0 + 0.12 * std::sin(dy * 17.0 + 0.6 * std::sin(dx * 5.0));
                // Night up to dx = -0.75, full day from dx = -0.35, with a linear ramp between.
                const double day = std::clamp((dx + 0.75) * 2.5, 0.0, 1.0); // terminator
                v += 190.0 * std::pow(mu, 0.6) * bands * day;
            }
            row[x] = Level(v + noise(random));
        }
    }
    DrawReseaux(bitmap, std::max(width, height) / 9);
    return bitmap;
}

Bitmap LanderPanorama(int width, int height) {
    Bitmap bitmap(width, height, PixelFormat::Rgb24);
    std::mt19937 random(static_cast<unsigned>(width * 104729 + height));
    std::normal_distribution<double> noise(0.0, 3.0);
    std::normal_distribution<double> grain(0.0, 9.0);
    std::uniform_real_distribution<double> where(0.0, 1.0);
    // At a height of 800 the sky takes rows 0 to 319. If this comes out as 0, the sky branch with
    // its division by horizon never runs.
    const int horizon = height * 2 / 5;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = bitmap.row(y);
        for (int x = 0; x < width; ++x, p += 3) {
            double r, g, b;
            if (y < horizon) {
                const double t = static_cast<double>(y) / horizon;
                r = 200 - 40 * t;
                g = 150 - 30 * t;
                b = 120 - 20 * t;
            } else {
                const double t = static_cast<double>(y - horizon) / (height - horizon);
                // One texture value serves all three channels with falling weights, so the ground
                // varies mostly in brightness; the separate noise draws below add the colour
                // speckle.
                const double texture = grain(random) + 12 * std::sin(x * 0.05 + y * 0.11);
                r = 140 + 40 * t + texture;
                g = 90 + 25 * t + texture * 0.7;
                b = 60 + 15 * t + texture * 0.5;
            }
            p[0] = Level(r + noise(random));
            p[1] = Level(g + noise(random));
            p[2] = Level(b + noise(random));
        }
    }
    for (int rock = 0; rock < 60; ++rock) {
        const int rx = static_cast<int>(where(random) * width);
        const int ry = horizon + static_cast<int>(where(random) * (height - horizon));
        const int size = 3 + static_cast<int>(where(random) * 25);
        for (int y = ry - size / 2; y <= ry + size / 2; ++y)
            for (int x = rx - size; x <= rx + size; ++x) {
                const double ex = static_cast<double>(x - rx) / size;
                // The half-height is about half the width, and the + 1 keeps the ellipse from
                // touching its top and bottom rows at a single point.
                const double ey = static_cast<double>(y - ry) / (size / 2 + 1);
                if (ex * ex + ey * ey > 1.0) continue;
                // Runs from 40 at the left edge to 70 at the right, as if lit from the right.
                const double shade = 40 + 30 * (x - rx + size) / (2.0 * size);
                // Packs red in the low byte, then green, then blue: a shade of 40 gives 52, 40 and
                // 32, or 0x202834.
                bitmap.setPixel(x, y,
                                static_cast<ColorWord>(Level(shade * 1.3)) |
                                    (static_cast<ColorWord>(Level(shade)) << 8) |
                                    (static_cast<ColorWord>(Level(shade * 0.8)) << 16));
            }
    }
    return bitmap;
}

} // namespace halvorin::bench

#include "Backgrounds.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>

namespace Cardart {

namespace {

// [SECTION] Noise

// A hash of the lattice point to [0, 1).
double lattice(int x, int y, unsigned seed)
{
    std::uint32_t h = std::uint32_t(x) * 0x8DA6B343u ^ std::uint32_t(y) * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    return (h & 0xFFFFFF) / double(0x1000000);
}

// Smooth value noise in [0, 1).
double valueNoise(double x, double y, unsigned seed)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = int(fx), iy = int(fy);
    double tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    const double a = lattice(ix, iy, seed), b = lattice(ix + 1, iy, seed);
    const double c = lattice(ix, iy + 1, seed), d = lattice(ix + 1, iy + 1, seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal noise: octaves of value noise, each half as strong and twice as fine; in [0, 1).
double fbm(double x, double y, int octaves, unsigned seed)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += valueNoise(x, y, seed + unsigned(i) * 101u) * amplitude;
        total += amplitude;
        amplitude *= 0.5;
        // Turn each octave a little so the lattice of the noise never lines up.
        const double turnedX = 0.8 * x - 0.6 * y, turnedY = 0.6 * x + 0.8 * y;
        x = turnedX * 2.03;
        y = turnedY * 2.03;
    }
    return sum / total;
}

std::uint8_t byte(double v)
{
    return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5);
}

// Darkening towards the corners: 1 in the middle, 1 - strength at the corners.
double vignette(int x, int y, double strength)
{
    const double dx = (x - BACKGROUND_W / 2.0) / (BACKGROUND_W / 2.0);
    const double dy = (y - BACKGROUND_H / 2.0) / (BACKGROUND_H / 2.0);
    const double r = (dx * dx + dy * dy) / 2.0;
    return 1.0 - strength * std::pow(r, 1.25);
}

void put(RgbImage& image, int x, int y, double r, double g, double b)
{
    std::uint8_t* p = &image.pixels[(std::size_t(y) * image.width + x) * 3];
    p[0] = byte(r);
    p[1] = byte(g);
    p[2] = byte(b);
}

// [SECTION] Felt, wood, slate

RgbImage felt()
{
    RgbImage image(BACKGROUND_W, BACKGROUND_H);
    const double base[3] = {0.105, 0.420, 0.230};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double cloud = fbm(x / 260.0, y / 260.0, 3, 11);
            const double grain = lattice(x, y, 17) - 0.5;
            const double fibre = valueNoise(x / 2.5, y / 2.5, 23) - 0.5;
            const double shade = (0.90 + 0.16 * cloud + 0.05 * grain + 0.07 * fibre) * vignette(x, y, 0.55);
            put(image, x, y, base[0] * shade, base[1] * shade, base[2] * shade);
        }
    return image;
}

RgbImage wood()
{
    RgbImage image(BACKGROUND_W, BACKGROUND_H);
    const int plank = 135;
    const double light[3] = {0.66, 0.43, 0.24}, dark[3] = {0.33, 0.18, 0.08};
    for (int y = 0; y < image.height; ++y) {
        const int row = y / plank;
        const int inPlank = y % plank;
        // Where this row's planks meet end to end.
        const int joint = int(lattice(row, 3, 5) * 1200) + 300;
        for (int x = 0; x < image.width; ++x) {
            const unsigned piece = 100u + unsigned(row) * 7u + (x > joint ? 3u : 0u);
            // Growth rings cut lengthwise: bands whose distance wanders along the plank,
            // each dark late wood fading into lighter early wood.
            const double warp = fbm(x / 520.0, y / 70.0, 3, piece) * 46.0 + fbm(x / 90.0, y / 30.0, 2, piece + 5) * 4.0;
            const double rings = (inPlank + warp + lattice(row, 9, piece) * 60) / (9.0 + 5.0 * lattice(row, 4, piece));
            const double ring = rings - std::floor(rings);
            const double late = std::pow(ring, 4.0);
            const double fibre = valueNoise(x / 160.0, y / 0.8, piece + 2);
            const double broad = fbm(x / 300.0, y / 40.0, 2, piece + 3);
            double t = 0.70 - 0.45 * late + 0.22 * (fibre - 0.5) + 0.35 * (broad - 0.5);
            t = std::clamp(t, 0.0, 1.0);
            double shade = vignette(x, y, 0.5) * (0.97 + 0.04 * (lattice(x, y, 31) - 0.5));
            // Seams: a dark line between the planks and at the end joint, with a soft bevel.
            const int fromJoint = std::abs(x - joint);
            if (inPlank < 2 || fromJoint < 2)
                shade *= 0.42;
            else if (inPlank < 4 || fromJoint < 3)
                shade *= 0.78;
            else if (inPlank > plank - 3)
                shade *= 0.88;
            // Each plank its own tone.
            shade *= 0.90 + 0.16 * lattice(row, x > joint ? 2 : 1, 77);
            put(image, x, y, (dark[0] + (light[0] - dark[0]) * t) * shade, (dark[1] + (light[1] - dark[1]) * t) * shade,
                (dark[2] + (light[2] - dark[2]) * t) * shade);
        }
    }
    return image;
}

RgbImage slate()
{
    RgbImage image(BACKGROUND_W, BACKGROUND_H);
    const double base[3] = {0.230, 0.248, 0.268};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const double cloud = fbm(x / 420.0, y / 340.0, 3, 41);
            const double mottle = fbm((x * 0.8 + y * 0.6) / 45.0, (y * 0.8 - x * 0.6) / 38.0, 3, 42);
            // Faint cleavage layers, bent by the cloud so they never run straight.
            const double layer = valueNoise(x / 700.0, y / 9.0 + cloud * 6.0, 43);
            const double ridge = 1.0 - std::abs(2.0 * layer - 1.0);
            const double speck = lattice(x, y, 47) - 0.5;
            const double glint = lattice(x, y, 53) > 0.9985 ? 0.25 : 0.0;
            const double shade = (0.80 + 0.30 * cloud + 0.07 * mottle + 0.05 * ridge * ridge + 0.07 * speck + glint) *
                                 vignette(x, y, 0.5);
            const double cool = 0.025 * (mottle - 0.5);
            put(image, x, y, (base[0] - cool) * shade, base[1] * shade, (base[2] + cool) * shade);
        }
    return image;
}

} // namespace

std::vector<Background> drawBackgrounds()
{
    std::vector<Background> list;
    list.push_back({"Felt", "felt", felt()});
    list.push_back({"Wood", "wood", wood()});
    list.push_back({"Slate", "slate", slate()});
    return list;
}

bool writeJpeg(const RgbImage& image, const std::string& path, int quality)
{
    return stbi_write_jpg(path.c_str(), image.width, image.height, 3, image.pixels.data(), quality) != 0;
}

} // namespace Cardart

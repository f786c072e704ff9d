// worldart: draws the 3D world's surface pictures with Cairo and writes them with their
// texture list.
//
//   worldart <output folder>
//
// The output folder receives, under "World/Textures/", six pictures of 256 x 256: "bricks.png",
// "planks.png", "stone.png", "metal.png", a normal map "normals.png" (of the bricks' relief:
// red, green and blue carry x, y and z of the normal, 0.5 for 0) and a height map "height.png"
// (the same relief, white high), and "world.tex", the texture list that names them "bricks",
// "planks", "stone", "metal", "normals" and "height" (the names the meshes of tools/meshgen
// use). The build packs the folder into the archive under "data\", so the list is
// "data\World\Textures\world.tex". Every run writes the same bytes.
//
// The terrain's layers and the sky come beside them: "grass.png", "rock.png", "sand.png" and
// "snow.png" (256 x 256, tiling without seams: every pattern repeats with the picture),
// "ice.png" (cracked sheet ice, tiling likewise: the ice patch's surface), "water_normals.png"
// (a tiling normal map of small waves, encoded like "normals.png"), and
// two cube maps as cube DDS files (faces +X, -X, +Y, -Y, +Z, -Z of 128 x 128, 32-bit ARGB,
// the face layout Direct3D and GL share): "sky.dds", a clear sky, deep blue overhead and
// pale at the horizon, and "clouds.dds", soft clouds whose cover (0 none .. 1 thick) is in
// every channel. "world.tex" does not name these: the world's own texture list does
// (data/World/Demo/textures.tex), as "grass", "rock", "sand", "snow", "ice", "water_normals",
// "sky" and "clouds".
//
// [SECTION] Surface pictures
// [SECTION] Terrain layers and water
// [SECTION] Sky cube maps
// [SECTION] Writing

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// [SECTION] Surface pictures

constexpr int kSize = 256;

// A small fixed generator, so every run draws the same pictures.
class Dice {
public:
    explicit Dice(std::uint32_t seed) : m_state(seed) {}
    // A number from 0 to 1.
    double next()
    {
        m_state = m_state * 1664525u + 1013904223u;
        return double(m_state >> 8) / double(1u << 24);
    }
    double between(double lo, double hi) { return lo + (hi - lo) * next(); }

private:
    std::uint32_t m_state;
};

// The height of the bricks' relief at a pixel: 1 on a brick, 0 in the joints, with a soft
// slope of 3 pixels at the brick's edges. Bricks are 64 x 32 with every second row shifted.
double brickHeight(int x, int y)
{
    const int row = y / 32;
    const int bx = (x + (row % 2) * 32) % 64, by = y % 32;
    const double edge = std::min({double(bx - 2), double(61 - bx), double(by - 2), double(29 - by)});
    return std::clamp(edge / 3.0, 0.0, 1.0);
}

void setColour(cairo_t* cr, double r, double g, double b)
{
    cairo_set_source_rgb(cr, std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0));
}

void drawBricks(cairo_t* cr)
{
    Dice dice(11);
    setColour(cr, 0.62, 0.6, 0.56);
    cairo_paint(cr);
    for (int row = 0; row < kSize / 32; ++row)
        for (int column = -1; column < kSize / 64 + 1; ++column) {
            const double x = column * 64 - (row % 2) * 32.0, y = row * 32;
            const double shade = dice.between(-0.08, 0.08);
            setColour(cr, 0.62 + shade, 0.28 + shade * 0.6, 0.2 + shade * 0.4);
            cairo_rectangle(cr, x + 2, y + 2, 60, 28);
            cairo_fill(cr);
            for (int speck = 0; speck < 10; ++speck) {
                setColour(cr, 0.5 + shade, 0.22, 0.16);
                cairo_arc(cr, x + dice.between(5, 59), y + dice.between(5, 27), dice.between(0.6, 1.6), 0, 2 * M_PI);
                cairo_fill(cr);
            }
        }
}

void drawPlanks(cairo_t* cr)
{
    Dice dice(23);
    for (int plank = 0; plank < 4; ++plank) {
        const double y = plank * 64.0, shade = dice.between(-0.06, 0.06);
        setColour(cr, 0.66 + shade, 0.48 + shade, 0.3 + shade);
        cairo_rectangle(cr, 0, y, kSize, 64);
        cairo_fill(cr);
        cairo_set_line_width(cr, 1.0);
        for (int line = 0; line < 9; ++line) {
            const double base = y + 6 + line * 6.5, wave = dice.between(1, 3), phase = dice.between(0, 6);
            setColour(cr, 0.52 + shade, 0.36 + shade, 0.22 + shade);
            cairo_move_to(cr, 0, base);
            for (int x = 8; x <= kSize; x += 8)
                cairo_line_to(cr, x, base + wave * std::sin(x / 40.0 + phase));
            cairo_stroke(cr);
        }
        setColour(cr, 0.3, 0.2, 0.12);
        cairo_rectangle(cr, 0, y, kSize, 2);
        cairo_fill(cr);
        cairo_arc(cr, 12, y + 32, 3, 0, 2 * M_PI);
        cairo_arc(cr, kSize - 12, y + 32, 3, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

void drawStone(cairo_t* cr)
{
    Dice dice(37);
    setColour(cr, 0.35, 0.35, 0.34);
    cairo_paint(cr);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const double x = column * 64 + dice.between(2, 6), y = row * 64 + dice.between(2, 6);
            const double w = 64 - dice.between(6, 12), h = 64 - dice.between(6, 12), r = 8;
            const double shade = dice.between(-0.1, 0.1);
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
            cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
            cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
            cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
            cairo_close_path(cr);
            cairo_pattern_t* gradient = cairo_pattern_create_linear(x, y, x + w, y + h);
            cairo_pattern_add_color_stop_rgb(gradient, 0, 0.68 + shade, 0.67 + shade, 0.64 + shade);
            cairo_pattern_add_color_stop_rgb(gradient, 1, 0.52 + shade, 0.51 + shade, 0.5 + shade);
            cairo_set_source(cr, gradient);
            cairo_fill(cr);
            cairo_pattern_destroy(gradient);
        }
}

void drawMetal(cairo_t* cr)
{
    Dice dice(41);
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, kSize, kSize);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.72, 0.74, 0.77);
    cairo_pattern_add_color_stop_rgb(gradient, 0.5, 0.58, 0.6, 0.63);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.7, 0.72, 0.75);
    cairo_set_source(cr, gradient);
    cairo_paint(cr);
    cairo_pattern_destroy(gradient);
    cairo_set_line_width(cr, 1.0);
    for (int line = 0; line < 120; ++line) {
        const double y = dice.between(0, kSize), shade = dice.between(-0.05, 0.05);
        cairo_set_source_rgba(cr, 0.65 + shade, 0.67 + shade, 0.7 + shade, 0.5);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, kSize, y);
        cairo_stroke(cr);
    }
    for (double x : {16.0, kSize - 16.0})
        for (double y = 16; y < kSize; y += 56) {
            cairo_pattern_t* rivet = cairo_pattern_create_radial(x - 1.5, y - 1.5, 0.5, x, y, 5);
            cairo_pattern_add_color_stop_rgb(rivet, 0, 0.9, 0.9, 0.92);
            cairo_pattern_add_color_stop_rgb(rivet, 1, 0.4, 0.41, 0.43);
            cairo_set_source(cr, rivet);
            cairo_arc(cr, x, y, 5, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_pattern_destroy(rivet);
        }
}

// Writes the relief's pixels: the height map (grey) or the normal map.
void drawRelief(cairo_surface_t* surface, bool normals)
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const double strength = 3.0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            auto* pixel = reinterpret_cast<std::uint32_t*>(data + y * stride) + x;
            if (!normals) {
                const auto v = std::uint32_t(std::lround(brickHeight(x, y) * 255.0));
                *pixel = 0xFF000000u | (v << 16) | (v << 8) | v;
                continue;
            }
            const int l = (x + kSize - 1) % kSize, r = (x + 1) % kSize, u = (y + kSize - 1) % kSize, d = (y + 1) % kSize;
            const double dx = (brickHeight(r, y) - brickHeight(l, y)) * strength;
            const double dy = (brickHeight(x, d) - brickHeight(x, u)) * strength;
            const double length = std::sqrt(dx * dx + dy * dy + 1.0);
            auto channel = [](double value) { return std::uint32_t(std::lround((value * 0.5 + 0.5) * 255.0)); };
            *pixel = 0xFF000000u | (channel(-dx / length) << 16) | (channel(-dy / length) << 8) | channel(1.0 / length);
        }
    cairo_surface_mark_dirty(surface);
}

// [SECTION] Terrain layers and water

// A colour of three channels, 0 .. 1.
struct Rgb {
    double r, g, b;
};

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb scaled(const Rgb& c, double f)
{
    return {c.r * f, c.g * f, c.b * f};
}

double smoothStep(double edge0, double edge1, double x)
{
    const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3.0 - 2.0 * t);
}

// A fixed number from 0 to 1 for a lattice point.
double lattice(int x, int y, int z, std::uint32_t seed)
{
    std::uint32_t h = seed * 0x9E3779B9u;
    h ^= std::uint32_t(x) * 0x85EBCA6Bu;
    h = (h ^ (h >> 15)) * 0x2C1B3C6Du;
    h ^= std::uint32_t(y) * 0xC2B2AE35u;
    h = (h ^ (h >> 13)) * 0x297A2D39u;
    h ^= std::uint32_t(z) * 0x27D4EB2Fu;
    h = (h ^ (h >> 16)) * 0x85EBCA6Bu;
    h ^= h >> 13;
    return double(h >> 8) / double(1u << 24);
}

double fade(double t)
{
    return t * t * (3.0 - 2.0 * t);
}

// Value noise over the picture (u, v from 0 to 1) with `cellsX` x `cellsY` lattice cells that
// wrap around, so the picture tiles.
double tileNoise(double u, double v, int cellsX, int cellsY, std::uint32_t seed)
{
    const double x = u * cellsX, y = v * cellsY;
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = fade(x - x0), fy = fade(y - y0);
    auto at = [&](int i, int j) {
        return lattice(((i % cellsX) + cellsX) % cellsX, ((j % cellsY) + cellsY) % cellsY, 0, seed);
    };
    const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
    const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
    return top + (bottom - top) * fy;
}

// Octaves of tiling value noise from `cells` across, each twice as fine and half as strong;
// 0 .. 1.
double tileFbm(double u, double v, int cells, int octaves, std::uint32_t seed)
{
    double sum = 0.0, weight = 0.5, total = 0.0;
    for (int octave = 0; octave < octaves; ++octave) {
        sum += tileNoise(u, v, cells, cells, seed + std::uint32_t(octave) * 101u) * weight;
        total += weight;
        cells *= 2;
        weight *= 0.5;
    }
    return sum / total;
}

// Writes every pixel of the surface from the colour at its centre (u, v from 0 to 1).
void fillPixels(cairo_surface_t* surface, Rgb (*shade)(double, double))
{
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto channel = [](double value) { return std::uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const Rgb c = shade((x + 0.5) / kSize, (y + 0.5) / kSize);
            *(reinterpret_cast<std::uint32_t*>(data + y * stride) + x) =
                0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
        }
    cairo_surface_mark_dirty(surface);
}

// Meadow grass seen from above: broad patches of lighter and darker green, a few dry ones, and
// fine speckles of blade tips. Every pattern is round (as many cells along u as along v), so the
// picture has no direction of its own, and the contrast sits in the broad patches and the
// finest speckles: at a slanting view the speckles average out in the smaller mip levels,
// while mid-sized blotches would be drawn out into streaks across the screen.
Rgb grassAt(double u, double v)
{
    const double patches = tileFbm(u, v, 2, 3, 501);
    const double mottle = tileFbm(u, v, 8, 3, 502);
    const double dry = smoothStep(0.6, 0.8, tileFbm(u, v, 4, 2, 505));
    const double tips = tileNoise(u, v, 64, 64, 503) * 0.4 + tileNoise(u, v, 128, 128, 504) * 0.6;
    Rgb colour = mix({0.18, 0.32, 0.09}, {0.31, 0.49, 0.14}, smoothStep(0.25, 0.75, patches));
    colour = mix(colour, {0.42, 0.47, 0.20}, dry * 0.3);
    return scaled(colour, (0.92 + 0.16 * mottle) * (0.8 + 0.4 * tips));
}

// Weathered rock: grey with a brown cast, layered, with dark cracks.
Rgb rockAt(double u, double v)
{
    const double body = tileFbm(u, v, 4, 6, 601);
    const double strata = 0.5 + 0.5 * std::sin(2.0 * M_PI * (v * 6.0 + tileFbm(u, v, 4, 3, 602) * 1.5));
    const double ridge = 1.0 - std::fabs(2.0 * tileFbm(u, v, 8, 4, 603) - 1.0);
    const double crack = smoothStep(0.955, 0.99, ridge) * smoothStep(0.35, 0.6, tileFbm(u, v, 4, 2, 606));
    Rgb colour = mix({0.30, 0.29, 0.27}, {0.58, 0.55, 0.51}, body);
    colour = mix(colour, {0.50, 0.44, 0.36}, tileFbm(u, v, 2, 3, 604) * 0.45);
    colour = scaled(colour, 0.88 + 0.12 * strata + 0.15 * (tileNoise(u, v, 128, 128, 605) - 0.5));
    return scaled(colour, 1.0 - 0.4 * crack);
}

// Dry sand: warm beige with fine grain, broad soft darker patches and faint ripples that come
// and go, so the shore shows no stripes from afar.
Rgb sandAt(double u, double v)
{
    const double dunes = tileFbm(u, v, 2, 3, 701);
    const double ripple = std::sin(2.0 * M_PI * (v * 12.0 + u * 4.0 + tileFbm(u, v, 4, 3, 702) * 2.5));
    const double rippleShare = smoothStep(0.45, 0.75, tileFbm(u, v, 4, 2, 704));
    const double grain = tileNoise(u, v, 128, 128, 703) * 0.5 + tileNoise(u, v, 256, 256, 705) * 0.5;
    Rgb colour = mix({0.75, 0.65, 0.46}, {0.87, 0.78, 0.59}, smoothStep(0.25, 0.75, dunes));
    colour = mix(colour, {0.68, 0.59, 0.42}, smoothStep(0.55, 0.8, tileFbm(u, v, 4, 2, 706)) * 0.3);
    return scaled(colour, 0.96 + 0.02 * ripple * rippleShare + 0.16 * (grain - 0.5));
}

// Old snow: white with soft blue-grey hollows and a few glints.
Rgb snowAt(double u, double v)
{
    const double hollows = tileFbm(u, v, 8, 4, 801);
    const double grain = tileNoise(u, v, 256, 256, 802);
    Rgb colour = mix({0.88, 0.91, 0.96}, {0.97, 0.98, 1.0}, smoothStep(0.2, 0.75, hollows));
    colour = scaled(colour, 0.97 + 0.05 * (grain - 0.5));
    return grain > 0.985 ? Rgb{1.0, 1.0, 1.0} : colour;
}

// Sheet ice, its body: clear blue-grey depths, milky frost in drifts and a few trapped bubbles.
// Darker than snow, so that the sun lighting it leaves its pattern readable; `drawIceCracks`
// adds the cracks.
Rgb iceAt(double u, double v)
{
    const double depth = tileFbm(u, v, 4, 4, 1101);
    const double frost = smoothStep(0.5, 0.8, tileFbm(u, v, 8, 4, 1102));
    const double bubbles = smoothStep(0.93, 0.97, tileNoise(u, v, 48, 48, 1105));
    const double grain = tileNoise(u, v, 128, 128, 1106);
    Rgb colour = mix({0.34, 0.50, 0.60}, {0.50, 0.65, 0.74}, depth);
    colour = mix(colour, {0.74, 0.82, 0.87}, frost * 0.7);
    colour = mix(colour, {0.90, 0.94, 0.97}, bubbles * 0.6);
    return scaled(colour, 0.97 + 0.06 * (grain - 0.5));
}

// The ice's cracks: white lines of short straight pieces that turn a little at every joint and
// now and then fork, each with a faint frosty rim. Every line is drawn once more a picture's
// width or height away on each side, so the cracks run on across the seams.
void drawIceCracks(cairo_t* cr)
{
    Dice dice(1107);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    struct Crack {
        std::vector<double> points; // x0, y0, x1, y1, ...
        double width;
    };
    std::vector<Crack> cracks;
    for (int line = 0; line < 6; ++line) {
        Crack crack{{dice.between(0, kSize), dice.between(0, kSize)}, dice.between(1.3, 1.9)};
        double angle = dice.between(0, 2 * M_PI);
        const int pieces = 5 + int(dice.next() * 4);
        for (int piece = 0; piece < pieces; ++piece) {
            angle += dice.between(-0.6, 0.6);
            const double length = dice.between(14, 34);
            const double x = crack.points[crack.points.size() - 2] + std::cos(angle) * length;
            const double y = crack.points.back() + std::sin(angle) * length;
            crack.points.push_back(x);
            crack.points.push_back(y);
            if (dice.next() < 0.35) { // a fork of two or three pieces
                const double turn = dice.next() < 0.5 ? -1.0 : 1.0;
                Crack fork{{x, y}, crack.width * 0.6};
                double forkAngle = angle + turn * dice.between(0.5, 1.1);
                const int forkPieces = 2 + int(dice.next() * 2);
                for (int f = 0; f < forkPieces; ++f) {
                    forkAngle += dice.between(-0.5, 0.5);
                    const double forkLength = dice.between(8, 20);
                    fork.points.push_back(fork.points[fork.points.size() - 2] + std::cos(forkAngle) * forkLength);
                    fork.points.push_back(fork.points[fork.points.size() - 2] + std::sin(forkAngle) * forkLength);
                }
                cracks.push_back(fork);
            }
        }
        cracks.push_back(crack);
    }
    for (int layer = 0; layer < 2; ++layer)
        for (const Crack& crack : cracks)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    cairo_move_to(cr, crack.points[0] + dx * kSize, crack.points[1] + dy * kSize);
                    for (std::size_t i = 2; i + 1 < crack.points.size(); i += 2)
                        cairo_line_to(cr, crack.points[i] + dx * kSize, crack.points[i + 1] + dy * kSize);
                    if (layer == 0) {
                        cairo_set_source_rgba(cr, 0.85, 0.91, 0.95, 0.22);
                        cairo_set_line_width(cr, crack.width * 4.0);
                    } else {
                        cairo_set_source_rgba(cr, 0.95, 0.97, 1.0, 0.95);
                        cairo_set_line_width(cr, crack.width);
                    }
                    cairo_stroke(cr);
                }
}

// The height of small waves at (u, v): crossing swells of whole periods across the picture
// and a little tiling noise, so the map tiles.
double waveHeight(double u, double v)
{
    const double t = 2.0 * M_PI;
    return 0.2 * std::sin(t * (3 * u + 2 * v) + 0.4) + 0.15 * std::sin(t * (-2 * u + 5 * v) + 1.3) +
           0.08 * std::sin(t * (7 * u - 3 * v) + 2.1) + 0.05 * std::sin(t * (5 * u + 9 * v) + 0.7) +
           0.6 * tileFbm(u, v, 8, 4, 901);
}

Rgb waterNormalAt(double u, double v)
{
    const double step = 1.0 / kSize, strength = 5.0;
    const double dx = (waveHeight(u + step, v) - waveHeight(u - step, v)) * strength;
    const double dy = (waveHeight(u, v + step) - waveHeight(u, v - step)) * strength;
    const double length = std::sqrt(dx * dx + dy * dy + 1.0);
    return {-dx / length * 0.5 + 0.5, -dy / length * 0.5 + 0.5, 1.0 / length * 0.5 + 0.5};
}

// [SECTION] Sky cube maps

constexpr int kCubeSize = 128;

struct Direction {
    double x, y, z;
};

// The direction through the centre of texel (i, j) of cube face `face` (+X, -X, +Y, -Y, +Z, -Z;
// row 0 at the top of the face), of length 1.
Direction faceDirection(int face, int i, int j)
{
    const double sc = 2.0 * (i + 0.5) / kCubeSize - 1.0, tc = 2.0 * (j + 0.5) / kCubeSize - 1.0;
    Direction d{0, 0, 0};
    switch (face) {
    case 0: d = {1.0, -tc, -sc}; break;
    case 1: d = {-1.0, -tc, sc}; break;
    case 2: d = {sc, 1.0, tc}; break;
    case 3: d = {sc, -1.0, -tc}; break;
    case 4: d = {sc, -tc, 1.0}; break;
    default: d = {-sc, -tc, -1.0}; break;
    }
    const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / length, d.y / length, d.z / length};
}

// A clear sky: deep blue overhead, pale at the horizon, a hazy grey-blue below it.
Rgb skyAt(const Direction& d)
{
    const Rgb zenith{0.16, 0.36, 0.78}, horizon{0.70, 0.82, 0.93}, below{0.52, 0.60, 0.68};
    if (d.y >= 0.0)
        return mix(horizon, zenith, std::pow(d.y, 0.55));
    return mix(horizon, below, std::min(-d.y * 3.0, 1.0));
}

// Value noise in space, for patterns on the cube that meet without seams.
double spaceNoise(double x, double y, double z, std::uint32_t seed)
{
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
    const double fx = fade(x - x0), fy = fade(y - y0), fz = fade(z - z0);
    double layers[2];
    for (int k = 0; k < 2; ++k) {
        auto at = [&](int i, int j) { return lattice(x0 + i, y0 + j, z0 + k, seed); };
        const double top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
        const double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
        layers[k] = top + (bottom - top) * fy;
    }
    return layers[0] + (layers[1] - layers[0]) * fz;
}

// Soft heaped clouds: 0 open sky .. 1 thick cloud.
double cloudCoverAt(const Direction& d)
{
    double sum = 0.0, weight = 0.5, total = 0.0, scale = 2.5;
    for (int octave = 0; octave < 6; ++octave) {
        sum += spaceNoise(d.x * scale, d.y * scale * 1.6, d.z * scale, 1001u + std::uint32_t(octave)) * weight;
        total += weight;
        scale *= 2.0;
        weight *= 0.5;
    }
    return smoothStep(0.47, 0.72, sum / total);
}

// Writes a cube DDS file: uncompressed 32-bit ARGB, one mip level, the six faces in order.
bool writeCubeDds(const std::filesystem::path& file, std::uint32_t (*texel)(const Direction&))
{
    std::vector<std::uint32_t> words(32, 0);
    words[0] = 0x20534444u; // "DDS "
    words[1] = 124;
    words[2] = 0x1 | 0x2 | 0x4 | 0x8 | 0x1000; // caps, height, width, pitch, pixel format
    words[3] = kCubeSize;
    words[4] = kCubeSize;
    words[5] = kCubeSize * 4;
    words[7] = 1;
    words[19] = 32;                 // pixel format size
    words[20] = 0x40 | 0x1;         // RGB with alpha
    words[22] = 32;
    words[23] = 0x00FF0000u;
    words[24] = 0x0000FF00u;
    words[25] = 0x000000FFu;
    words[26] = 0xFF000000u;
    words[27] = 0x1000 | 0x8;       // texture, complex
    words[28] = 0x200 | 0xFC00;     // cube map with all six faces
    for (int face = 0; face < 6; ++face)
        for (int j = 0; j < kCubeSize; ++j)
            for (int i = 0; i < kCubeSize; ++i)
                words.push_back(texel(faceDirection(face, i, j)));
    std::vector<unsigned char> bytes;
    for (std::uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<unsigned char>(word >> shift));
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    bool ok = out && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    if (!out || std::fclose(out) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "worldart: cannot write %s\n", file.string().c_str());
    return ok;
}

std::uint32_t argb(double a, const Rgb& c)
{
    auto channel = [](double value) { return std::uint32_t(std::lround(std::clamp(value, 0.0, 1.0) * 255.0)); };
    return (channel(a) << 24) | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

} // namespace

// [SECTION] Writing

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: worldart <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "World" / "Textures";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "worldart: cannot create %s\n", folder.string().c_str());
        return 1;
    }
    struct Picture {
        const char* name;
        void (*draw)(cairo_t*);       // drawn with Cairo (over the shaded pixels, when both are set)
        int relief;                   // without either: 1 height map, 2 normal map
        Rgb (*shade)(double, double); // a picture made pixel by pixel, when set
    };
    const Picture pictures[] = {
        {"bricks", drawBricks, 0, nullptr},        {"planks", drawPlanks, 0, nullptr},
        {"stone", drawStone, 0, nullptr},          {"metal", drawMetal, 0, nullptr},
        {"normals", nullptr, 2, nullptr},          {"height", nullptr, 1, nullptr},
        {"grass", nullptr, 0, grassAt},            {"rock", nullptr, 0, rockAt},
        {"sand", nullptr, 0, sandAt},              {"snow", nullptr, 0, snowAt},
        {"ice", drawIceCracks, 0, iceAt},          {"water_normals", nullptr, 0, waterNormalAt},
    };
    std::string list = "<!-- The 3D world's surface pictures. Made by tools/worldart; edit the tool, not this file. "
                       "-->\n<TEXTURES>\n";
    bool ok = true;
    for (const Picture& picture : pictures) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        if (picture.shade)
            fillPixels(surface, picture.shade);
        if (picture.draw) {
            cairo_t* cr = cairo_create(surface);
            picture.draw(cr);
            cairo_destroy(cr);
        }
        if (!picture.shade && !picture.draw)
            drawRelief(surface, picture.relief == 2);
        const std::string file = std::string(picture.name) + ".png";
        if (cairo_surface_write_to_png(surface, (folder / file).string().c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "worldart: cannot write %s\n", (folder / file).string().c_str());
            ok = false;
        }
        cairo_surface_destroy(surface);
        if (!picture.shade) // the meshes' pictures; the world's own list names the others
            list += "  <TEXTUR2D NAME=\"" + std::string(picture.name) + "\">\n    <FILE FILENAME=\"data\\World\\Textures\\" +
                    file + "\"/>\n  </TEXTUR2D>\n";
    }
    ok = writeCubeDds(folder / "sky.dds", [](const Direction& d) { return argb(1.0, skyAt(d)); }) && ok;
    ok = writeCubeDds(folder / "clouds.dds", [](const Direction& d) {
             const double cover = cloudCoverAt(d);
             return argb(cover, {cover, cover, cover});
         }) && ok;
    list += "</TEXTURES>\n";
    std::FILE* out = std::fopen((folder / "world.tex").string().c_str(), "wb");
    ok = out && std::fwrite(list.data(), 1, list.size(), out) == list.size() && ok;
    if (!out || std::fclose(out) != 0)
        ok = false;
    return ok ? 0 : 1;
}

// particleart: draws the pictures of the particle effects and writes the animation file that
// cuts them into animations.
//
//   particleart <output folder>
//
// Three pictures go to "Partikel/" below the output folder, one per shape, each a grid of
// 64 x 64 frames with one colour per row and six frames per row:
//   funken.png  sparks: a white-hot point with a four-ray flare and shorter diagonal rays that
//               twinkle against it
//   sterne.png  stars: a five-pointed star with a white heart and a soft halo, breathing
//   schein.png  glows: a soft round glow with a white centre, breathing
// The rows are the colours GOLD, WEISS, BRONZE, SILBER, ROT, BLAU, GRUEN and VIOLETT, and the
// animation of a shape in a colour is named "FUNKE_GOLD", "STERN_BLAU", "SCHEIN_WEISS" and so
// on. "Partikel/Partikel.ani" declares the pictures as textures and cuts the animations; the
// build packs the folder into the game's archive under "data\", where the particle files load
// "data\Partikel\Partikel.ani".
//
// Every pixel is worked out from smooth functions of its distance and angle from the frame's
// middle (sampled 4 x 4 times), so the edges are soft, every frame fades to clear well inside
// its cell, and the six frames form a loop: a particle may play its animation more than once.
// The output depends on this code alone: every run writes the same bytes.
//
// [SECTION] Colours and shapes
// [SECTION] Pictures
// [SECTION] The animation file

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FRAME = 64;       // frame edge in pixels
constexpr int FRAMES = 6;       // frames per animation
constexpr int SAMPLES = 4;      // samples per pixel along each axis
constexpr double PI = 3.14159265358979323846;

// [SECTION] Colours and shapes

struct Rgb {
    double r, g, b;
};

Rgb hex(unsigned rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// One row of every picture: the colour's name in the animations' names and the colour of the
// halo and the rays (the hearts are white whatever the colour).
struct Colour {
    const char* name;
    Rgb rgb;
};

const Colour COLOURS[] = {
    {"GOLD", hex(0xFFC437)},   {"WEISS", hex(0xFFF2D8)}, {"BRONZE", hex(0xE0873A)}, {"SILBER", hex(0xC9D8EC)},
    {"ROT", hex(0xFF5A4E)},    {"BLAU", hex(0x5AB0FF)},  {"GRUEN", hex(0x68E07A)},  {"VIOLETT", hex(0xC27CFF)},
};
constexpr int COLOUR_COUNT = int(sizeof(COLOURS) / sizeof(COLOURS[0]));

// What one sample point shows: how much is there (alpha before clamping) and how white-hot it
// is (0 the row's colour, 1 white).
struct Sample {
    double amount;
    double heat;
};

double gauss(double distance, double width)
{
    const double x = distance / width;
    return std::exp(-x * x);
}

double clamp01(double value)
{
    return std::min(1.0, std::max(0.0, value));
}

// A ray from the middle: full at the middle, thinning out to nothing at `length`.
double ray(double along, double across, double length, double width)
{
    if (along <= 0.0 || along >= length)
        return along <= 0.0 ? gauss(across, width) : 0.0;
    const double rest = 1.0 - along / length;
    return gauss(across, width) * rest * rest;
}

// The frame's place in the loop: 1 at the first frame, -1 half way through.
double wave(int frame)
{
    return std::cos(2.0 * PI * frame / FRAMES);
}

// A spark: a small white-hot core in a halo, four long rays along the axes and four shorter
// diagonal ones; the long rays shrink while the diagonal ones grow, and back.
Sample spark(double x, double y, int frame)
{
    const double w = wave(frame);
    const double r = std::hypot(x, y);
    const double axisLength = 24.0 + 6.0 * w;
    const double diagonalLength = 11.0 - 5.0 * w;
    const double u = (x + y) / std::sqrt(2.0);
    const double v = (x - y) / std::sqrt(2.0);
    const double axes = std::max(ray(std::fabs(x), std::fabs(y), axisLength, 1.3),
                                 ray(std::fabs(y), std::fabs(x), axisLength, 1.3));
    const double diagonals = std::max(ray(std::fabs(u), std::fabs(v), diagonalLength, 1.0),
                                      ray(std::fabs(v), std::fabs(u), diagonalLength, 1.0));
    const double core = gauss(r, 3.4);
    const double halo = 0.55 * gauss(r, 8.0) * (0.85 + 0.15 * w);
    return {core + halo + 0.9 * axes + 0.6 * diagonals, clamp01(1.15 * gauss(r, 5.0) + 0.3 * axes * gauss(r, 8.0))};
}

// A five-pointed star, one point up, with straight sides, a white heart and a soft halo; it
// grows and shrinks a little.
Sample star(double x, double y, int frame)
{
    const double w = wave(frame);
    const double scale = 0.92 + 0.08 * w;
    const double outer = 27.0 * scale;
    const double inner = 11.5 * scale;
    const double r = std::hypot(x, y);
    // Folded into the half sector between a point (angle 0) and the next notch.
    const double sector = 2.0 * PI / 5.0;
    const double angle = std::fmod(std::atan2(x, -y) + 2.0 * PI, sector);
    const double folded = std::min(angle, sector - angle);
    const double qx = r * std::cos(folded), qy = r * std::sin(folded);
    // Signed distance to the side from the point (outer, 0) to the notch, outward positive.
    const double ex = inner * std::cos(sector / 2.0) - outer, ey = inner * std::sin(sector / 2.0);
    const double length = std::hypot(ex, ey);
    const double outside = (ey * (qx - outer) - ex * qy) / length;
    const double body = clamp01(0.5 - outside / 1.3);
    const double halo = 0.32 * gauss(r, 15.0) * (0.8 + 0.2 * w);
    return {body + halo * (1.0 - body), clamp01(1.1 * gauss(r, 7.5 * scale))};
}

// A soft round glow with a white centre, breathing.
Sample glow(double x, double y, int frame)
{
    const double w = wave(frame);
    const double width = 12.5 * (0.9 + 0.1 * w);
    const double r = std::hypot(x, y);
    return {0.95 * gauss(r, width) + 0.2 * gauss(r, 2.0 * width), 0.75 * gauss(r, 0.45 * width)};
}

// Fades everything out toward the cell's edge, so no frame is cut off by its cell.
double edgeFade(double r)
{
    const double t = clamp01((31.0 - r) / 7.0);
    return t * t * (3.0 - 2.0 * t);
}

// [SECTION] Pictures

using Shape = Sample (*)(double x, double y, int frame);

// Draws every colour (rows) and frame (columns) of the shape into a new picture.
cairo_surface_t* drawShape(Shape shape)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FRAME * FRAMES, FRAME * COLOUR_COUNT);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int row = 0; row < COLOUR_COUNT; ++row)
        for (int frame = 0; frame < FRAMES; ++frame)
            for (int py = 0; py < FRAME; ++py)
                for (int px = 0; px < FRAME; ++px) {
                    // Premultiplied colour, averaged over the samples.
                    double a = 0.0, r = 0.0, g = 0.0, b = 0.0;
                    for (int sy = 0; sy < SAMPLES; ++sy)
                        for (int sx = 0; sx < SAMPLES; ++sx) {
                            const double x = px + (sx + 0.5) / SAMPLES - FRAME / 2.0;
                            const double y = py + (sy + 0.5) / SAMPLES - FRAME / 2.0;
                            const Sample sample = shape(x, y, frame);
                            const double alpha = clamp01(sample.amount) * edgeFade(std::hypot(x, y));
                            const Rgb& c = COLOURS[row].rgb;
                            const double heat = clamp01(sample.heat);
                            a += alpha;
                            r += alpha * (c.r + (1.0 - c.r) * heat);
                            g += alpha * (c.g + (1.0 - c.g) * heat);
                            b += alpha * (c.b + (1.0 - c.b) * heat);
                        }
                    const double n = SAMPLES * SAMPLES;
                    auto byte = [&](double value) { return std::uint32_t(std::lround(clamp01(value / n) * 255.0)); };
                    const std::uint32_t pixel = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
                    auto* line = reinterpret_cast<std::uint32_t*>(data + (row * FRAME + py) * stride);
                    line[frame * FRAME + px] = pixel;
                }
    cairo_surface_mark_dirty(surface);
    return surface;
}

// One shape: the file of its picture, the texture's name, the animations' name stem and the
// speed its animations play at when nothing sets another.
struct ShapeSheet {
    const char* file;
    const char* texture;
    const char* stem;
    int speed;
    Shape shape;
};

const ShapeSheet SHEETS[] = {
    {"funken.png", "PARTIKEL_FUNKEN", "FUNKE", 14, spark},
    {"sterne.png", "PARTIKEL_STERNE", "STERN", 8, star},
    {"schein.png", "PARTIKEL_SCHEIN", "SCHEIN", 6, glow},
};

// [SECTION] The animation file

std::string animationFile()
{
    std::string text =
        "<!-- The particle effects' animations: sparks, stars and glows in eight colours, six frames each.\n"
        "     Written by tools/particleart with the pictures beside it; edit the tool, not this file. -->\n"
        "<ANIMATIONS>\n"
        "  <TEXTURES>\n";
    for (const ShapeSheet& sheet : SHEETS)
        text += "    <TEXTUR2D NAME=\"" + std::string(sheet.texture) + "\"><FILE FILENAME=\"data\\Partikel\\" +
                sheet.file + "\"/></TEXTUR2D>\n";
    text += "  </TEXTURES>\n";
    const std::string size = std::to_string(FRAME);
    for (const ShapeSheet& sheet : SHEETS)
        for (int row = 0; row < COLOUR_COUNT; ++row) {
            const int top = row * FRAME;
            text += "  <ANIMATION_2D NAME=\"" + std::string(sheet.stem) + "_" + COLOURS[row].name + "\" ANIMSPEED=\"" +
                    std::to_string(sheet.speed) + "\" PLAY=\"1\" DESIRED_SIZE=\"" + size + " " + size +
                    "\">\n    <FRAMES TEXTUR=\"" + sheet.texture + "\"><FRAME_PARAMS ANZ_FRAMES=\"" +
                    std::to_string(FRAMES) + "\" SPALTEN=\"" + std::to_string(FRAMES) + "\" RECT_START=\"0 " +
                    std::to_string(top) + " " + size + " " + std::to_string(top + FRAME) +
                    "\"/></FRAMES>\n  </ANIMATION_2D>\n";
        }
    text += "</ANIMATIONS>\n";
    return text;
}

bool writeText(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return bool(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: particleart <output folder>\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::path(argv[1]) / "Partikel";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "particleart: cannot make %s\n", folder.string().c_str());
        return 1;
    }
    bool ok = true;
    for (const ShapeSheet& sheet : SHEETS) {
        cairo_surface_t* picture = drawShape(sheet.shape);
        const std::string path = (folder / sheet.file).string();
        if (cairo_surface_write_to_png(picture, path.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "particleart: cannot write %s\n", path.c_str());
            ok = false;
        }
        cairo_surface_destroy(picture);
    }
    const std::filesystem::path ani = folder / "Partikel.ani";
    if (!writeText(ani, animationFile())) {
        std::fprintf(stderr, "particleart: cannot write %s\n", ani.string().c_str());
        ok = false;
    }
    return ok ? 0 : 1;
}

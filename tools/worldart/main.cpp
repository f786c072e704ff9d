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

#include <cairo/cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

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

} // namespace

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
        void (*draw)(cairo_t*);
        int relief; // 0 drawn, 1 height map, 2 normal map
    };
    const Picture pictures[] = {
        {"bricks", drawBricks, 0}, {"planks", drawPlanks, 0}, {"stone", drawStone, 0},
        {"metal", drawMetal, 0},   {"normals", nullptr, 2},   {"height", nullptr, 1},
    };
    std::string list = "<!-- The 3D world's surface pictures. Made by tools/worldart; edit the tool, not this file. "
                       "-->\n<TEXTURES>\n";
    bool ok = true;
    for (const Picture& picture : pictures) {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kSize, kSize);
        if (picture.draw) {
            cairo_t* cr = cairo_create(surface);
            picture.draw(cr);
            cairo_destroy(cr);
        } else {
            drawRelief(surface, picture.relief == 2);
        }
        const std::string file = std::string(picture.name) + ".png";
        if (cairo_surface_write_to_png(surface, (folder / file).string().c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "worldart: cannot write %s\n", (folder / file).string().c_str());
            ok = false;
        }
        cairo_surface_destroy(surface);
        list += "  <TEXTUR2D NAME=\"" + std::string(picture.name) + "\">\n    <FILE FILENAME=\"data\\World\\Textures\\" +
                file + "\"/>\n  </TEXTUR2D>\n";
    }
    list += "</TEXTURES>\n";
    std::FILE* out = std::fopen((folder / "world.tex").string().c_str(), "wb");
    ok = out && std::fwrite(list.data(), 1, list.size(), out) == list.size() && ok;
    if (!out || std::fclose(out) != 0)
        ok = false;
    return ok ? 0 : 1;
}

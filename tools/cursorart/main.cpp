// cursorart: draws the game's mouse cursors and writes the animation file that uses them.
//
// Three pictures, each a grid of 48 x 48 frames with one cursor per row and four frames per
// row (the animation plays them forward and back, a gentle pulse):
//   cursors.png  the four pointer styles "MOUSE_CURSOR1".."MOUSE_CURSOR4" (tip at the top left)
//   arrows.png   the nine scroll arrows "PFEIL_LT".."PFEIL_RB", pointing from the centre
//                toward the screen edge or corner they stand for ("PFEIL_CC": a move mark)
//   gods.png     the four god-power cursors "MOUSE_GOD0".."MOUSE_GOD3" (centred)
// and mouse.ani, the animation file that declares the pictures as textures and cuts one
// animation per row. Everything is drawn with Cairo's anti-aliased vector operations; the
// output depends only on this code and the Cairo version.
//
// Usage: cursorart <out folder>

#include <cairo/cairo.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int FRAME = 48;    // frame edge in pixels
constexpr int FRAMES = 4;    // frames per cursor
constexpr double PI = 3.14159265358979323846;

struct Rgb {
    double r, g, b;
};

Rgb hex(unsigned rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

Rgb mix(const Rgb& a, const Rgb& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void setColour(cairo_t* cr, const Rgb& c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// How far through the pulse a frame is: 0 for the first frame, 1 for the last.
double pulse(int frame)
{
    return double(frame) / (FRAMES - 1);
}

// Fills the current path with a vertical gradient from `top` to `bottom` (y0 to y1), keeps
// the path.
void fillGradient(cairo_t* cr, const Rgb& top, const Rgb& bottom, double y0, double y1)
{
    cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, gradient);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gradient);
}

// Draws a soft glow around the current point: a radial gradient of the colour.
void glow(cairo_t* cr, double x, double y, double radius, const Rgb& colour, double alpha)
{
    cairo_pattern_t* gradient = cairo_pattern_create_radial(x, y, 0, x, y, radius);
    cairo_pattern_add_color_stop_rgba(gradient, 0, colour.r, colour.g, colour.b, alpha);
    cairo_pattern_add_color_stop_rgba(gradient, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, gradient);
    cairo_arc(cr, x, y, radius, 0, 2 * PI);
    cairo_fill(cr);
    cairo_pattern_destroy(gradient);
}

// [SECTION] Pointers

struct PointerStyle {
    Rgb top, bottom, outline, glow;
};

// The classic pointer outline, tip at (2, 2), in a 48-pixel frame.
void pointerPath(cairo_t* cr)
{
    const double points[][2] = {{2, 2}, {2, 38}, {11.5, 29.5}, {18, 44}, {24.5, 41}, {18, 27}, {31, 27}};
    cairo_move_to(cr, points[0][0], points[0][1]);
    for (const auto& point : points)
        cairo_line_to(cr, point[0], point[1]);
    cairo_close_path(cr);
}

void drawPointer(cairo_t* cr, const PointerStyle& style, int frame)
{
    const double t = pulse(frame);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Glow behind the arrow, stronger toward the end of the pulse.
    cairo_save(cr);
    pointerPath(cr);
    setColour(cr, style.glow, 0.10 + 0.25 * t);
    cairo_set_line_width(cr, 5.0);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Shadow.
    cairo_save(cr);
    cairo_translate(cr, 1.5, 1.5);
    pointerPath(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.30);
    cairo_fill(cr);
    cairo_restore(cr);
    // Body and outline.
    pointerPath(cr);
    fillGradient(cr, mix(style.top, hex(0xFFFFFF), 0.25 * t), style.bottom, 2, 44);
    setColour(cr, style.outline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    // A highlight along the left edge.
    cairo_move_to(cr, 4.5, 8);
    cairo_line_to(cr, 4.5, 30);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35 + 0.3 * t);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// [SECTION] Scroll arrows

// A bold arrow from the frame's centre toward (dx, dy); (0, 0) draws the move mark.
void drawScrollArrow(cairo_t* cr, int dx, int dy, int frame)
{
    const double t = pulse(frame);
    const Rgb fill = mix(hex(0xF4F4F4), hex(0xFFE9A8), t);
    const Rgb outline = hex(0x202020);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_translate(cr, FRAME / 2.0, FRAME / 2.0);
    if (dx == 0 && dy == 0) {
        // The move mark: a ring with four small heads.
        for (int i = 0; i < 4; ++i) {
            cairo_save(cr);
            cairo_rotate(cr, i * PI / 2);
            cairo_move_to(cr, 0, -20 - t);
            cairo_line_to(cr, 7, -12 - t);
            cairo_line_to(cr, -7, -12 - t);
            cairo_close_path(cr);
            setColour(cr, fill);
            cairo_fill_preserve(cr);
            setColour(cr, outline);
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        cairo_arc(cr, 0, 0, 5, 0, 2 * PI);
        setColour(cr, fill);
        cairo_fill_preserve(cr);
        setColour(cr, outline);
        cairo_stroke(cr);
        return;
    }
    cairo_rotate(cr, std::atan2(double(dy), double(dx)));
    const double shift = 2.0 * t; // the arrow nudges outward during the pulse
    // Along +x: shaft from -14 to 3, head from 3 to the reach (diagonals a little shorter).
    const double reach = (dx != 0 && dy != 0) ? 18.0 : 19.5;
    const double points[][2] = {{-14 + shift, -4}, {3 + shift, -4}, {3 + shift, -11}, {reach + shift, 0},
                                {3 + shift, 11},   {3 + shift, 4},  {-14 + shift, 4}};
    for (int pass = 0; pass < 2; ++pass) {
        cairo_save(cr);
        if (pass == 0)
            cairo_translate(cr, 1.5, 1.5);
        cairo_move_to(cr, points[0][0], points[0][1]);
        for (const auto& point : points)
            cairo_line_to(cr, point[0], point[1]);
        cairo_close_path(cr);
        if (pass == 0) {
            cairo_set_source_rgba(cr, 0, 0, 0, 0.30);
            cairo_fill(cr);
        } else {
            setColour(cr, fill);
            cairo_fill_preserve(cr);
            setColour(cr, outline);
            cairo_set_line_width(cr, 1.6);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
    }
}

// [SECTION] God-power cursors

void starPath(cairo_t* cr, double outer, double inner, int points)
{
    for (int i = 0; i < 2 * points; ++i) {
        const double radius = (i % 2 == 0) ? outer : inner;
        const double angle = -PI / 2 + i * PI / points;
        const double x = radius * std::cos(angle);
        const double y = radius * std::sin(angle);
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Power 0: a golden star with a pulsing halo.
void drawGodStar(cairo_t* cr, double t)
{
    glow(cr, 0, 0, 16 + 6 * t, hex(0xFFD75A), 0.55);
    starPath(cr, 17, 7.5, 5);
    fillGradient(cr, hex(0xFFF3B0), hex(0xE0A100), -17, 17);
    setColour(cr, hex(0x7A4F00));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Power 1: a lightning bolt in a blue glow.
void drawGodLightning(cairo_t* cr, double t)
{
    glow(cr, 0, 0, 15 + 7 * t, hex(0x7FC8FF), 0.6);
    const double points[][2] = {{4, -20}, {-9, 2}, {-1, 2}, {-5, 20}, {10, -4}, {2, -4}, {8, -20}};
    cairo_move_to(cr, points[0][0], points[0][1]);
    for (const auto& point : points)
        cairo_line_to(cr, point[0], point[1]);
    cairo_close_path(cr);
    fillGradient(cr, hex(0xFFFFFF), hex(0xFFE066), -20, 20);
    setColour(cr, hex(0x1E4E8C));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// Power 2: three violet arcs turning around a bright core.
void drawGodSwirl(cairo_t* cr, double t)
{
    glow(cr, 0, 0, 14 + 6 * t, hex(0xC59BFF), 0.55);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        const double start = i * 2 * PI / 3 + t * PI / 3;
        cairo_new_path(cr);
        cairo_arc(cr, 0, 0, 15, start, start + 1.4);
        setColour(cr, hex(0x3B1670));
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        setColour(cr, mix(hex(0xB58CFF), hex(0xFFFFFF), 0.3 * t));
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
    cairo_arc(cr, 0, 0, 5 + t, 0, 2 * PI);
    setColour(cr, hex(0xFFFFFF));
    cairo_fill(cr);
}

// Power 3: an orange sun whose rays grow with the pulse.
void drawGodSun(cairo_t* cr, double t)
{
    glow(cr, 0, 0, 17 + 5 * t, hex(0xFFB347), 0.5);
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * PI / 4);
        cairo_move_to(cr, -3, -11);
        cairo_line_to(cr, 0, -18 - 3 * t);
        cairo_line_to(cr, 3, -11);
        cairo_close_path(cr);
        setColour(cr, hex(0xFF8C1A));
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x8A3B00));
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, 0, 0, 10, 0, 2 * PI);
    fillGradient(cr, hex(0xFFF0A0), hex(0xFF9A2E), -10, 10);
    setColour(cr, hex(0x8A3B00));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

// [SECTION] Pictures and the animation file

// Draws `rows` cursors of FRAMES frames each with `draw(cr, row, frame)`, each frame in its
// own 48 x 48 cell with the origin at the cell's top left, and writes the PNG.
template <class Draw>
bool writeStrip(const std::string& path, int rows, Draw draw)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, FRAME * FRAMES, FRAME * rows);
    cairo_t* cr = cairo_create(surface);
    for (int row = 0; row < rows; ++row)
        for (int frame = 0; frame < FRAMES; ++frame) {
            cairo_save(cr);
            cairo_rectangle(cr, frame * FRAME, row * FRAME, FRAME, FRAME);
            cairo_clip(cr);
            cairo_translate(cr, frame * FRAME, row * FRAME);
            draw(cr, row, frame);
            cairo_restore(cr);
        }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok)
        std::fprintf(stderr, "cursorart: cannot write %s\n", path.c_str());
    return ok;
}

struct Animation {
    std::string name;
    std::string texture;
    int row;
    double speed;
};

std::string animationElement(const Animation& animation)
{
    const int top = animation.row * FRAME;
    return "  <ANIMATION_2D NAME=\"" + animation.name + "\" ANIMSPEED=\"" + std::to_string(int(animation.speed)) +
           "\" PLAY_TYPE=\"FORWARD_BACKWARD\" PLAY=\"1\" DESIRED_SIZE=\"" + std::to_string(FRAME) + " " +
           std::to_string(FRAME) + "\">\n    <FRAMES TEXTUR=\"" + animation.texture + "\"><FRAME_PARAMS ANZ_FRAMES=\"" +
           std::to_string(FRAMES) + "\" SPALTEN=\"" + std::to_string(FRAMES) + "\" RECT_START=\"0 " +
           std::to_string(top) + " " + std::to_string(FRAME) + " " + std::to_string(top + FRAME) +
           "\"/></FRAMES>\n  </ANIMATION_2D>\n";
}

bool writeAnimationFile(const std::string& path)
{
    std::vector<Animation> animations;
    for (int i = 0; i < 4; ++i)
        animations.push_back({"MOUSE_CURSOR" + std::to_string(i + 1), "MOUSE_CURSOR_STRIP", i, 6});
    const char* arrows[] = {"LT", "CT", "RT", "LC", "CC", "RC", "LB", "CB", "RB"};
    for (int i = 0; i < 9; ++i)
        animations.push_back({std::string("PFEIL_") + arrows[i], "MOUSE_ARROW_STRIP", i, 8});
    for (int i = 0; i < 4; ++i)
        animations.push_back({"MOUSE_GOD" + std::to_string(i), "MOUSE_GOD_STRIP", i, 8});

    std::string text =
        "<!-- The mouse cursors: four pointer styles, nine scroll arrows and four god-power cursors.\n"
        "     Written by tools/cursorart with the pictures beside it; make them again with\n"
        "     \"cursorart data/menu\" rather than editing by hand. -->\n"
        "<ANIMATIONS>\n"
        "  <TEXTURES>\n"
        "    <TEXTUR2D NAME=\"MOUSE_CURSOR_STRIP\" CAN_SUPEND=\"0\"><FILE FILENAME=\"data\\menu\\cursors.png\"/></TEXTUR2D>\n"
        "    <TEXTUR2D NAME=\"MOUSE_ARROW_STRIP\" CAN_SUPEND=\"0\"><FILE FILENAME=\"data\\menu\\arrows.png\"/></TEXTUR2D>\n"
        "    <TEXTUR2D NAME=\"MOUSE_GOD_STRIP\" CAN_SUPEND=\"0\"><FILE FILENAME=\"data\\menu\\gods.png\"/></TEXTUR2D>\n"
        "  </TEXTURES>\n";
    for (const Animation& animation : animations)
        text += animationElement(animation);
    text += "</ANIMATIONS>\n";
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "cursorart: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: cursorart <out folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    const PointerStyle pointers[] = {
        {hex(0xFFFFFF), hex(0xD8D8D8), hex(0x111111), hex(0xFFFFFF)}, // classic white
        {hex(0xFFE08A), hex(0xC99A2E), hex(0x4A3000), hex(0xFFD75A)}, // gold
        {hex(0x8CC4F2), hex(0x2D6DB5), hex(0x0E2A4F), hex(0x7FC8FF)}, // blue
        {hex(0x9BE3A4), hex(0x3C9A4A), hex(0x103D18), hex(0x9BE3A4)}, // green
    };
    const int directions[][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};

    bool ok = writeStrip((folder / "cursors.png").string(), 4,
                         [&](cairo_t* cr, int row, int frame) { drawPointer(cr, pointers[row], frame); });
    ok = writeStrip((folder / "arrows.png").string(), 9,
                    [&](cairo_t* cr, int row, int frame) {
                        drawScrollArrow(cr, directions[row][0], directions[row][1], frame);
                    }) && ok;
    ok = writeStrip((folder / "gods.png").string(), 4,
                    [&](cairo_t* cr, int row, int frame) {
                        cairo_translate(cr, FRAME / 2.0, FRAME / 2.0);
                        const double t = pulse(frame);
                        switch (row) {
                        case 0: drawGodStar(cr, t); break;
                        case 1: drawGodLightning(cr, t); break;
                        case 2: drawGodSwirl(cr, t); break;
                        default: drawGodSun(cr, t); break;
                        }
                    }) && ok;
    ok = writeAnimationFile((folder / "mouse.ani").string()) && ok;
    return ok ? 0 : 1;
}

// The publisher card, the framed-box piece sets and the dot (GuiPictures.h).

#include "GuiPictures.h"

#include "Suits.h"
#include "Theme.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace Cardart;

namespace Guiart {

namespace {

// [SECTION] The publisher card

// A playing card standing on its point of balance: a paper card in a gold rim with a large
// spade, tilted a little, over a soft shadow.
void drawEmblemCard(cairo_t* cr, double cx, double cy, double w, double h, double angle, int suit)
{
    const Theme& theme = classicTheme();
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle * M_PI / 180.0);
    for (int i = 6; i >= 1; --i) {
        const double grow = i * 2.5;
        roundedRect(cr, -w / 2 - grow + 4, -h / 2 - grow + 8, w + 2 * grow, h + 2 * grow, 18 + grow);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.03);
        cairo_fill(cr);
    }
    roundedRect(cr, -w / 2, -h / 2, w, h, 18);
    setGradient(cr, -h / 2, h, PAPER_TOP, PAPER_BOTTOM);
    cairo_fill_preserve(cr);
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    roundedRect(cr, -w / 2 + 12, -h / 2 + 12, w - 24, h - 24, 10);
    setColour(cr, theme.gold, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    suitPath(cr, suit, 0, 0, w * 0.5);
    setColour(cr, theme.suit[suit]);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The studio's name in dark ink, centred, with gold rules on both sides of the line below.
void drawStudioName(cairo_t* cr, Fonts& fonts)
{
    const Theme& theme = classicTheme();
    const double centre = PUBLISHER_W / 2.0;
    setColour(cr, INK);
    TextPlacement name;
    name.x = centre;
    name.top = 640;
    name.capHeight = 78;
    fillText(cr, fonts.face("DejaVuSerif-Bold.ttf"), "Quindle", name);

    TextPlacement line;
    line.x = centre;
    line.top = 760;
    line.capHeight = 30;
    setColour(cr, mix(INK, hex(0xFFFFFF), 0.2));
    const double width = fillText(cr, fonts.face("DejaVuSerif.ttf"), "D E V E L O P E R S", line);
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 2.0);
    const double gap = 34, length = 150, y = line.top + line.capHeight / 2;
    for (int side = -1; side <= 1; side += 2) {
        const double inner = centre + side * (width / 2 + gap);
        cairo_move_to(cr, inner, y);
        cairo_line_to(cr, inner + side * length, y);
        cairo_stroke(cr);
        suitPath(cr, DIAMONDS, inner + side * length, y, 12);
        cairo_fill(cr);
    }
}

// [SECTION] Framed-box pieces

// The looks of one set of box pieces. Every set is drawn in white (with alpha), so the game's
// colour tints it: a fill (rounded, square or feathered), a shade or a rim line.
enum BoxSetLook {
    SET_FILL_ROUNDED,
    SET_FILL_SQUARE,
    SET_FILL_SOFT,
    SET_INNER_SHADE,
    SET_DOUBLE_RIM_ROUNDED,
    SET_RIM_SQUARE_BROAD,
    SET_RIM_ROUNDED,
    SET_DOUBLE_RIM_SQUARE,
    SET_RIM_SQUARE,
};

// The radius of rounded sets: it stays inside the corner pieces, so the edges stretch evenly.
constexpr double SET_RADIUS = 26.0;

// A rim line of the width, its outer edge `inset` pixels inside the square.
void rimLine(cairo_t* cr, double inset, double width, double radius)
{
    const double half = width / 2, a = inset + half;
    roundedRect(cr, a, a, BOX_SET_SIZE - 2 * a, BOX_SET_SIZE - 2 * a, std::fmax(radius - a, 0.0));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// How deep inside the set's rounded square the point (x, y) lies: its distance to the nearest
// edge, 0 or less outside.
double depthInside(double x, double y)
{
    const double half = BOX_SET_SIZE / 2.0, r = SET_RADIUS;
    const double qx = std::fabs(x - half) - (half - r);
    const double qy = std::fabs(y - half) - (half - r);
    const double outside = std::hypot(std::fmax(qx, 0.0), std::fmax(qy, 0.0)) + std::fmin(std::fmax(qx, qy), 0.0);
    return r - outside;
}

// A soft set in the cell of `column`, pixel by pixel: white whose alpha rises from the edge to
// full at SOFT_DEPTH pixels inside (`solid`), or a shade that fades from the edge inward.
void paintSoftSet(cairo_surface_t* surface, int column, bool solid)
{
    constexpr double SOFT_DEPTH = 24.0;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < BOX_SET_SIZE; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride) + column * BOX_SET_CELL;
        for (int x = 0; x < BOX_SET_SIZE; ++x) {
            const double t = std::clamp(depthInside(x + 0.5, y + 0.5) / SOFT_DEPTH, 0.0, 1.0);
            const double alpha = solid ? t * t * (3 - 2 * t) : (t > 0 ? 0.55 * (1 - t) * (1 - t) : 0.0);
            // Premultiplied white: every channel is the alpha.
            const std::uint32_t a = std::uint32_t(std::lround(alpha * 255));
            row[x] = a << 24 | a << 16 | a << 8 | a;
        }
    }
    cairo_surface_mark_dirty(surface);
}

void drawBoxSet(cairo_t* cr, BoxSetLook look)
{
    const double size = BOX_SET_SIZE;
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    switch (look) {
    case SET_FILL_ROUNDED:
        roundedRect(cr, 0, 0, size, size, SET_RADIUS);
        cairo_fill(cr);
        break;
    case SET_FILL_SQUARE:
        cairo_rectangle(cr, 0, 0, size, size);
        cairo_fill(cr);
        break;
    case SET_FILL_SOFT:
    case SET_INNER_SHADE:
        break; // painted pixel by pixel (paintSoftSet)
    case SET_DOUBLE_RIM_ROUNDED:
        rimLine(cr, 1, 3, SET_RADIUS);
        rimLine(cr, 8, 1.5, SET_RADIUS);
        break;
    case SET_RIM_SQUARE_BROAD:
        rimLine(cr, 0, 6, 0);
        break;
    case SET_RIM_ROUNDED:
        rimLine(cr, 0, 3, SET_RADIUS);
        break;
    case SET_DOUBLE_RIM_SQUARE:
        rimLine(cr, 1, 3, 0);
        rimLine(cr, 8, 1.5, 0);
        break;
    case SET_RIM_SQUARE:
        rimLine(cr, 0, 3, 0);
        break;
    }
}

} // namespace

cairo_surface_t* drawPublisherSplash(Fonts& fonts)
{
    cairo_surface_t* surface = newSurface(PUBLISHER_W, PUBLISHER_H);
    cairo_t* cr = cairo_create(surface);
    // White, as the screen is cleared around it, with the faintest warm light in the middle.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_pattern_t* light = cairo_pattern_create_radial(PUBLISHER_W / 2.0, 420, 40, PUBLISHER_W / 2.0, 420, 620);
    cairo_pattern_add_color_stop_rgba(light, 0, PAPER_BOTTOM.r, PAPER_BOTTOM.g, PAPER_BOTTOM.b, 0.55);
    cairo_pattern_add_color_stop_rgba(light, 1, PAPER_BOTTOM.r, PAPER_BOTTOM.g, PAPER_BOTTOM.b, 0.0);
    cairo_set_source(cr, light);
    cairo_paint(cr);
    cairo_pattern_destroy(light);

    // Two cards leaning on each other: a heart behind, a spade in front.
    drawEmblemCard(cr, PUBLISHER_W / 2.0 - 58, 380, 200, 290, -12, HEARTS);
    drawEmblemCard(cr, PUBLISHER_W / 2.0 + 58, 392, 200, 290, 9, SPADES);
    drawStudioName(cr, fonts);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawBoxSets()
{
    cairo_surface_t* surface = newSurface(BOX_SET_CELL * BOX_SET_COLUMNS, BOX_SET_CELL);
    cairo_t* cr = cairo_create(surface);
    for (int column = 0; column < BOX_SET_COLUMNS; ++column) {
        cairo_save(cr);
        cairo_translate(cr, column * BOX_SET_CELL, 0);
        cairo_rectangle(cr, 0, 0, BOX_SET_SIZE, BOX_SET_SIZE);
        cairo_clip(cr);
        drawBoxSet(cr, static_cast<BoxSetLook>(column));
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    paintSoftSet(surface, SET_FILL_SOFT, true);
    paintSoftSet(surface, SET_INNER_SHADE, false);
    return surface;
}

cairo_surface_t* drawDot()
{
    cairo_surface_t* surface = newSurface(DOT_SIZE, DOT_SIZE);
    cairo_t* cr = cairo_create(surface);
    const double c = DOT_SIZE / 2.0;
    cairo_pattern_t* dot = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(dot, 0.0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(dot, 0.6, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(dot, 1.0, 1, 1, 1, 0);
    cairo_set_source(cr, dot);
    cairo_paint(cr);
    cairo_pattern_destroy(dot);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

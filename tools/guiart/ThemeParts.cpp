// The border bands, the progress bar's pictures and the white square (GuiPictures.h).

#include "GuiPictures.h"

#include "Suits.h"
#include "Theme.h"

#include <cmath>

using namespace Cardart;

namespace Guiart {

namespace {

const Rgb BAND_OUTER = hex(0x071E10);
const Rgb BAND_INNER = hex(0x124A2A);

// [SECTION] Bands

// The band along the top of the screen, in a BAND_LENGTH x BAND_THICKNESS box: dark felt that
// lightens towards its inner (lower) edge, a gold double line along that edge and a row of the
// four suits. Nothing crosses the box's left and right ends, and everything else runs along
// the whole length, so the band repeats without a seam.
void drawTopBand(cairo_t* cr)
{
    const Theme& theme = classicTheme();
    const double w = BAND_LENGTH, h = BAND_THICKNESS;
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(shade, 0, BAND_OUTER.r, BAND_OUTER.g, BAND_OUTER.b);
    cairo_pattern_add_color_stop_rgb(shade, 1, BAND_INNER.r, BAND_INNER.g, BAND_INNER.b);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);

    drawGoldEdge(cr, w, h);

    // The suits, one every quarter of the length, with a small diamond between each pair; the
    // diamond on the ends is drawn on both, so each end holds its half.
    const int suits[4] = {SPADES, HEARTS, CLUBS, DIAMONDS};
    const double y = (h - 11) / 2;
    for (int i = 0; i < 4; ++i) {
        suitPath(cr, suits[i], w / 8 + i * w / 4, y, 20);
        setColour(cr, theme.gold, 0.85);
        cairo_fill(cr);
    }
    for (int i = 0; i <= 4; ++i)
        suitPath(cr, DIAMONDS, i * w / 4, y, 6);
    setColour(cr, theme.gold, 0.5);
    cairo_fill(cr);
}

// [SECTION] Progress bar

// Adds a capsule (a rectangle with fully rounded ends) to the path.
void capsule(cairo_t* cr, double x, double y, double w, double h)
{
    roundedRect(cr, x, y, w, h, h / 2);
}

// How far the fill lies inside the frame's outline.
constexpr double PROGRESS_RIM = 7.0;

} // namespace

void drawGoldEdge(cairo_t* cr, double w, double h)
{
    const Theme& theme = classicTheme();
    // A broad gold line at the edge, lit along its top and dark below, and a fine one above it.
    cairo_rectangle(cr, 0, h - 5, w, 4);
    setColour(cr, theme.gold);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 5, w, 1.2);
    setColour(cr, GOLD_LIGHT);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 1, w, 1);
    setColour(cr, theme.goldDark);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, h - 11, w, 1.5);
    setColour(cr, theme.gold, 0.8);
    cairo_fill(cr);
}

cairo_surface_t* drawBand(BandSide side)
{
    const bool across = side == BAND_TOP || side == BAND_BOTTOM;
    cairo_surface_t* surface =
        across ? newSurface(BAND_LENGTH, BAND_THICKNESS) : newSurface(BAND_THICKNESS, BAND_LENGTH);
    cairo_t* cr = cairo_create(surface);
    // Turn the top band so that its inner edge faces the screen's middle.
    switch (side) {
    case BAND_TOP:
        break;
    case BAND_BOTTOM:
        cairo_translate(cr, BAND_LENGTH, BAND_THICKNESS);
        cairo_rotate(cr, M_PI);
        break;
    case BAND_LEFT: // the top band's inner edge goes to the right
        cairo_translate(cr, 0, BAND_LENGTH);
        cairo_rotate(cr, -M_PI / 2);
        break;
    case BAND_RIGHT:
        cairo_translate(cr, BAND_THICKNESS, 0);
        cairo_rotate(cr, M_PI / 2);
        break;
    }
    drawTopBand(cr);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawProgressBack()
{
    const Theme& theme = classicTheme();
    cairo_surface_t* surface = newSurface(PROGRESS_W, PROGRESS_H);
    cairo_t* cr = cairo_create(surface);
    const double w = PROGRESS_W, h = PROGRESS_H;
    // The rim: gold, lit from above.
    cairo_pattern_t* gold = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(gold, 0, GOLD_LIGHT.r, GOLD_LIGHT.g, GOLD_LIGHT.b);
    cairo_pattern_add_color_stop_rgb(gold, 0.5, theme.gold.r, theme.gold.g, theme.gold.b);
    cairo_pattern_add_color_stop_rgb(gold, 1, theme.goldDark.r, theme.goldDark.g, theme.goldDark.b);
    capsule(cr, 1, 1, w - 2, h - 2);
    cairo_set_source(cr, gold);
    cairo_fill(cr);
    cairo_pattern_destroy(gold);
    // The groove: dark, with a shadow along its top.
    const double r = PROGRESS_RIM - 3;
    cairo_pattern_t* groove = cairo_pattern_create_linear(0, r, 0, h - r);
    cairo_pattern_add_color_stop_rgb(groove, 0, 0.01, 0.05, 0.03);
    cairo_pattern_add_color_stop_rgb(groove, 0.35, BAND_OUTER.r, BAND_OUTER.g, BAND_OUTER.b);
    cairo_pattern_add_color_stop_rgb(groove, 1, BAND_INNER.r, BAND_INNER.g, BAND_INNER.b);
    capsule(cr, r, r, w - 2 * r, h - 2 * r);
    cairo_set_source(cr, groove);
    cairo_fill(cr);
    cairo_pattern_destroy(groove);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawProgressFill()
{
    const Theme& theme = classicTheme();
    cairo_surface_t* surface = newSurface(PROGRESS_W, PROGRESS_H);
    cairo_t* cr = cairo_create(surface);
    const double r = PROGRESS_RIM;
    const double w = PROGRESS_W - 2 * r, h = PROGRESS_H - 2 * r;
    capsule(cr, r, r, w, h);
    cairo_clip(cr);
    // The card backs' red, lit along its top.
    const Rgb red = theme.back.base;
    cairo_pattern_t* body = cairo_pattern_create_linear(0, r, 0, r + h);
    cairo_pattern_add_color_stop_rgb(body, 0, 0.93, 0.45, 0.42);
    cairo_pattern_add_color_stop_rgb(body, 0.45, red.r * 1.25, red.g * 1.25, red.b * 1.25);
    cairo_pattern_add_color_stop_rgb(body, 1, red.r * 0.6, red.g * 0.6, red.b * 0.6);
    cairo_set_source(cr, body);
    cairo_paint(cr);
    cairo_pattern_destroy(body);
    // Slanted stripes, and a gloss over the upper half.
    setColour(cr, hex(0xFFFFFF), 0.08);
    for (double x = -h; x < PROGRESS_W; x += 28) {
        cairo_move_to(cr, x, r + h);
        cairo_line_to(cr, x + 12, r + h);
        cairo_line_to(cr, x + 12 + h, r);
        cairo_line_to(cr, x + h, r);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    capsule(cr, r + 4, r + 3, w - 8, h * 0.38);
    setColour(cr, hex(0xFFFFFF), 0.22);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawWhite()
{
    cairo_surface_t* surface = newSurface(WHITE_SIZE, WHITE_SIZE);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

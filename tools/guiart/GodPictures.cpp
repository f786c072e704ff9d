// The campaign display's pictures and the shop's (GuiPictures.h): the gods' medallions, the
// chapter's star gauge and the medal of a finished level, in the felt-and-gold look of the
// table screen.

#include "GuiPictures.h"

#include "Suits.h"

#include <cmath>

using namespace Cardart;

namespace Guiart {

namespace {

// Each god's colour: the Lantern Keeper's warm amber, the Wind Weaver's sky, the River
// Mother's blue and the Old Oak's green.
const Rgb GOD_COLOURS[4] = {hex(0xF0A030), hex(0x7FD0E0), hex(0x3F7FE8), hex(0x4FB85A)};
const Rgb RIM_DULL_LIGHT = hex(0x9A9276);
const Rgb RIM_DULL_DARK = hex(0x4E4A3C);
const Rgb RIM_GOLD_DARK = hex(0xB98A2A);
const Rgb DISC_DARK = hex(0x0B2414);
const Rgb SUIT_GREY = hex(0x66706A);
const Rgb SUIT_LIGHT = hex(0xFFF6D2);
const Rgb MEDALLION_INK = hex(0x24160A);

// A radial gradient from `inner` at the centre to `outer` at radius r, made the source.
void setRadial(cairo_t* cr, double cx, double cy, double r, const Rgb& inner, const Rgb& outer)
{
    cairo_pattern_t* pattern = cairo_pattern_create_radial(cx, cy - r * 0.3, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(pattern, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(pattern, 1, outer.r, outer.g, outer.b);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

// Fills the current path with the source and outlines it in `line` at `alpha`, `width` wide;
// the path is used up.
void fillOutlined(cairo_t* cr, const Rgb& line, double alpha, double width)
{
    cairo_fill_preserve(cr);
    setColour(cr, line, alpha);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

const Rgb BLACK = hex(0x000000);

} // namespace

cairo_surface_t* drawGodMedallion(int god, GodState state)
{
    cairo_surface_t* surface = newSurface(ICON_SIZE, ICON_SIZE);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, ICON_SIZE / 128.0, ICON_SIZE / 128.0);
    const double c = 64, rim = 56, face = 47;
    const bool full = state != GOD_EMPTY;
    const Rgb& colour = GOD_COLOURS[god & 3];

    if (state == GOD_FULL_MARKED)
        for (int ring = 6; ring >= 1; --ring) {
            cairo_arc(cr, c, c, rim + ring, 0, 2 * M_PI);
            setColour(cr, hex(0xFFE9A0), 0.09);
            cairo_fill(cr);
        }
    // The rim: gold when full, dull when empty, with a dark edge.
    cairo_arc(cr, c, c, rim, 0, 2 * M_PI);
    setGradient(cr, c - rim, 2 * rim, full ? GOLD_LIGHT : RIM_DULL_LIGHT, full ? RIM_GOLD_DARK : RIM_DULL_DARK);
    fillOutlined(cr, MEDALLION_INK, 0.8, 2.5);
    // The face: the god's colour glowing from the middle, or dark felt.
    cairo_arc(cr, c, c, face, 0, 2 * M_PI);
    if (full)
        setRadial(cr, c, c, face, mix(colour, hex(0xFFFFFF), 0.1), mix(colour, DISC_DARK, 0.65));
    else
        setRadial(cr, c, c, face, mix(DISC_DARK, SUIT_GREY, 0.35), DISC_DARK);
    fillOutlined(cr, MEDALLION_INK, 0.7, 2);
    // The suit.
    suitPath(cr, god & 3, c, c + 2, 50);
    if (full)
        setGradient(cr, c - 26, 52, SUIT_LIGHT, GOLD_LIGHT);
    else
        setColour(cr, SUIT_GREY);
    fillOutlined(cr, MEDALLION_INK, 1.0, 3);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawStarGauge(GaugePart part)
{
    cairo_surface_t* surface = newSurface(GAUGE_W, GAUGE_H);
    cairo_t* cr = cairo_create(surface);
    const double inset = 5, radius = (GAUGE_W - 2 * inset) / 2;
    switch (part) {
    case GAUGE_BACK:
        roundedRect(cr, 1.5, 1.5, GAUGE_W - 3, GAUGE_H - 3, GAUGE_W / 2.0 - 1.5);
        setColour(cr, DISC_DARK, 0.85);
        cairo_fill_preserve(cr);
        setGradient(cr, 0, GAUGE_H, GOLD_LIGHT, RIM_GOLD_DARK);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        break;
    case GAUGE_FILL:
    case GAUGE_BEST: {
        // Lit from the left, like a glass tube.
        roundedRect(cr, inset, inset, GAUGE_W - 2 * inset, GAUGE_H - 2 * inset, radius);
        cairo_pattern_t* pattern = cairo_pattern_create_linear(inset, 0, GAUGE_W - inset, 0);
        const double alpha = part == GAUGE_FILL ? 1.0 : 0.35;
        cairo_pattern_add_color_stop_rgba(pattern, 0, 1.0, 0.95, 0.75, alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 0.4, GOLD_LIGHT.r, GOLD_LIGHT.g, GOLD_LIGHT.b, alpha);
        cairo_pattern_add_color_stop_rgba(pattern, 1, RIM_GOLD_DARK.r, RIM_GOLD_DARK.g, RIM_GOLD_DARK.b, alpha);
        cairo_set_source(cr, pattern);
        cairo_pattern_destroy(pattern);
        cairo_fill(cr);
        break;
    }
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawBigMedal()
{
    cairo_surface_t* surface = newSurface(BIG_MEDAL_SIZE, BIG_MEDAL_SIZE);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, BIG_MEDAL_SIZE / 256.0, BIG_MEDAL_SIZE / 256.0);
    // The ribbon's two tails, behind the disc.
    const double tails[2][8] = {{96, 150, 70, 246, 96, 228, 120, 246}, {160, 150, 186, 246, 160, 228, 136, 246}};
    for (const auto& tail : tails) {
        cairo_move_to(cr, tail[0], tail[1] - 40);
        cairo_line_to(cr, tail[2], tail[3]);
        cairo_line_to(cr, tail[4], tail[5]);
        cairo_line_to(cr, tail[6], tail[7]);
        cairo_line_to(cr, 128, tail[1] - 40);
        cairo_close_path(cr);
        setGradient(cr, 110, 136, hex(0xD8D8D8), hex(0x8C8C8C));
        fillOutlined(cr, BLACK, 0.55, 3);
    }
    // The disc: a bright rim around a slightly darker face.
    cairo_arc(cr, 128, 104, 90, 0, 2 * M_PI);
    setGradient(cr, 14, 180, hex(0xFFFFFF), hex(0xA8A8A8));
    fillOutlined(cr, BLACK, 0.6, 4);
    cairo_arc(cr, 128, 104, 72, 0, 2 * M_PI);
    setGradient(cr, 32, 144, hex(0xC8C8C8), hex(0xF4F4F4));
    fillOutlined(cr, BLACK, 0.35, 2.5);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

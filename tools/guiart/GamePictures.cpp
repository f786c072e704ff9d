// The table screen's pictures (GuiPictures.h): the display's two bars, the glyphs of the icon
// buttons and tabs, the hint button's bulb and the medal star. Everything is drawn in the
// felt-and-gold look of the menus: glyphs are light gold with a dark outline, so they read on
// the green button as well as on the brighter marked one.

#include "GuiPictures.h"

#include "Theme.h"

#include <cmath>
#include <initializer_list>
#include <utility>

using namespace Cardart;

namespace Guiart {

namespace {

const Rgb GLYPH_LIGHT = hex(0xFFF6D2);
const Rgb GLYPH_DARK = hex(0xEBC055);
const Rgb GLYPH_INK = hex(0x24160A);
const Rgb BAR_OUTER = hex(0x061A0D);
const Rgb BAR_INNER = hex(0x0F3A20);

// The outline a glyph's shapes get, and the stroke of the outlined lines.
constexpr double OUTLINE = 3.5;
constexpr double LINE_OUTLINE = 7.0;

// [SECTION] Drawing steps of the glyphs

// Makes the glyphs' light gold, darker towards the bottom of the glyph area, the source.
void useGlyphGold(cairo_t* cr)
{
    setGradient(cr, 30, 68, GLYPH_LIGHT, GLYPH_DARK);
}

// Fills the current path in gold and outlines it in ink; the path is used up.
void fillGlyphShape(cairo_t* cr)
{
    useGlyphGold(cr);
    cairo_fill_preserve(cr);
    setColour(cr, GLYPH_INK);
    cairo_set_line_width(cr, OUTLINE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Strokes the current path as a thick ink line (the outline of a line `width` wide); the path
// stays.
void strokeLineOutline(cairo_t* cr, double width)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setColour(cr, GLYPH_INK);
    cairo_set_line_width(cr, width + LINE_OUTLINE);
    cairo_stroke_preserve(cr);
}

// Strokes the current path in gold, `width` wide; the path is used up.
void strokeLineGold(cairo_t* cr, double width)
{
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    useGlyphGold(cr);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// Adds the closed polygon through the points to the path.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points)
{
    for (const auto& [x, y] : points)
        cairo_line_to(cr, x, y);
    cairo_close_path(cr);
}

// Adds a triangle with its tip at (tipX, y), pointing along x (left when the base lies to the
// right), the base `height` high.
void triangle(cairo_t* cr, double tipX, double baseX, double y, double height)
{
    cairo_new_sub_path(cr);
    polygon(cr, {{tipX, y}, {baseX, y - height / 2}, {baseX, y + height / 2}});
}

// A bar and two triangles pointing left, towards it: back to the first move.
void drawToStart(cairo_t* cr)
{
    roundedRect(cr, 33, 42, 10, 44, 2);
    fillGlyphShape(cr);
    triangle(cr, 46, 70, 64, 44);
    fillGlyphShape(cr);
    triangle(cr, 70, 94, 64, 44);
    fillGlyphShape(cr);
}

// An arrow that rises to the right, curves over the top and comes down on the left, where its
// head points down: take a move back.
void drawCurvedBack(cairo_t* cr)
{
    const double cx = 70, cy = 66, r = 26, width = 11;
    auto arc = [&] { cairo_arc_negative(cr, cx, cy, r, 0.35 * M_PI, -M_PI); };
    auto head = [&] {
        cairo_new_sub_path(cr);
        polygon(cr, {{cx - r, cy + 22}, {cx - r - 18, cy - 3}, {cx - r + 18, cy - 3}});
    };
    arc();
    strokeLineOutline(cr, width);
    cairo_new_path(cr);
    head();
    setColour(cr, GLYPH_INK);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, LINE_OUTLINE);
    cairo_stroke(cr);
    arc();
    strokeLineGold(cr, width);
    head();
    useGlyphGold(cr);
    cairo_fill(cr);
}

// One arrow of the shuffle glyph: from the left at y0, curving over to y1, its head on the
// right.
void drawShuffleArrow(cairo_t* cr, double y0, double y1)
{
    const double width = 9;
    auto line = [&] {
        cairo_move_to(cr, 30, y0);
        cairo_curve_to(cr, 56, y0, 58, y1, 82, y1);
    };
    line();
    strokeLineOutline(cr, width);
    cairo_new_path(cr);
    triangle(cr, 101, 81, y1, 28);
    setColour(cr, GLYPH_INK);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, LINE_OUTLINE);
    cairo_stroke(cr);
    line();
    strokeLineGold(cr, width);
    triangle(cr, 101, 81, y1, 28);
    useGlyphGold(cr);
    cairo_fill(cr);
}

// A floppy disk: the body with its cut corner, the metal shutter and the paper label.
void drawFloppy(cairo_t* cr)
{
    polygon(cr, {{32, 34}, {85, 34}, {96, 45}, {96, 94}, {32, 94}});
    fillGlyphShape(cr);
    cairo_rectangle(cr, 44, 34, 36, 21);
    setColour(cr, GLYPH_INK, 0.85);
    cairo_fill(cr);
    cairo_rectangle(cr, 69, 38, 6, 13);
    useGlyphGold(cr);
    cairo_fill(cr);
    roundedRect(cr, 42, 66, 44, 28, 3);
    setColour(cr, PAPER_TOP);
    cairo_fill_preserve(cr);
    setColour(cr, GLYPH_INK);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    for (double y : {75.0, 84.0}) {
        cairo_move_to(cr, 49, y);
        cairo_line_to(cr, 79, y);
    }
    setColour(cr, GLYPH_INK, 0.6);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// An open folder: its back with the tab, and the front flap leaning forwards.
void drawFolder(cairo_t* cr)
{
    polygon(cr, {{28, 40}, {52, 40}, {59, 48}, {92, 48}, {92, 90}, {28, 90}});
    setGradient(cr, 40, 50, mix(GLYPH_DARK, GLYPH_INK, 0.25), mix(GLYPH_DARK, GLYPH_INK, 0.45));
    cairo_fill_preserve(cr);
    setColour(cr, GLYPH_INK);
    cairo_set_line_width(cr, OUTLINE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    polygon(cr, {{40, 60}, {102, 60}, {92, 90}, {28, 90}});
    fillGlyphShape(cr);
}

// An "i" in a ring.
void drawInfo(cairo_t* cr)
{
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 64, 30, 0, 2 * M_PI);
    strokeLineOutline(cr, 7);
    strokeLineGold(cr, 7);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 48, 6, 0, 2 * M_PI);
    fillGlyphShape(cr);
    roundedRect(cr, 59, 58, 10, 26, 3);
    fillGlyphShape(cr);
}

// Three bars, one above the other.
void drawMenuBars(cairo_t* cr)
{
    for (double y : {42.0, 60.0, 78.0}) {
        roundedRect(cr, 34, y, 60, 9, 4.5);
        fillGlyphShape(cr);
    }
}

// A question mark: a hook that ends in a short stem, and the dot below it.
void drawQuestionMark(cairo_t* cr)
{
    auto hook = [&] {
        cairo_arc(cr, 64, 50, 16, M_PI, 2.35 * M_PI);
        cairo_line_to(cr, 64, 73);
    };
    hook();
    strokeLineOutline(cr, 10);
    strokeLineGold(cr, 10);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 64, 89, 6.5, 0, 2 * M_PI);
    fillGlyphShape(cr);
}

// Three rising bars on a base line.
void drawBarChart(cairo_t* cr)
{
    const struct {
        double x, top;
    } bars[] = {{38, 68}, {57, 50}, {76, 34}};
    for (const auto& bar : bars) {
        cairo_rectangle(cr, bar.x, bar.top, 14, 90 - bar.top);
        fillGlyphShape(cr);
    }
    cairo_move_to(cr, 32, 92);
    cairo_line_to(cr, 96, 92);
    strokeLineOutline(cr, 3);
    strokeLineGold(cr, 3);
}

// [SECTION] The hint bulb

// A light bulb on a button: the glass, its neck and the screw base; lit, the glass glows
// yellow with rays around it, otherwise it is a dim grey outline.
void drawBulb(cairo_t* cr, bool lit)
{
    const double cx = 64, cy = 53, r = 21;
    const Rgb ink = lit ? GLYPH_INK : hex(0x2E3431);
    if (lit) {
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, r * 0.5, cx, cy, r * 2.2);
        cairo_pattern_add_color_stop_rgba(glow, 0, 1.0, 0.95, 0.55, 0.55);
        cairo_pattern_add_color_stop_rgba(glow, 1, 1.0, 0.95, 0.55, 0.0);
        cairo_set_source(cr, glow);
        cairo_arc(cr, cx, cy, r * 2.2, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_pattern_destroy(glow);
        for (int i = 0; i < 8; ++i) {
            const double a = -M_PI / 2 + (i - 3.5) * M_PI / 7.0;
            if (std::sin(a) > 0.3)
                continue; // no rays down into the base
            cairo_move_to(cr, cx + std::cos(a) * (r + 7), cy + std::sin(a) * (r + 7));
            cairo_line_to(cr, cx + std::cos(a) * (r + 15), cy + std::sin(a) * (r + 15));
        }
        strokeLineOutline(cr, 4);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        setColour(cr, hex(0xFFF3A0));
        cairo_set_line_width(cr, 4);
        cairo_stroke(cr);
    }
    // The glass and its neck as one outline.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0.75 * M_PI, 2.25 * M_PI);
    cairo_line_to(cr, cx + 9, cy + 27);
    cairo_line_to(cr, cx - 9, cy + 27);
    cairo_close_path(cr);
    if (lit)
        setGradient(cr, cy - r, 2 * r + 6, hex(0xFFFDE0), hex(0xFFD74A));
    else
        setColour(cr, hex(0xC9CFCB), 0.55);
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, OUTLINE);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The filament.
    cairo_move_to(cr, cx - 7, cy + 20);
    cairo_line_to(cr, cx - 5, cy + 4);
    cairo_line_to(cr, cx, cy + 9);
    cairo_line_to(cr, cx + 5, cy + 4);
    cairo_line_to(cr, cx + 7, cy + 20);
    setColour(cr, lit ? hex(0xC0701A) : ink, lit ? 1.0 : 0.6);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // The screw base.
    roundedRect(cr, cx - 10, cy + 27, 20, 15, 3);
    setGradient(cr, cy + 27, 15, lit ? GLYPH_LIGHT : hex(0xAEB5B0), lit ? GLYPH_DARK : hex(0x7D8480));
    cairo_fill_preserve(cr);
    setColour(cr, ink);
    cairo_set_line_width(cr, OUTLINE);
    cairo_stroke(cr);
    for (double y : {cy + 32, cy + 37}) {
        cairo_move_to(cr, cx - 9, y);
        cairo_line_to(cr, cx + 9, y);
    }
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

} // namespace

cairo_surface_t* drawHudBar(HudBar bar)
{
    cairo_surface_t* surface = newSurface(HUD_BAR_W, HUD_BAR_H);
    cairo_t* cr = cairo_create(surface);
    // Drawn as the top bar, whose gold edge is at the bottom; the bottom bar is its mirror.
    if (bar == HUD_BAR_BOTTOM) {
        cairo_translate(cr, 0, HUD_BAR_H);
        cairo_scale(cr, 1, -1);
    }
    setGradient(cr, 0, HUD_BAR_H, BAR_OUTER, BAR_INNER);
    cairo_paint(cr);
    drawGoldEdge(cr, HUD_BAR_W, HUD_BAR_H);
    cairo_destroy(cr);
    return surface;
}

// Three coins stacked, seen from the side, a fourth leaning on them: the shop.
void drawCoinStack(cairo_t* cr)
{
    for (int coin = 0; coin < 3; ++coin) {
        const double y = 86 - coin * 15;
        cairo_new_path(cr);
        cairo_move_to(cr, 30, y);
        cairo_line_to(cr, 30, y + 10);
        cairo_curve_to(cr, 30, y + 22, 82, y + 22, 82, y + 10);
        cairo_line_to(cr, 82, y);
        cairo_curve_to(cr, 82, y - 12, 30, y - 12, 30, y);
        cairo_close_path(cr);
        fillGlyphShape(cr);
        ellipsePath(cr, 56, y, 26, 9);
        fillGlyphShape(cr);
    }
    cairo_new_path(cr);
    ellipsePath(cr, 86, 72, 14, 24);
    fillGlyphShape(cr);
    ellipsePath(cr, 86, 72, 7, 14);
    setColour(cr, GLYPH_INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

cairo_surface_t* drawGlyph(Glyph glyph)
{
    cairo_surface_t* surface = newSurface(ICON_SIZE, ICON_SIZE);
    cairo_t* cr = cairo_create(surface);
    // Drawn for a 128-pixel square.
    cairo_scale(cr, ICON_SIZE / 128.0, ICON_SIZE / 128.0);
    switch (glyph) {
    case GLYPH_UNDO_START:
        drawToStart(cr);
        break;
    case GLYPH_REDO_END:
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
        drawToStart(cr);
        break;
    case GLYPH_UNDO:
        drawCurvedBack(cr);
        break;
    case GLYPH_REDO:
        cairo_translate(cr, 128, 0);
        cairo_scale(cr, -1, 1);
        drawCurvedBack(cr);
        break;
    case GLYPH_SHUFFLE:
        drawShuffleArrow(cr, 44, 86);
        drawShuffleArrow(cr, 86, 44);
        break;
    case GLYPH_SAVE:
        drawFloppy(cr);
        break;
    case GLYPH_LOAD:
        drawFolder(cr);
        break;
    case GLYPH_INFO:
        drawInfo(cr);
        break;
    case GLYPH_MENU:
        drawMenuBars(cr);
        break;
    case GLYPH_HELP:
        drawQuestionMark(cr);
        break;
    case GLYPH_STATISTICS:
        drawBarChart(cr);
        break;
    case GLYPH_SHOP:
        drawCoinStack(cr);
        break;
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawHintButton(HintState state)
{
    cairo_surface_t* surface = newSurface(ICON_SIZE, ICON_SIZE);
    cairo_t* cr = cairo_create(surface);
    const ButtonState body = state == HINT_EMPTY ? BUTTON_DISABLED : state == HINT_FULL_MARKED ? BUTTON_MARKED
                                                                                             : BUTTON_NORMAL;
    paintButton(cr, ICON_SIZE, ICON_SIZE, body);
    cairo_scale(cr, ICON_SIZE / 128.0, ICON_SIZE / 128.0);
    drawBulb(cr, state != HINT_EMPTY);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawMedalStar()
{
    cairo_surface_t* surface = newSurface(MEDAL_SIZE, MEDAL_SIZE);
    cairo_t* cr = cairo_create(surface);
    const double cx = MEDAL_SIZE / 2.0, cy = MEDAL_SIZE * 0.53, outer = MEDAL_SIZE * 0.45,
                 inner = MEDAL_SIZE * 0.19;
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 == 0 ? outer : inner;
        cairo_line_to(cr, cx + std::cos(a) * radius, cy + std::sin(a) * radius);
    }
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_set_line_width(cr, 2);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

// The widget pictures of the GUI theme: buttons, check boxes and the nine-piece boxes
// (GuiPictures.h). Everything is drawn in the title picture's felt-and-gold look.

#include "GuiPictures.h"

#include "Theme.h"

#include <algorithm>
#include <cmath>

using namespace Cardart;

namespace Guiart {

cairo_surface_t* newSurface(int width, int height)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
}

void setGradient(cairo_t* cr, double y, double h, const Rgb& top, const Rgb& bottom, double alpha)
{
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
}

void drawGlow(cairo_t* cr, double x, double y, double w, double h, double radius, int rings, double alpha)
{
    for (int i = rings; i >= 1; --i) {
        roundedRect(cr, x - i, y - i, w + 2 * i, h + 2 * i, radius + i);
        setColour(cr, hex(0xFFE9A0), alpha);
        cairo_fill(cr);
    }
}

namespace {

const Rgb GREY_LIGHT = hex(0x8A948E);
const Rgb GREY_DARK = hex(0x4A524D);

// [SECTION] Buttons

// The colours of one button state: its rim (top and bottom of a gradient), its face (top and
// bottom) and the gloss over the upper half.
struct ButtonLook {
    Rgb rimTop, rimBottom, faceTop, faceBottom;
    double gloss;
    double glow; // a light halo around the rim, for the marked state
};

ButtonLook buttonLook(ButtonState state)
{
    const Theme& theme = classicTheme();
    switch (state) {
    case BUTTON_MARKED:
        return {hex(0xFFF1C0), theme.gold, hex(0x3FB070), hex(0x16643A), 0.26, 1.0};
    case BUTTON_PRESSED:
        return {theme.goldDark, theme.gold, hex(0x0C3A20), hex(0x22784A), 0.06, 0.0};
    case BUTTON_DISABLED:
        return {GREY_LIGHT, GREY_DARK, hex(0x56605A), hex(0x3A413D), 0.08, 0.0};
    case BUTTON_NORMAL:
        break;
    }
    return {GOLD_LIGHT, theme.goldDark, FELT_LIGHT, FELT_DARK, 0.18, 0.0};
}

// [SECTION] Check boxes

// The tick: a thick stroke in the card backs' red, from the lower left up to the upper right.
void drawTick(cairo_t* cr, double size)
{
    const Rgb red = classicTheme().back.base;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, size * 0.28, size * 0.52);
    cairo_line_to(cr, size * 0.44, size * 0.68);
    cairo_line_to(cr, size * 0.74, size * 0.32);
    cairo_set_line_width(cr, size * 0.13);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.25);
    cairo_save(cr);
    cairo_translate(cr, 0, size * 0.02);
    cairo_stroke_preserve(cr);
    cairo_restore(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, size * 0.28, size * 0.50);
    cairo_line_to(cr, size * 0.44, size * 0.66);
    cairo_line_to(cr, size * 0.74, size * 0.30);
    setColour(cr, red);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// [SECTION] Nine-piece boxes

// The colours and measures of a nine-piece box drawn whole into a square of 3 corners.
struct BoxLook {
    double corner;     // the corner piece's size in the picture
    double radius;     // the outline's corner radius
    double rimWidth;   // the broad rim
    Rgb fill;
    double fillAlpha;
    Rgb rimLight, rimDark;
    bool innerLine; // a fine second line inside the rim
};

// The dialogs, tooltips and tutorial pages, which hold text over the card table and the
// screens, are filled opaquely: any show-through of the cards or figures under them would be
// read as ghosts behind the text. The panel always lies on a dialog and is glass. The tutorial
// page's paper is a shade darker than the tooltips', so the two stay apart on screen.
BoxLook boxLook(BoxKind kind)
{
    const Theme& theme = classicTheme();
    switch (kind) {
    case BOX_PANEL:
        return {BOX_CORNER, 18, 2.5, hex(0x0A2E18), 0.55, GOLD_LIGHT, theme.goldDark, false};
    case BOX_TOOLTIP:
        return {TOOLTIP_CORNER, 10, 2.0, hex(0xFBF1D8), 1.0, theme.gold, theme.goldDark, false};
    case BOX_TUTORIAL:
        return {BOX_CORNER, 22, 5.0, hex(0xF6EED4), 1.0, GOLD_LIGHT, theme.goldDark, true};
    case BOX_DIALOG:
        break;
    }
    return {BOX_CORNER, 26, 5.0, hex(0x114428), 1.0, GOLD_LIGHT, theme.goldDark, true};
}

// The whole box in a square of three corners: its fill and its rim. The fill is one flat
// colour, so the edge pieces and the fill stretch to any size without showing it.
void drawWholeBox(cairo_t* cr, const BoxLook& look)
{
    const double size = 3 * look.corner;
    const double inset = look.rimWidth / 2 + 1;
    roundedRect(cr, inset, inset, size - 2 * inset, size - 2 * inset, look.radius);
    setColour(cr, look.fill, look.fillAlpha);
    cairo_fill_preserve(cr);
    // The rim: lit from above. The light changes only from top to bottom, so the top and
    // bottom edge pieces are even along their length.
    cairo_pattern_t* rim = cairo_pattern_create_linear(0, 0, 0, size);
    cairo_pattern_add_color_stop_rgb(rim, 0, look.rimLight.r, look.rimLight.g, look.rimLight.b);
    const Rgb halfway = mix(look.rimLight, look.rimDark, 0.5);
    cairo_pattern_add_color_stop_rgb(rim, 0.5, halfway.r, halfway.g, halfway.b);
    cairo_pattern_add_color_stop_rgb(rim, 1, look.rimDark.r, look.rimDark.g, look.rimDark.b);
    cairo_set_source(cr, rim);
    cairo_set_line_width(cr, look.rimWidth);
    cairo_stroke(cr);
    cairo_pattern_destroy(rim);
    if (look.innerLine) {
        const double in = inset + look.rimWidth + 4;
        roundedRect(cr, in, in, size - 2 * in, size - 2 * in, look.radius - look.rimWidth - 4);
        setColour(cr, look.rimLight, 0.55);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

} // namespace

void paintButton(cairo_t* cr, double w, double h, ButtonState state)
{
    const ButtonLook look = buttonLook(state);
    const double radius = std::min(w, h) * 0.3;
    const double margin = 6; // room for the marked state's glow
    if (look.glow > 0)
        drawGlow(cr, margin, margin, w - 2 * margin, h - 2 * margin, radius, 5, 0.07 * look.glow);
    // Rim, then the face inside it.
    roundedRect(cr, margin, margin, w - 2 * margin, h - 2 * margin, radius);
    setGradient(cr, margin, h - 2 * margin, look.rimTop, look.rimBottom);
    cairo_fill(cr);
    const double rim = 4;
    const double fx = margin + rim, fy = margin + rim, fw = w - 2 * fx, fh = h - 2 * fy;
    roundedRect(cr, fx, fy, fw, fh, radius - rim);
    setGradient(cr, fy, fh, look.faceTop, look.faceBottom);
    cairo_fill(cr);
    // A fine light line inside the rim and the gloss over the upper part of the face.
    roundedRect(cr, fx + 3, fy + 3, fw - 6, fh - 6, radius - rim - 3);
    setColour(cr, look.rimTop, 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    const double glossHeight = std::min(fh * 0.4, fw * 0.4);
    roundedRect(cr, fx + 6, fy + 4, fw - 12, glossHeight, glossHeight / 2);
    cairo_pattern_t* gloss = cairo_pattern_create_linear(0, fy + 4, 0, fy + 4 + glossHeight);
    cairo_pattern_add_color_stop_rgba(gloss, 0, 1, 1, 1, look.gloss);
    cairo_pattern_add_color_stop_rgba(gloss, 1, 1, 1, 1, 0);
    cairo_set_source(cr, gloss);
    cairo_fill(cr);
    cairo_pattern_destroy(gloss);
}

namespace {

// A new w x h surface holding a button in the state.
cairo_surface_t* buttonSurface(int w, int h, ButtonState state)
{
    cairo_surface_t* surface = newSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    paintButton(cr, w, h, state);
    cairo_destroy(cr);
    return surface;
}

} // namespace

cairo_surface_t* drawButton(ButtonState state)
{
    return buttonSurface(BUTTON_W, BUTTON_H, state);
}

cairo_surface_t* drawIconButton(ButtonState state)
{
    return buttonSurface(ICON_SIZE, ICON_SIZE, state);
}

cairo_surface_t* drawCheckBox(bool checked, bool marked)
{
    const Theme& theme = classicTheme();
    cairo_surface_t* surface = newSurface(CHECK_SIZE, CHECK_SIZE);
    cairo_t* cr = cairo_create(surface);
    const double s = CHECK_SIZE;
    const double margin = s * 0.14, radius = s * 0.14;
    if (marked)
        drawGlow(cr, margin, margin, s - 2 * margin, s - 2 * margin, radius, 5, 0.09);
    // The paper square, its shadow and its gold rim (brighter when marked).
    roundedRect(cr, margin, margin, s - 2 * margin, s - 2 * margin, radius);
    setGradient(cr, margin, s - 2 * margin, PAPER_TOP, PAPER_BOTTOM);
    cairo_fill(cr);
    // A soft shadow inside its top edge, fading out downwards: the box looks sunk.
    cairo_save(cr);
    roundedRect(cr, margin, margin, s - 2 * margin, s - 2 * margin, radius);
    cairo_clip(cr);
    cairo_pattern_t* shadow = cairo_pattern_create_linear(0, margin, 0, margin + s * 0.22);
    cairo_pattern_add_color_stop_rgba(shadow, 0, INK.r, INK.g, INK.b, 0.22);
    cairo_pattern_add_color_stop_rgba(shadow, 1, INK.r, INK.g, INK.b, 0);
    cairo_set_source(cr, shadow);
    cairo_paint(cr);
    cairo_pattern_destroy(shadow);
    cairo_restore(cr);
    roundedRect(cr, margin, margin, s - 2 * margin, s - 2 * margin, radius);
    setGradient(cr, margin, s - 2 * margin, marked ? hex(0xFFF1C0) : GOLD_LIGHT, marked ? theme.gold : theme.goldDark);
    cairo_set_line_width(cr, s * 0.05);
    cairo_stroke(cr);
    if (checked)
        drawTick(cr, s);
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawBoxPiece(BoxKind kind, BoxPiece piece)
{
    const BoxLook look = boxLook(kind);
    const int c = int(look.corner);
    const int column = piece % 3, row = piece / 3;
    cairo_surface_t* surface = newSurface(c, c);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, -column * c, -row * c);
    drawWholeBox(cr, look);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

// The parts of sliders and scroll bars and the tutorial arrow (GuiPictures.h), in the felt-and-
// gold look of the buttons: sunk dark grooves, raised gold knobs and thumbs, small felt step
// buttons with gold arrows.

#include "GuiPictures.h"

#include "Theme.h"

#include <cmath>

using namespace Cardart;

namespace Guiart {

namespace {

const Rgb GROOVE_TOP = hex(0x06200F);
const Rgb GROOVE_BOTTOM = hex(0x123A22);

// A sunk groove filling w x h with round ends: dark felt, a shadow along its upper edge and a
// gold rim.
void drawGroove(cairo_t* cr, double w, double h)
{
    const double inset = 2, radius = std::min(w, h) / 2 - inset;
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    setGradient(cr, inset, h - 2 * inset, GROOVE_TOP, GROOVE_BOTTOM);
    cairo_fill_preserve(cr);
    setGradient(cr, inset, h - 2 * inset, classicTheme().goldDark, GOLD_LIGHT);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// A raised gold piece filling w x h with round ends (a knob or a thumb): brighter when marked.
void drawRaised(cairo_t* cr, double w, double h, bool marked)
{
    const Theme& theme = classicTheme();
    const double inset = 4, radius = std::min(w, h) / 2 - inset;
    if (marked)
        drawGlow(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius, 4, 0.1);
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, radius);
    setGradient(cr, inset, h - 2 * inset, marked ? hex(0xFFF6D0) : GOLD_LIGHT, marked ? theme.gold : theme.goldDark);
    cairo_fill_preserve(cr);
    setColour(cr, INK, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A gloss line along the upper part.
    roundedRect(cr, inset + 4, inset + 3, w - 2 * inset - 8, (h - 2 * inset) * 0.35, radius * 0.6);
    setColour(cr, hex(0xFFFFFF), 0.3);
    cairo_fill(cr);
}

// A square felt step button of size s with a gold triangle pointing at `angle` (radians; 0 is
// right, pi / 2 down): brighter when marked.
void drawStepButton(cairo_t* cr, double s, double angle, bool marked)
{
    const Theme& theme = classicTheme();
    const double inset = 3, radius = s * 0.22;
    roundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, radius);
    setGradient(cr, inset, s - 2 * inset, marked ? hex(0x3FB070) : FELT_LIGHT, marked ? hex(0x16643A) : FELT_DARK);
    cairo_fill_preserve(cr);
    setGradient(cr, inset, s - 2 * inset, marked ? hex(0xFFF1C0) : GOLD_LIGHT, theme.goldDark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, s * 0.2, 0);
    cairo_line_to(cr, -s * 0.14, -s * 0.2);
    cairo_line_to(cr, -s * 0.14, s * 0.2);
    cairo_close_path(cr);
    setColour(cr, marked ? hex(0xFFF6D0) : GOLD_LIGHT);
    cairo_fill_preserve(cr);
    setColour(cr, INK, 0.6);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

cairo_surface_t* drawControlPart(ControlPart part)
{
    const bool marked = part == SLIDER_KNOB_MARKED || part == SLIDER_LEFT_MARKED || part == SLIDER_RIGHT_MARKED ||
                        part == SCROLL_THUMB_MARKED || part == SCROLL_UP_MARKED || part == SCROLL_DOWN_MARKED;
    int w = SLIDER_PART, h = SLIDER_PART;
    if (part == SLIDER_TRACK) {
        w = SLIDER_TRACK_W;
        h = SLIDER_TRACK_H;
    } else if (part == SCROLL_TRACK || part == SCROLL_THUMB || part == SCROLL_THUMB_MARKED) {
        w = SCROLL_W;
        h = SCROLL_TRACK_H;
    } else if (part >= SCROLL_UP) {
        w = h = SCROLL_W;
    }
    cairo_surface_t* surface = newSurface(w, h);
    cairo_t* cr = cairo_create(surface);
    switch (part) {
    case SLIDER_TRACK:
        // The groove is a third of the picture's height, centred: the knob stands out over it.
        cairo_translate(cr, 0, h / 3.0);
        drawGroove(cr, w, h / 3.0);
        break;
    case SCROLL_TRACK:
        drawGroove(cr, w, h);
        break;
    case SLIDER_KNOB:
    case SLIDER_KNOB_MARKED:
    case SCROLL_THUMB:
    case SCROLL_THUMB_MARKED:
        drawRaised(cr, w, h, marked);
        break;
    case SLIDER_LEFT:
    case SLIDER_LEFT_MARKED:
        drawStepButton(cr, w, M_PI, marked);
        break;
    case SLIDER_RIGHT:
    case SLIDER_RIGHT_MARKED:
        drawStepButton(cr, w, 0, marked);
        break;
    case SCROLL_UP:
    case SCROLL_UP_MARKED:
        drawStepButton(cr, w, -M_PI / 2, marked);
        break;
    case SCROLL_DOWN:
    case SCROLL_DOWN_MARKED:
        drawStepButton(cr, w, M_PI / 2, marked);
        break;
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawTutorialArrow()
{
    cairo_surface_t* surface = newSurface(ARROW_W, ARROW_H);
    cairo_t* cr = cairo_create(surface);
    const double w = ARROW_W, h = ARROW_H, mid = h / 2;
    const double shaft = h * 0.16, head = w * 0.28, margin = 4;
    cairo_move_to(cr, margin, mid - shaft);
    cairo_line_to(cr, w - head, mid - shaft);
    cairo_line_to(cr, w - head, margin);
    cairo_line_to(cr, w - margin, mid);
    cairo_line_to(cr, w - head, h - margin);
    cairo_line_to(cr, w - head, mid + shaft);
    cairo_line_to(cr, margin, mid + shaft);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    setGradient(cr, margin, h - 2 * margin, hex(0xFFF1C0), classicTheme().gold);
    cairo_fill_preserve(cr);
    setColour(cr, INK);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_destroy(cr);
    return surface;
}

} // namespace Guiart

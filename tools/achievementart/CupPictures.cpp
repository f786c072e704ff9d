// The achievements page's cup (see MedalPictures.h): a two-handled trophy on a stepped foot,
// once as an empty outline of glass and once in polished gold. The page lays the gold cup over
// the empty one and shows as much of it, from the foot up, as the player has earned.

#include "MedalPictures.h"

namespace Achievementart {

namespace {

// The cup's outline within a CUP x CUP picture: the bowl, the stem and the foot as one path.
void cupPath(cairo_t* cr)
{
    const double s = CUP;
    cairo_new_path(cr);
    // The bowl: a wide rim narrowing to the stem.
    cairo_move_to(cr, s * 0.24, s * 0.12);
    cairo_line_to(cr, s * 0.76, s * 0.12);
    cairo_curve_to(cr, s * 0.76, s * 0.42, s * 0.66, s * 0.56, s * 0.54, s * 0.6);
    // The stem and the foot.
    cairo_line_to(cr, s * 0.54, s * 0.72);
    cairo_curve_to(cr, s * 0.54, s * 0.76, s * 0.62, s * 0.78, s * 0.66, s * 0.8);
    cairo_line_to(cr, s * 0.66, s * 0.86);
    cairo_line_to(cr, s * 0.72, s * 0.86);
    cairo_line_to(cr, s * 0.72, s * 0.93);
    cairo_line_to(cr, s * 0.28, s * 0.93);
    cairo_line_to(cr, s * 0.28, s * 0.86);
    cairo_line_to(cr, s * 0.34, s * 0.86);
    cairo_line_to(cr, s * 0.34, s * 0.8);
    cairo_curve_to(cr, s * 0.38, s * 0.78, s * 0.46, s * 0.76, s * 0.46, s * 0.72);
    cairo_line_to(cr, s * 0.46, s * 0.6);
    cairo_curve_to(cr, s * 0.34, s * 0.56, s * 0.24, s * 0.42, s * 0.24, s * 0.12);
    cairo_close_path(cr);
}

// The two handles: loops on either side of the bowl, from below its rim down to its waist.
void handlesPath(cairo_t* cr)
{
    const double s = CUP;
    cairo_new_path(cr);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, s * 0.5 + side * s * 0.25, s * 0.17);
        cairo_curve_to(cr, s * 0.5 + side * s * 0.42, s * 0.15, s * 0.5 + side * s * 0.43, s * 0.36,
                       s * 0.5 + side * s * 0.17, s * 0.46);
    }
}

// Strokes the handles in the current source outside the bowl only, so they seem to come from
// behind it.
void strokeHandles(cairo_t* cr, double width)
{
    cairo_save(cr);
    cupPath(cr);
    cairo_rectangle(cr, 0, 0, CUP, CUP);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    handlesPath(cr);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

cairo_surface_t* drawCup(bool full)
{
    cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, CUP, CUP);
    cairo_t* cr = cairo_create(picture);
    const double line = CUP * 0.022;
    if (full) {
        // Polished gold: light on the left, deep on the right, a highlight down the bowl.
        cairo_pattern_t* gold = cairo_pattern_create_linear(CUP * 0.2, 0, CUP * 0.8, 0);
        cairo_pattern_add_color_stop_rgb(gold, 0.0, 1.0, 0.93, 0.62);
        cairo_pattern_add_color_stop_rgb(gold, 0.45, 0.89, 0.70, 0.17);
        cairo_pattern_add_color_stop_rgb(gold, 1.0, 0.48, 0.34, 0.03);
        cairo_set_source(cr, gold);
        strokeHandles(cr, CUP * 0.045);
        cupPath(cr);
        cairo_set_source(cr, gold);
        cairo_fill_preserve(cr);
        Cardart::setColour(cr, Cardart::hex(0x5A3C06));
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
        cairo_pattern_destroy(gold);
        cairo_new_path(cr);
        cairo_move_to(cr, CUP * 0.34, CUP * 0.17);
        cairo_curve_to(cr, CUP * 0.34, CUP * 0.36, CUP * 0.38, CUP * 0.46, CUP * 0.44, CUP * 0.52);
        cairo_set_line_width(cr, CUP * 0.03);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
        cairo_stroke(cr);
    } else {
        // Empty: a faint glass body with a pale outline, so the gold has a place to fill.
        cairo_set_source_rgba(cr, 0.85, 0.88, 0.9, 0.45);
        strokeHandles(cr, CUP * 0.045);
        cupPath(cr);
        cairo_set_source_rgba(cr, 0.75, 0.8, 0.85, 0.18);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0.9, 0.92, 0.95, 0.7);
        cairo_set_line_width(cr, line);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return picture;
}

} // namespace

cairo_surface_t* drawEmptyCup()
{
    return drawCup(false);
}

cairo_surface_t* drawFullCup()
{
    return drawCup(true);
}

} // namespace Achievementart

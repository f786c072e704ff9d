#include "Suits.h"

#include <cmath>

namespace Cardart {

namespace {

// The outlines in a unit box: x from -0.5 to 0.5, y from -0.52 to 0.52 (down is positive).

void heart(cairo_t* cr)
{
    cairo_move_to(cr, 0, 0.50);
    cairo_curve_to(cr, -0.10, 0.36, -0.50, 0.10, -0.50, -0.17);
    cairo_curve_to(cr, -0.50, -0.39, -0.36, -0.50, -0.245, -0.50);
    cairo_curve_to(cr, -0.12, -0.50, -0.03, -0.43, 0, -0.31);
    cairo_curve_to(cr, 0.03, -0.43, 0.12, -0.50, 0.245, -0.50);
    cairo_curve_to(cr, 0.36, -0.50, 0.50, -0.39, 0.50, -0.17);
    cairo_curve_to(cr, 0.50, 0.10, 0.10, 0.36, 0, 0.50);
    cairo_close_path(cr);
}

void diamond(cairo_t* cr)
{
    cairo_move_to(cr, 0, -0.52);
    cairo_curve_to(cr, 0.12, -0.33, 0.25, -0.16, 0.42, 0);
    cairo_curve_to(cr, 0.25, 0.16, 0.12, 0.33, 0, 0.52);
    cairo_curve_to(cr, -0.12, 0.33, -0.25, 0.16, -0.42, 0);
    cairo_curve_to(cr, -0.25, -0.16, -0.12, -0.33, 0, -0.52);
    cairo_close_path(cr);
}

// The flared stem of spades and clubs, from the body down to the foot at y = 0.52.
void stem(cairo_t* cr, double top)
{
    // Clockwise like the bodies and the lobes, so the overlaps fill under the non-zero rule.
    cairo_move_to(cr, 0.045, top);
    cairo_curve_to(cr, 0.05, 0.36, 0.12, 0.47, 0.22, 0.52);
    cairo_line_to(cr, -0.22, 0.52);
    cairo_curve_to(cr, -0.12, 0.47, -0.05, 0.36, -0.045, top);
    cairo_close_path(cr);
}

void spade(cairo_t* cr)
{
    cairo_move_to(cr, 0, -0.52);
    cairo_curve_to(cr, 0.10, -0.36, 0.50, -0.12, 0.50, 0.13);
    cairo_curve_to(cr, 0.50, 0.31, 0.37, 0.41, 0.245, 0.41);
    cairo_curve_to(cr, 0.14, 0.41, 0.05, 0.35, 0, 0.25);
    cairo_curve_to(cr, -0.05, 0.35, -0.14, 0.41, -0.245, 0.41);
    cairo_curve_to(cr, -0.37, 0.41, -0.50, 0.31, -0.50, 0.13);
    cairo_curve_to(cr, -0.50, -0.12, -0.10, -0.36, 0, -0.52);
    cairo_close_path(cr);
    stem(cr, 0.2);
}

void club(cairo_t* cr)
{
    const double r = 0.235;
    const double centres[3][2] = {{0, -0.265}, {-0.265, 0.095}, {0.265, 0.095}};
    for (const auto& c : centres) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, c[0], c[1], r, 0, 2 * M_PI);
    }
    // The heart of the leaf, filling the gap between the three lobes.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0.02, 0.15, 0, 2 * M_PI);
    stem(cr, 0.1);
}

} // namespace

void suitPath(cairo_t* cr, int suit, double x, double y, double width, bool upsideDown)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width, width);
    if (upsideDown)
        cairo_rotate(cr, M_PI);
    switch (suit) {
    case CLUBS: club(cr); break;
    case DIAMONDS: diamond(cr); break;
    case SPADES: spade(cr); break;
    default: heart(cr); break;
    }
    cairo_restore(cr);
}

} // namespace Cardart

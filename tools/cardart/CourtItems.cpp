// What the court figures hold: swords, sceptres, axes, halberds, torches, banners and arrows
// held upright through the fist, and orbs, flowers and fans held before the chest (see
// CourtFigure.h for the figure's box).

#include "CourtFigure.h"

#include "Suits.h"

#include <cmath>

namespace Cardart {

namespace {

// These stay the same for every figure; gold, cloth and outline colours come from the CourtInk
// passed in, so a change of palette leaves the steel, wood and leaves alone.
const Rgb STEEL = {0.85, 0.87, 0.90};
const Rgb STEEL_DARK = {0.36, 0.39, 0.45};
const Rgb WOOD = {0.50, 0.32, 0.17};
const Rgb WOOD_DARK = {0.27, 0.16, 0.08};
const Rgb LEAF = {0.18, 0.47, 0.22};
const Rgb LEAF_DARK = {0.08, 0.25, 0.10};

// Uses up the current path, as fillAndStroke does. The items rely on that: a cairo_arc that
// follows starts on an empty path, so no line joins it to the shape before.
void goldShape(cairo_t* cr, const CourtInk& ink)
{
    fillAndStroke(cr, ink.gold, ink.goldDark, 0.7);
}

// A straight shaft from y0 up to y1 at x, `width` wide.
void shaft(cairo_t* cr, double x, double y0, double y1, double width, const Rgb& fill, const Rgb& line)
{
    // y grows downwards, so y1 is the top edge and must be the smaller value for the height y0 -
    // y1 to be positive.
    cairo_rectangle(cr, x - width / 2, y1, width, y0 - y1);
    fillAndStroke(cr, fill, line, 0.7);
}

// A steel blade: fill, then a lighter half along its length for the edge's shine.
void steel(cairo_t* cr)
{
    fillAndStroke(cr, STEEL, STEEL_DARK, 0.8);
}

void leaf(cairo_t* cr, double x, double y, double angle, double length)
{
    // The leaf is laid along the x axis from its root at (x, y) and then turned; with y downwards,
    // a negative angle lifts the tip of a leaf that points right. The saved state doesn't include
    // the path, so the outline survives cairo_restore and is painted in the caller's coordinates.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -length * 0.35, length * 0.75, -length * 0.3, length, 0);
    cairo_curve_to(cr, length * 0.75, length * 0.3, length * 0.3, length * 0.35, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
    fillAndStroke(cr, LEAF, LEAF_DARK, 0.6);
}

// [SECTION] Upright items

void sword(cairo_t* cr, const CourtInk& ink, double x, double y)
{
    // The guard sits 6.5 above the fist's centre while the point stays at height 5, so a lower
    // hand gives a longer blade. The taper begins at 14, which needs y to be greater than 20.5.
    const double guard = y - 6.5;
    cairo_move_to(cr, x - 2.4, guard);
    cairo_line_to(cr, x - 2.1, 14);
    cairo_line_to(cr, x, 5);
    cairo_line_to(cr, x + 2.1, 14);
    cairo_line_to(cr, x + 2.4, guard);
    cairo_close_path(cr);
    steel(cr);
    // The groove stops at 14, where the blade starts to narrow.
    cairo_move_to(cr, x, guard - 1);
    cairo_line_to(cr, x, 14);
    setColour(cr, STEEL_DARK, 0.8);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    // The grip runs from the guard to y + 7.5. The guard and the pommel at y + 8 are painted after
    // it and hide both of its ends.
    cairo_rectangle(cr, x - 1.6, guard, 3.2, 14);
    fillAndStroke(cr, WOOD, WOOD_DARK, 0.6);
    roundedRect(cr, x - 9, guard - 1.3, 18, 2.6, 1.2);
    goldShape(cr, ink);
    cairo_arc(cr, x - 9.2, guard, 1.8, 0, 2 * M_PI);
    goldShape(cr, ink);
    cairo_arc(cr, x + 9.2, guard, 1.8, 0, 2 * M_PI);
    goldShape(cr, ink);
    cairo_arc(cr, x, y + 8, 2.6, 0, 2 * M_PI);
    goldShape(cr, ink);
}

void sceptre(cairo_t* cr, const CourtInk& ink, double x, double y)
{
    // The head and the upper three knobs have fixed heights; only the foot and its knob follow the
    // hand, 14 below it.
    shaft(cr, x, y + 14, 20, 2.6, ink.gold, ink.goldDark);
    for (double ky : {34.0, 52.0, 70.0, y + 14}) {
        ellipsePath(cr, x, ky, 2.6, 1.8);
        goldShape(cr, ink);
    }
    // A fleur on a ball.
    cairo_arc(cr, x, 20, 3, 0, 2 * M_PI);
    goldShape(cr, ink);
    // The fleur is measured upwards from base in fractions of h and w: its tip is at 17.5 - 12 =
    // 5.5 and its foot at 17.5 - 1.2 = 16.3, just above the top of the ball at 17. The right half
    // is traced down from the tip, then the left half back up with mirrored offsets.
    const double base = 17.5, h = 12, w = 6.5;
    cairo_move_to(cr, x, base - h);
    cairo_curve_to(cr, x + w * 0.45, base - h * 0.7, x + w * 0.4, base - h * 0.4, x + w * 0.1, base - h * 0.25);
    cairo_curve_to(cr, x + w * 0.5, base - h * 0.6, x + w * 1.1, base - h * 0.5, x + w * 0.9, base - h * 0.1);
    cairo_line_to(cr, x - w * 0.9, base - h * 0.1);
    cairo_curve_to(cr, x - w * 1.1, base - h * 0.5, x - w * 0.5, base - h * 0.6, x - w * 0.1, base - h * 0.25);
    cairo_curve_to(cr, x - w * 0.4, base - h * 0.4, x - w * 0.45, base - h * 0.7, x, base - h);
    cairo_close_path(cr);
    goldShape(cr, ink);
    cairo_arc(cr, x, 20, 1.2, 0, 2 * M_PI);
    setColour(cr, ink.main);
    cairo_fill(cr);
}

void axe(cairo_t* cr, const CourtInk& ink, double x, double y, int side)
{
    // The axe head keeps its height whatever the hand does; only the foot of the shaft moves with
    // y.
    shaft(cr, x, y + 20, 9, 3.2, WOOD, WOOD_DARK);
    // The sign mirrors each offset of the blade: 1 puts it to the right of the shaft and -1 to the
    // left. Other values would stretch or flatten it. The spike and the collars are symmetrical
    // and don't need it.
    const double s = side;
    // The bearded blade curving outwards, and a short spike on top.
    cairo_move_to(cr, x + s * 1.6, 12);
    // The blade's root spans 12 to 22 at an offset of 1.6, half the shaft's width of 3.2, so it
    // meets the wood without a gap. The cutting edge reaches further both ways, from 6 down to 33.
    cairo_curve_to(cr, x + s * 6, 12, x + s * 9, 9, x + s * 12, 6);
    cairo_curve_to(cr, x + s * 16, 13, x + s * 16, 25, x + s * 12.5, 33);
    cairo_curve_to(cr, x + s * 9, 29, x + s * 6, 24, x + s * 1.6, 22);
    cairo_close_path(cr);
    steel(cr);
    // The shine follows the cutting edge a little inside it, so the dark outline stays visible.
    cairo_move_to(cr, x + s * 11.5, 8);
    cairo_curve_to(cr, x + s * 14.5, 14, x + s * 14.5, 24, x + s * 11.8, 30.5);
    setColour(cr, hex(0xFFFFFF), 0.8);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_move_to(cr, x - 1.6, 9);
    cairo_line_to(cr, x, 2);
    cairo_line_to(cr, x + 1.6, 9);
    cairo_close_path(cr);
    steel(cr);
    // The two collars are painted last and are wider than the shaft (4.6 against 3.2), so they lap
    // over the root of the blade and seem to bind it on.
    for (double by : {13.5, 20.5}) {
        cairo_rectangle(cr, x - 2.3, by, 4.6, 1.6);
        goldShape(cr, ink);
    }
}

void halberd(cairo_t* cr, const CourtInk& ink, double x, int side)
{
    // There is no y parameter: the pole spans 121 to 12 whatever the height of the fist, and only
    // x follows the hand.
    shaft(cr, x, 121, 12, 2.6, WOOD, WOOD_DARK);
    const double s = side;
    // The spear point, the axe blade outwards and the hook inwards.
    cairo_move_to(cr, x, 0.5);
    cairo_curve_to(cr, x + 2.6, 5, x + 2.4, 10, x + 1.3, 14);
    cairo_line_to(cr, x - 1.3, 14);
    cairo_curve_to(cr, x - 2.4, 10, x - 2.6, 5, x, 0.5);
    cairo_close_path(cr);
    steel(cr);
    // The axe blade takes +s and the hook below takes -s, so they are on opposite sides for either
    // value of side. Both start 1.3 from the centre, half the pole's width of 2.6.
    cairo_move_to(cr, x + s * 1.3, 14);
    cairo_line_to(cr, x + s * 10, 11);
    cairo_curve_to(cr, x + s * 12.5, 16, x + s * 12.5, 22, x + s * 10, 27);
    cairo_line_to(cr, x + s * 1.3, 24);
    cairo_close_path(cr);
    steel(cr);
    cairo_move_to(cr, x - s * 1.3, 16);
    cairo_curve_to(cr, x - s * 5, 16, x - s * 7, 14, x - s * 8, 11.5);
    cairo_curve_to(cr, x - s * 6.5, 17, x - s * 4, 20, x - s * 1.3, 21);
    cairo_close_path(cr);
    steel(cr);
    // A tassel under the head.
    cairo_rectangle(cr, x - 2.2, 27, 4.4, 2.2);
    goldShape(cr, ink);
    cairo_move_to(cr, x - 2, 29.2);
    cairo_line_to(cr, x - 3.2, 37);
    cairo_line_to(cr, x + 3.2, 37);
    cairo_line_to(cr, x + 2, 29.2);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.main, ink.line, 0.6);
}

void torch(cairo_t* cr, const CourtInk& ink, double x, double y)
{
    // The handle widens from 3.2 at its foot to 6.4 under the cup. The foot follows the hand,
    // while the top, the bands and the flame keep their heights.
    cairo_move_to(cr, x - 1.6, y + 12);
    cairo_line_to(cr, x - 3.2, 38);
    cairo_line_to(cr, x + 3.2, 38);
    cairo_line_to(cr, x + 1.6, y + 12);
    cairo_close_path(cr);
    fillAndStroke(cr, WOOD, WOOD_DARK, 0.7);
    for (double by : {48.0, 62.0, 76.0}) {
        cairo_rectangle(cr, x - 3, by, 6, 1.8);
        goldShape(cr, ink);
    }
    // The flame: three tongues of fire, deep to pale.
    const unsigned colours[3] = {0xD9481A, 0xF29A2E, 0xFFE9A0};
    for (int i = 0; i < 3; ++i) {
        // Each tongue is narrower and starts its tip lower than the one before: k is 1, 0.72 and
        // 0.44, and the middle tips are at 8, 13 and 18. All share the base at 33, so the paler
        // ones lie inside the deeper and must be painted after them.
        const double k = 1.0 - i * 0.28;
        cairo_move_to(cr, x - 7 * k, 33);
        cairo_curve_to(cr, x - 9 * k, 26, x - 4 * k, 22, x - 5 * k, 15 + i * 4);
        cairo_curve_to(cr, x - 2 * k, 19, x - 1 * k, 16, x, 8 + i * 5);
        cairo_curve_to(cr, x + 2 * k, 15, x + 5 * k, 16, x + 5 * k, 19 + i * 3);
        cairo_curve_to(cr, x + 8 * k, 24, x + 9 * k, 28, x + 7 * k, 33);
        cairo_close_path(cr);
        // Only the outermost tongue gets an outline; lines round the inner ones would cut the
        // flame into separate pieces.
        if (i == 0)
            fillAndStroke(cr, hex(colours[i]), hex(0x7A2508), 0.7);
        else {
            setColour(cr, hex(colours[i]));
            cairo_fill(cr);
        }
    }
    // The cup comes last because it covers the flat bottom of the flame at 33 and the top of the
    // handle at 38.
    cairo_move_to(cr, x - 7, 32);
    cairo_line_to(cr, x + 7, 32);
    cairo_line_to(cr, x + 4.5, 39);
    cairo_line_to(cr, x - 4.5, 39);
    cairo_close_path(cr);
    goldShape(cr, ink);
}

void banner(cairo_t* cr, const CourtInk& ink, double x, int side)
{
    shaft(cr, x, 121, 6, 2.4, WOOD, WOOD_DARK);
    const double s = -side; // the flag flies towards the middle and droops over the pole's side
    // The edge on the pole runs from 8 to 30. The free end is notched: its corners are 22 and 23
    // away from the pole, the notch between them only 17.
    cairo_move_to(cr, x, 8);
    cairo_curve_to(cr, x - s * 8, 6, x - s * 14, 10, x - s * 22, 8);
    cairo_line_to(cr, x - s * 17, 19);
    cairo_line_to(cr, x - s * 23, 31);
    cairo_curve_to(cr, x - s * 14, 32, x - s * 8, 28, x, 30);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.main, ink.line, COURT_LINE * 0.8);
    cairo_move_to(cr, x - s * 2, 10.5);
    cairo_line_to(cr, x - s * 2, 27.5);
    setColour(cr, ink.gold);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    setColour(cr, ink.white);
    // suitPath only adds the outline, so the fill after it paints the symbol in the white set
    // above. The height 19 is the middle of the flag's edge on the pole, (8 + 30) / 2.
    suitPath(cr, ink.suit, x - s * 10, 19, 8);
    cairo_fill(cr);
    cairo_arc(cr, x, 5, 2.3, 0, 2 * M_PI);
    goldShape(cr, ink);
    // The spike's tip is at y = -1, so the banner needs a little room above the zero line.
    cairo_move_to(cr, x - 1.4, 3.5);
    cairo_line_to(cr, x, -1);
    cairo_line_to(cr, x + 1.4, 3.5);
    cairo_close_path(cr);
    goldShape(cr, ink);
}

void arrow(cairo_t* cr, const CourtInk& ink, double x)
{
    shaft(cr, x, 121, 14, 1.8, hex(0xC89B5C), WOOD_DARK);
    cairo_move_to(cr, x, 4);
    cairo_line_to(cr, x + 3.6, 15);
    cairo_line_to(cr, x, 13);
    cairo_line_to(cr, x - 3.6, 15);
    cairo_close_path(cr);
    steel(cr);
    // The two vanes are mirror images. They start 0.8 from the centre, inside the shaft's half
    // width of 0.9, so no gap shows between feather and wood.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, x + side * 0.8, 104);
        cairo_curve_to(cr, x + side * 4.5, 106, x + side * 5, 110, x + side * 4.5, 118);
        cairo_line_to(cr, x + side * 0.8, 115);
        cairo_close_path(cr);
        fillAndStroke(cr, ink.second, ink.line, 0.6);
    }
    cairo_rectangle(cr, x - 1.4, 16, 2.8, 1.6);
    goldShape(cr, ink);
}

// [SECTION] Items held before the chest

// A flower's stem from below the fist up to its bloom at (bx, by), with leaves.
void stem(cairo_t* cr, double x, double y, double bx, double by, int side, double width)
{
    const double s = side;
    // The curve ends 4.5 below the bloom's centre. The callers paint the bloom after the stem, and
    // its petals reach lower than that, so the cut end is hidden.
    cairo_move_to(cr, x, y + 7);
    cairo_curve_to(cr, x + s * 1.2, y - 7, bx + s * 1.5, by + 13, bx, by + 4.5);
    setColour(cr, LEAF_DARK);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    // The angle for the other side is the mirror image: -0.8 points right and up, M_PI + 0.8 left
    // and up. The second, smaller leaf goes the opposite way and sits higher on the stem.
    leaf(cr, x + s * 0.5, y - 8, s > 0 ? -0.8 : M_PI + 0.8, 8);
    leaf(cr, x - s * 0.2, y - 13, s > 0 ? M_PI + 0.7 : -0.7, 6);
}

void orb(cairo_t* cr, const CourtInk& ink, double x, double y)
{
    // The ball's lowest point is at y - 11 + 8.5 = y - 2.5, so it seems to rest on the hand.
    const double cy = y - 11, r = 8.5;
    cairo_arc(cr, x, cy, r, 0, 2 * M_PI);
    goldShape(cr, ink);
    // The highlight starts up and to the left of the centre and is fully clear halfway out, so the
    // same disc can be painted over the gold without tinting its rim.
    cairo_pattern_t* shine = cairo_pattern_create_radial(x - 2.5, cy - 3, 0, x, cy, r);
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.6);
    cairo_pattern_add_color_stop_rgba(shine, 0.5, 1, 1, 1, 0);
    cairo_arc(cr, x, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
    // The band round the middle and the half band over the top, set with stones.
    cairo_move_to(cr, x - r, cy);
    cairo_curve_to(cr, x - r, cy + 3, x + r, cy + 3, x + r, cy);
    setColour(cr, ink.goldDark);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // The colour and width of the first band still apply, since a stroke clears only the path. The
    // first band sags to cy + 2.25 in the middle, so a start at cy + 1.6 lies within its width of
    // 2.2 and the two join.
    cairo_move_to(cr, x, cy + 1.6);
    cairo_line_to(cr, x, cy - r);
    cairo_stroke(cr);
    cairo_arc(cr, x, cy + 1.6, 1.5, 0, 2 * M_PI);
    setColour(cr, ink.second);
    cairo_fill(cr);
    // Both bars of the cross go into one path and are painted together; the upright reaches 0.5
    // into the ball so that it doesn't float.
    cairo_rectangle(cr, x - 1, cy - r - 7, 2, 7.5);
    cairo_rectangle(cr, x - 3.2, cy - r - 5, 6.4, 1.8);
    goldShape(cr, ink);
}

void rose(cairo_t* cr, double x, double y, int side)
{
    // The bloom leans 4 away from `side` and keeps its height of 77, so the stem's length depends
    // on the hand.
    const double bx = x - side * 4, by = 77;
    stem(cr, x, y, bx, by, side, 1.6);
    // Rings of petals round a tight bud.
    const Rgb red = hex(0xC4162E), deep = hex(0x7D0B1C);
    for (int ring = 0; ring < 3; ++ring) {
        const double r = 6.2 - ring * 1.9;
        const int petals = 5;
        for (int k = 0; k < petals; ++k) {
            // Petals are 72 degrees apart and each ring is turned about 34 degrees from the last,
            // nearly half a step, so its petals cover the gaps between those of the larger ring
            // beneath.
            const double a = k * 2 * M_PI / petals + ring * 0.6;
            // Without a new sub-path, cairo_arc would draw a line from the end of one petal to the
            // start of the next.
            cairo_new_sub_path(cr);
            cairo_arc(cr, bx + std::cos(a) * r * 0.45, by + std::sin(a) * r * 0.45, r * 0.62, 0, 2 * M_PI);
        }
        fillAndStroke(cr, mix(red, hex(0xFFFFFF), ring * 0.12), deep, 0.5);
    }
    cairo_arc(cr, bx, by, 1.1, 0, 1.6 * M_PI);
    setColour(cr, deep);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

void tulip(cairo_t* cr, const CourtInk& ink, double x, double y, int side)
{
    const double bx = x - side * 3, by = 76;
    stem(cr, x, y, bx, by, side, 1.5);
    // Three petals: the two outer ones, then the middle one in front.
    const Rgb petal = hex(0xF4C84A), edge = hex(0xD2502A);
    // k mirrors the outer petals about bx, where they meet; the middle petal is painted later and
    // hides the seam.
    for (int k = -1; k <= 1; k += 2) {
        cairo_move_to(cr, bx, by + 6);
        cairo_curve_to(cr, bx + k * 6.5, by + 5, bx + k * 6.5, by - 3, bx + k * 4.5, by - 7);
        cairo_curve_to(cr, bx + k * 3, by - 3, bx + k * 1, by - 3, bx, by - 1);
        cairo_close_path(cr);
        fillAndStroke(cr, petal, ink.line, 0.6);
    }
    cairo_move_to(cr, bx - 3.6, by + 5.5);
    cairo_curve_to(cr, bx - 4.5, by - 1, bx - 2, by - 6, bx, by - 8);
    cairo_curve_to(cr, bx + 2, by - 6, bx + 4.5, by - 1, bx + 3.6, by + 5.5);
    cairo_curve_to(cr, bx + 1.5, by + 7, bx - 1.5, by + 7, bx - 3.6, by + 5.5);
    cairo_close_path(cr);
    fillAndStroke(cr, petal, ink.line, 0.6);
    setColour(cr, edge, 0.85);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, bx - 1.6, by - 5.5);
    cairo_line_to(cr, bx, by - 8);
    cairo_line_to(cr, bx + 1.6, by - 5.5);
    cairo_stroke(cr);
}

void fan(cairo_t* cr, const CourtInk& ink, double x, double y)
{
    // With y downwards these angles, 198 to 342 degrees, sweep over the top. Twelve pleats share
    // the 144 degrees, 12 each: the first runs from 198 to 210.
    const double px = x, py = y - 1, r = 21, from = M_PI * 1.1, to = M_PI * 1.9;
    const int pleats = 12;
    for (int i = 0; i < pleats; ++i) {
        const double a0 = from + (to - from) * i / pleats, a1 = from + (to - from) * (i + 1) / pleats;
        cairo_move_to(cr, px + std::cos(a0) * 6, py + std::sin(a0) * 6);
        cairo_line_to(cr, px + std::cos(a0) * r, py + std::sin(a0) * r);
        // Both control points are the same spot 1.8 beyond the rim, halfway between the pleat's
        // edges, which gives each pleat a slightly bulging end.
        cairo_curve_to(cr, px + std::cos((a0 + a1) / 2) * (r + 1.8), py + std::sin((a0 + a1) / 2) * (r + 1.8),
                       px + std::cos((a0 + a1) / 2) * (r + 1.8), py + std::sin((a0 + a1) / 2) * (r + 1.8),
                       px + std::cos(a1) * r, py + std::sin(a1) * r);
        cairo_line_to(cr, px + std::cos(a1) * 6, py + std::sin(a1) * 6);
        cairo_close_path(cr);
        fillAndStroke(cr, i % 2 ? ink.second : mix(ink.white, ink.second, 0.15), ink.line, 0.5);
    }
    // A painted band across the pleats and the gold ribs' ends at the pivot.
    cairo_new_path(cr);
    cairo_arc(cr, px, py, r - 5, from, to);
    setColour(cr, ink.gold);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // The same arc is stroked again, thin and dark, so that the wide gold band shows a line along
    // its middle.
    cairo_arc(cr, px, py, r - 5, from, to);
    setColour(cr, ink.goldDark);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
    cairo_move_to(cr, px, py);
    // The wedge's radius of 6.5 covers the inner ends of the pleats, which stop at 6.
    cairo_arc(cr, px, py, 6.5, from, to);
    cairo_close_path(cr);
    goldShape(cr, ink);
}

} // namespace

// Finds the hand once and passes it to the one function for the look's item; an item without a
// case draws nothing. The halberd, banner and arrow take only the hand's x because their poles
// have fixed ends. The current path should be empty on entry, or what is left in it is painted
// with the item's first shape.
void drawItem(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const Point hand = handPoint(look);
    switch (look.item) {
    case ITEM_SWORD: sword(cr, ink, hand.x, hand.y); break;
    case ITEM_SCEPTRE: sceptre(cr, ink, hand.x, hand.y); break;
    case ITEM_AXE: axe(cr, ink, hand.x, hand.y, look.itemSide); break;
    case ITEM_ORB: orb(cr, ink, hand.x, hand.y); break;
    case ITEM_ROSE: rose(cr, hand.x, hand.y, look.itemSide); break;
    case ITEM_FAN: fan(cr, ink, hand.x, hand.y); break;
    case ITEM_TULIP: tulip(cr, ink, hand.x, hand.y, look.itemSide); break;
    case ITEM_HALBERD: halberd(cr, ink, hand.x, look.itemSide); break;
    case ITEM_TORCH: torch(cr, ink, hand.x, hand.y); break;
    case ITEM_BANNER: banner(cr, ink, hand.x, look.itemSide); break;
    case ITEM_ARROW: arrow(cr, ink, hand.x); break;
    }
}

} // namespace Cardart

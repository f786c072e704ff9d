// The campaign map's pictures (MapPictures.h).

#include "MapPictures.h"

#include "MapLayout.h"
#include "Paint.h"

#include <cmath>
#include <cstdint>
#include <vector>

using namespace Cardart;

namespace Mapart {

namespace {

// Paints the campaign map and its small pictures with Cairo, each on a new transparent surface
// that the caller receives and must destroy. drawLandscape multiplies the layout's fractions by
// MAP_W and MAP_H, so road, mill and lookout follow MapLayout.h, while shrines, flags, stones,
// medals and frame strips are drawn in pixels of their own. Everything is laid back to front, so
// the order of calls decides what covers what. The helpers share one context, so line widths, caps
// and colours set in one place carry over until they are set again or restored.
constexpr double PI = 3.14159265358979323846;

// The four gods' colours, by chapter: the Lantern Keeper's amber, the Wind Weaver's sky blue,
// the River Mother's teal and the Old Oak's leaf green.
const unsigned GOD_COLOURS[CHAPTERS] = {0xF0A63A, 0x7FBCE8, 0x35AFA6, 0x7DBA4A};

cairo_surface_t* newSurface(int w, int h)
{
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
}

// [SECTION] The landscape

// The road's points in map pixels: the first shrine, every level stone with the shrine of the
// next chapter before its row, and the lookout.
std::vector<MapPoint> roadPoints()
{
    // Shrine c lands at index 9c and its stones at 9c + 1 to 9c + 8, which with the lookout makes
    // 37 points. This is the order of travel, and smoothPath joins the points just as they come.
    std::vector<MapPoint> points;
    for (int chapter = 0; chapter < CHAPTERS; ++chapter) {
        points.push_back(SHRINES[chapter]);
        for (int level = 0; level < LEVELS; ++level)
            points.push_back(levelStone(chapter, level));
    }
    points.push_back(LOOKOUT);
    for (MapPoint& point : points)
        point = {point.x * MAP_W, point.y * MAP_H};
    return points;
}

// A smooth path through the points (a Catmull-Rom curve as Bezier pieces).
void smoothPath(cairo_t* cr, const std::vector<MapPoint>& p)
{
    cairo_move_to(cr, p[0].x, p[0].y);
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        // The first and last points have no neighbour beyond them, so the end point itself stands
        // in for the missing one. The list must hold at least one point.
        const MapPoint& before = p[i == 0 ? 0 : i - 1];
        const MapPoint& after = p[i + 2 < p.size() ? i + 2 : i + 1];
        // Each control point is set off by a sixth of the step between the points on either side,
        // so the curve leaves a point in the direction in which it arrived and shows no corner.
        // With x at 0, 60 and 120, the first piece has its controls at 10 and 40.
        cairo_curve_to(cr, p[i].x + (p[i + 1].x - before.x) / 6, p[i].y + (p[i + 1].y - before.y) / 6,
                       p[i + 1].x - (after.x - p[i].x) / 6, p[i + 1].y - (after.y - p[i].y) / 6, p[i + 1].x,
                       p[i + 1].y);
    }
}

void drawRoad(cairo_t* cr)
{
    const std::vector<MapPoint> points = roadPoints();
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    const struct {
        double width;
        unsigned colour;
        double alpha;
    } strokes[] = {{34, 0x2E4A22, 0.35}, {26, 0x7A5A32, 1.0}, {20, 0xD2B072, 1.0}, {6, 0xE6CD96, 0.6}};
    // Widest first, so each narrower stroke leaves the one below showing on both sides: 26 over 34
    // leaves 4 pixels of shade, and 20 over 26 leaves 3 of dark edge. cairo_stroke uses up the
    // path, so it is built again on each pass.
    for (const auto& stroke : strokes) {
        smoothPath(cr, points);
        cairo_set_line_width(cr, stroke.width);
        setColour(cr, hex(stroke.colour), stroke.alpha);
        cairo_stroke(cr);
    }
}

// A tree seen from above: its shadow, then a crown of three shades.
void tree(cairo_t* cr, double x, double y, double r, Scatter& scatter)
{
    ellipsePath(cr, x + r * 0.35, y + r * 0.45, r * 1.05, r * 0.8);
    setColour(cr, hex(0x1E3316), 0.45);
    cairo_fill(cr);
    const Rgb dark = hex(0x2F5A26), mid = hex(0x3F7A32), light = hex(0x6FA64E);
    cairo_arc(cr, x, y, r, 0, 2 * PI);
    setColour(cr, mix(dark, mid, scatter.next()));
    cairo_fill(cr);
    cairo_arc(cr, x - r * 0.25, y - r * 0.25, r * 0.55, 0, 2 * PI);
    setColour(cr, light, 0.55);
    cairo_fill(cr);
}

// Trees scattered over a box (map fractions), larger ones first.
void forest(cairo_t* cr, double left, double top, double right, double bottom, int count, uint32_t seed)
{
    Scatter scatter(seed);
    for (int i = 0; i < count; ++i) {
        // x and y are taken in statements of their own, which fixes the order of the random
        // numbers: x, y, radius, then the crown's shade inside tree. Adding or dropping one would
        // change the later trees of the same forest.
        const double x = scatter.between(left, right) * MAP_W;
        const double y = scatter.between(top, bottom) * MAP_H;
        tree(cr, x, y, scatter.between(11, 19), scatter);
    }
}

// A cottage seen from the side, standing on (x, base).
void cottage(cairo_t* cr, double x, double base, double size)
{
    // Everything is a share of size and stands up from base: at 34 the walls are 34 by 20.4 and
    // the roof's peak is 37.4 above the ground.
    const double w = size, h = size * 0.6;
    cairo_rectangle(cr, x - w / 2, base - h, w, h);
    setColour(cr, hex(0xE8D9B8));
    cairo_fill(cr);
    cairo_move_to(cr, x - w * 0.62, base - h);
    cairo_line_to(cr, x, base - h - size * 0.5);
    cairo_line_to(cr, x + w * 0.62, base - h);
    cairo_close_path(cr);
    setColour(cr, hex(0xA8452E));
    cairo_fill(cr);
    cairo_rectangle(cr, x - w * 0.3, base - h * 0.7, w * 0.2, h * 0.3);
    setColour(cr, hex(0xFFC45A));
    cairo_fill(cr);
    cairo_rectangle(cr, x + w * 0.1, base - h * 0.65, w * 0.2, h * 0.65);
    setColour(cr, hex(0x5A3A22));
    cairo_fill(cr);
}

void drawWater(cairo_t* cr)
{
    const Rgb deep = hex(0x2C6E93), shallow = hex(0x4C97BE), sand = hex(0xCDB98A);
    // The river comes down the left edge into the lake beside the third shrine.
    cairo_move_to(cr, 0.035 * MAP_W, -10);
    // Ends at y = 336, inside the lake, whose water begins near y = 321 there. The lake is painted
    // afterwards and hides the river's round end.
    cairo_curve_to(cr, 0.06 * MAP_W, 0.12 * MAP_H, 0.005 * MAP_W, 0.25 * MAP_H, 0.03 * MAP_W, 0.42 * MAP_H);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 26);
    setColour(cr, sand);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 18);
    setColour(cr, shallow);
    cairo_stroke(cr);
    // Centred on the map's left edge, so only the right half shows. The water's ellipse below is
    // smaller and leaves about 12 pixels of sand as a shore.
    ellipsePath(cr, 0.0, 0.52 * MAP_H, 0.105 * MAP_W, 0.14 * MAP_H);
    setColour(cr, sand);
    cairo_fill(cr);
    cairo_pattern_t* lake = cairo_pattern_create_radial(0, 0.52 * MAP_H, 10, 0, 0.52 * MAP_H, 0.1 * MAP_W);
    cairo_pattern_add_color_stop_rgb(lake, 0, deep.r, deep.g, deep.b);
    cairo_pattern_add_color_stop_rgb(lake, 1, shallow.r, shallow.g, shallow.b);
    ellipsePath(cr, 0.0, 0.52 * MAP_H, 0.095 * MAP_W, 0.125 * MAP_H);
    cairo_set_source(cr, lake);
    cairo_fill(cr);
    cairo_pattern_destroy(lake);
    // Ripples.
    cairo_set_line_width(cr, 2);
    for (int i = 0; i < 4; ++i) {
        const double y = (0.44 + 0.045 * i) * MAP_H;
        cairo_move_to(cr, 0.01 * MAP_W, y);
        cairo_curve_to(cr, 0.025 * MAP_W, y - 4, 0.04 * MAP_W, y + 4, 0.055 * MAP_W, y);
        setColour(cr, hex(0xBFE3F2), 0.6);
        cairo_stroke(cr);
    }
}

// The windmill's tower below its hub (the sails turn in a window of their own).
void millTower(cairo_t* cr)
{
    const double x = MILL_HUB.x * MAP_W, y = MILL_HUB.y * MAP_H;
    cairo_move_to(cr, x - 14, y + 62);
    cairo_line_to(cr, x - 9, y - 4);
    cairo_line_to(cr, x + 9, y - 4);
    cairo_line_to(cr, x + 14, y + 62);
    cairo_close_path(cr);
    fillAndStroke(cr, hex(0xE6DCC6), hex(0x6B5A44), 2);
    cairo_move_to(cr, x - 12, y + 2);
    cairo_line_to(cr, x, y - 14);
    cairo_line_to(cr, x + 12, y + 2);
    cairo_close_path(cr);
    fillAndStroke(cr, hex(0x8A4A2E), hex(0x5A2E1C), 2);
    cairo_rectangle(cr, x - 4, y + 44, 8, 18);
    setColour(cr, hex(0x5A3A22));
    cairo_fill(cr);
}

// The lookout at the road's end: a ring of stones on the hilltop.
void lookout(cairo_t* cr)
{
    const double x = LOOKOUT.x * MAP_W, y = LOOKOUT.y * MAP_H;
    glow(cr, x, y, 60, hex(0xF4E6B0), 0.35);
    for (int i = 0; i < 8; ++i) {
        const double a = i * PI / 4;
        ellipsePath(cr, x + std::cos(a) * 26, y + std::sin(a) * 18, 6, 5);
        fillAndStroke(cr, hex(0xB8B2A4), hex(0x5E5A50), 1.5);
    }
}

} // namespace

// Works from the ground up: meadow, patches of light and dark, terraces, water, woods, road,
// buildings, and last the shade over all of them. A new layer has to go in at its own height.
cairo_surface_t* drawLandscape()
{
    cairo_surface_t* surface = newSurface(MAP_W, MAP_H);
    cairo_t* cr = cairo_create(surface);
    // Meadows, lighter toward the hilltop at the top.
    cairo_pattern_t* meadow = cairo_pattern_create_linear(0, 0, 0, MAP_H);
    cairo_pattern_add_color_stop_rgb(meadow, 0, 0.47, 0.62, 0.34);
    cairo_pattern_add_color_stop_rgb(meadow, 1, 0.30, 0.49, 0.25);
    cairo_set_source(cr, meadow);
    cairo_paint(cr);
    cairo_pattern_destroy(meadow);
    Scatter scatter(7);
    for (int i = 0; i < 70; ++i) {
        const bool light = scatter.next() < 0.5;
        glow(cr, scatter.between(0, MAP_W), scatter.between(0, MAP_H), scatter.between(40, 120),
                 light ? hex(0xA6C46E) : hex(0x2C4A22), 0.16);
    }
    // Terraces: a faint light band along each row, as the road climbs the hill.
    for (int chapter = 0; chapter < CHAPTERS; ++chapter) {
        cairo_rectangle(cr, 0, (ROW_Y[chapter] - 0.07) * MAP_H, MAP_W, 0.14 * MAP_H);
        cairo_pattern_t* band = cairo_pattern_create_linear(0, (ROW_Y[chapter] - 0.07) * MAP_H, 0,
                                                            (ROW_Y[chapter] + 0.07) * MAP_H);
        // Clear at both edges and strongest on the row's own line, so the band shows no border. At
        // 0.14 high against a row spacing of 0.24, the bands do not overlap.
        cairo_pattern_add_color_stop_rgba(band, 0, 1, 1, 0.85, 0);
        cairo_pattern_add_color_stop_rgba(band, 0.5, 1, 1, 0.85, 0.07);
        cairo_pattern_add_color_stop_rgba(band, 1, 1, 1, 0.85, 0);
        cairo_set_source(cr, band);
        cairo_fill(cr);
        cairo_pattern_destroy(band);
    }
    // Goes in before the road, because the road meets the shore: the third shrine's centre is at x
    // = 121.6, and the sand reaches to about 131 at that height.
    drawWater(cr);
    // Woods between the rows and in the corners, clear of the road.
    forest(cr, 0.80, 0.02, 0.99, 0.10, 9, 11);
    forest(cr, 0.22, 0.005, 0.78, 0.05, 10, 12);
    forest(cr, 0.25, 0.235, 0.72, 0.275, 9, 13);
    // The box holds the trees' centres, so up to 19 pixels of crown (0.024 of the height) come on
    // top. This one reaches up to 0.456, while the row above it ends near 0.436, which is 0.385 +
    // 0.03 plus half the road's 34 pixels. If a row moves, its woods must move too.
    forest(cr, 0.25, 0.48, 0.72, 0.52, 9, 14);
    forest(cr, 0.25, 0.72, 0.72, 0.76, 8, 15);
    forest(cr, 0.20, 0.965, 0.80, 0.995, 9, 16);
    forest(cr, 0.965, 0.05, 1.0, 0.40, 4, 17);
    drawRoad(cr);
    lookout(cr);
    millTower(cr);
    // The village round the first shrine, and a farm below the second.
    cottage(cr, 0.03 * MAP_W, 0.975 * MAP_H, 34);
    cottage(cr, 0.16 * MAP_W, 0.985 * MAP_H, 30);
    cottage(cr, 0.03 * MAP_W, 0.66 * MAP_H, 28);
    // Takes its x from CHIMNEY so that it stays below the smoke: the roof's peak is at 788 - 37.4
    // = 750.6, about 19 pixels under CHIMNEY's own height of 732.
    cottage(cr, CHIMNEY.x * MAP_W, 0.985 * MAP_H, 34);
    cottage(cr, 0.865 * MAP_W, 0.99 * MAP_H, 26);
    // A soft shade toward the edges.
    cairo_pattern_t* shade =
        cairo_pattern_create_radial(MAP_W / 2, MAP_H / 2, MAP_H * 0.45, MAP_W / 2, MAP_H / 2, MAP_W * 0.62);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0.05, 0.08, 0.03, 0.45);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    // The context holds a reference of its own; dropping it leaves the surface alive with the one
    // reference that goes to the caller.
    cairo_destroy(cr);
    return surface;
}

// [SECTION] Shrines and flags

namespace {

// The shrine's house: steps, walls with a lit door, and a roof in the god's colour.
void shrineHouse(cairo_t* cr, const Rgb& roof, double top)
{
    // x is measured from the middle but y is in fixed pixels, here and in the four shrines, so
    // another SHRINE_PX would centre them sideways without moving them up or down.
    const double c = SHRINE_PX / 2.0;
    roundedRect(cr, c - 82, 196, 164, 22, 6);
    fillAndStroke(cr, hex(0x9A948A), hex(0x4E4A44), 2.5);
    roundedRect(cr, c - 66, 180, 132, 20, 5);
    fillAndStroke(cr, hex(0xB4AEA2), hex(0x4E4A44), 2.5);
    // The height takes top off again, so the walls end at 182, on the upper step, wherever they
    // begin: 70 gives 110 to 182, and 120 gives 160 to 182. The side pillars end at 180 in the
    // same way, and top must stay below 136 to leave them any height.
    cairo_rectangle(cr, c - 54, top + 40, 108, 142 - top);
    fillAndStroke(cr, hex(0xE6DCC6), hex(0x5C5040), 2.5);
    roundedRect(cr, c - 18, 130, 36, 50, 14);
    fillAndStroke(cr, hex(0xFFCF6A), hex(0x7A4A1E), 2);
    for (double x : {c - 44, c + 32}) {
        cairo_rectangle(cr, x, top + 44, 12, 136 - top);
        fillAndStroke(cr, hex(0xC9BCA0), hex(0x5C5040), 1.5);
    }
    // The roof, its eaves curling up.
    cairo_move_to(cr, c - 86, top + 46);
    cairo_curve_to(cr, c - 60, top + 36, c - 30, top + 10, c, top - 12);
    cairo_curve_to(cr, c + 30, top + 10, c + 60, top + 36, c + 86, top + 46);
    cairo_curve_to(cr, c + 60, top + 40, c - 60, top + 40, c - 86, top + 46);
    cairo_close_path(cr);
    fillAndStroke(cr, roof, mix(roof, hex(0x000000), 0.55), 3);
}

void lanternShrine(cairo_t* cr, const Rgb& colour)
{
    const double c = SHRINE_PX / 2.0;
    glow(cr, c, 130, 110, colour, 0.45);
    shrineHouse(cr, hex(0xB0502E), 70);
    // The lantern under the eaves, glowing.
    cairo_move_to(cr, c, 104);
    cairo_line_to(cr, c, 116);
    setColour(cr, hex(0x3A2A1A));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    glow(cr, c, 130, 34, hex(0xFFE08A), 0.9);
    roundedRect(cr, c - 10, 116, 20, 26, 6);
    fillAndStroke(cr, colour, hex(0x6A3A10), 2);
}

void windShrine(cairo_t* cr, const Rgb& colour)
{
    const double c = SHRINE_PX / 2.0;
    // A tall tower with a weather vane.
    cairo_rectangle(cr, c - 30, 40, 60, 150);
    fillAndStroke(cr, hex(0xDCE4EA), hex(0x4A5560), 2.5);
    cairo_move_to(cr, c - 40, 44);
    cairo_line_to(cr, c, 4);
    cairo_line_to(cr, c + 40, 44);
    cairo_close_path(cr);
    fillAndStroke(cr, colour, hex(0x2A4A66), 3);
    cairo_move_to(cr, c, 4);
    cairo_line_to(cr, c, -4);
    cairo_set_line_width(cr, 3);
    setColour(cr, hex(0x2A2A2A));
    cairo_stroke(cr);
    for (double y : {70.0, 110.0}) {
        roundedRect(cr, c - 10, y, 20, 26, 9);
        fillAndStroke(cr, hex(0x2E4A66), hex(0x1E2E40), 1.5);
    }
    // Comes after the tower, so the low house hides its foot. With top at 120 the roof peaks at
    // 108, and the tower seems to rise out of it.
    shrineHouse(cr, colour, 120);
    // Gusts round the tower.
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 3; ++i) {
        const double y = 60 + 36 * i;
        cairo_move_to(cr, 14 + 8 * i, y);
        cairo_curve_to(cr, 40, y - 14, 60, y + 10, 84, y - 4);
        setColour(cr, hex(0xFFFFFF), 0.75);
        cairo_stroke(cr);
    }
}

void riverShrine(cairo_t* cr, const Rgb& colour)
{
    const double c = SHRINE_PX / 2.0;
    // A round pavilion over a pool.
    ellipsePath(cr, c, 206, 112, 34);
    setColour(cr, hex(0x4C97BE));
    cairo_fill(cr);
    cairo_set_line_width(cr, 2.5);
    for (int i = 0; i < 3; ++i) {
        ellipsePath(cr, c, 206, 40 + 24 * i, 10 + 7 * i);
        setColour(cr, hex(0xCFEAF5), 0.7 - 0.18 * i);
        cairo_stroke(cr);
    }
    // Set in after the pool, so the pillars' feet at 200 stand in the water, and before the beam
    // and roof, which cover their tops.
    for (double x : {c - 60, c - 22, c + 14, c + 52}) {
        cairo_rectangle(cr, x, 96, 10, 104);
        fillAndStroke(cr, hex(0xE6DCC6), hex(0x4E5A5A), 2);
    }
    cairo_rectangle(cr, c - 70, 90, 140, 12);
    fillAndStroke(cr, hex(0xD0C4A8), hex(0x4E5A5A), 2);
    ellipsePath(cr, c, 84, 92, 22);
    fillAndStroke(cr, colour, hex(0x1C5A55), 3);
    cairo_move_to(cr, c - 80, 80);
    cairo_curve_to(cr, c - 40, 60, c - 20, 30, c, 14);
    cairo_curve_to(cr, c + 20, 30, c + 40, 60, c + 80, 80);
    cairo_close_path(cr);
    fillAndStroke(cr, colour, hex(0x1C5A55), 3);
    glow(cr, c, 14, 14, hex(0xCFF5F0), 0.9);
}

void oakShrine(cairo_t* cr, const Rgb& colour)
{
    const double c = SHRINE_PX / 2.0;
    // A great oak over a small gate.
    cairo_move_to(cr, c - 26, 200);
    cairo_curve_to(cr, c - 16, 150, c - 18, 120, c - 10, 100);
    cairo_line_to(cr, c + 10, 100);
    cairo_curve_to(cr, c + 18, 120, c + 16, 150, c + 26, 200);
    cairo_close_path(cr);
    fillAndStroke(cr, hex(0x6A4A2A), hex(0x3A2614), 2.5);
    Scatter scatter(21);
    const Rgb dark = hex(0x2F5A26);
    for (int i = 0; i < 14; ++i) {
        // Distances are spread evenly from 0 to 60, which crowds the leaves toward the middle, and
        // the factors 1.4 and 0.8 make the crown wider than it is high. Painted after the trunk,
        // the leaves cover its top.
        const double a = scatter.between(0, 2 * PI), d = scatter.between(0, 60);
        cairo_arc(cr, c + std::cos(a) * d * 1.4, 78 + std::sin(a) * d * 0.8, scatter.between(28, 40), 0, 2 * PI);
        setColour(cr, mix(dark, colour, scatter.between(0.2, 0.9)));
        cairo_fill(cr);
    }
    // The gate at its roots.
    for (double x : {c - 40, c + 30}) {
        cairo_rectangle(cr, x, 150, 10, 56);
        fillAndStroke(cr, hex(0xB0502E), hex(0x5A2416), 2);
    }
    cairo_rectangle(cr, c - 52, 144, 104, 10);
    fillAndStroke(cr, hex(0xB0502E), hex(0x5A2416), 2);
    cairo_rectangle(cr, c - 46, 160, 92, 7);
    fillAndStroke(cr, hex(0xB0502E), hex(0x5A2416), 2);
}

} // namespace

cairo_surface_t* drawShrine(int chapter)
{
    cairo_surface_t* surface = newSurface(SHRINE_PX, SHRINE_PX);
    cairo_t* cr = cairo_create(surface);
    // The remainder makes chapter 4 use chapter 0's colour and shrine again instead of reading
    // past the table. It keeps the sign, so chapter must not be negative.
    const Rgb colour = hex(GOD_COLOURS[chapter % CHAPTERS]);
    ellipsePath(cr, SHRINE_PX / 2.0 + 10, 222, 110, 24);
    setColour(cr, hex(0x102008), 0.45);
    cairo_fill(cr);
    switch (chapter % CHAPTERS) {
    case 0:
        lanternShrine(cr, colour);
        break;
    case 1:
        windShrine(cr, colour);
        break;
    case 2:
        riverShrine(cr, colour);
        break;
    default:
        oakShrine(cr, colour);
        break;
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawFlag(int chapter)
{
    cairo_surface_t* surface = newSurface(FLAG_W, FLAG_H);
    cairo_t* cr = cairo_create(surface);
    const Rgb colour = hex(GOD_COLOURS[chapter % CHAPTERS]);
    cairo_rectangle(cr, 8, 6, 5, FLAG_H - 10);
    fillAndStroke(cr, hex(0x8A6A42), hex(0x3A2A18), 1.5);
    cairo_arc(cr, 10.5, 6, 5, 0, 2 * PI);
    fillAndStroke(cr, hex(0xF2C53D), hex(0x7A5A10), 1.5);
    // A swallow-tailed pennant, waving.
    cairo_move_to(cr, 13, 12);
    cairo_curve_to(cr, 30, 6, 44, 20, 60, 14);
    cairo_line_to(cr, 46, 28);
    cairo_line_to(cr, 60, 42);
    cairo_curve_to(cr, 44, 48, 30, 36, 13, 44);
    cairo_close_path(cr);
    fillAndStroke(cr, colour, mix(colour, hex(0x000000), 0.55), 2);
    cairo_arc(cr, 28, 28, 5, 0, 2 * PI);
    setColour(cr, hex(0xFFF6DC), 0.9);
    cairo_fill(cr);
    cairo_destroy(cr);
    return surface;
}

// [SECTION] Level stones and medals

namespace {

// The metal of a medal: 0 bronze, 1 silver, 2 gold.
Rgb metal(int medal)
{
    // Only 0 to 2 may come in. Callers pass state - STONE_BRONZE or medal - MEDAL_BRONZE, so both
    // enums must list bronze, silver and gold one after another.
    static const unsigned METALS[3] = {0xC8803A, 0xD8DEE4, 0xF2C53D};
    return hex(METALS[medal]);
}

// A small five-pointed star centred on (x, y).
void star(cairo_t* cr, double x, double y, double r)
{
    for (int i = 0; i < 10; ++i) {
        // Goes round in steps of 36 degrees from straight up, as y runs downward, taking r and
        // 0.45 * r by turns: tips at even i, notches at odd. The closed path is left for the
        // caller to fill.
        const double a = -PI / 2 + i * PI / 5;
        const double d = i % 2 == 0 ? r : r * 0.45;
        if (i == 0)
            cairo_move_to(cr, x + std::cos(a) * d, y + std::sin(a) * d);
        else
            cairo_line_to(cr, x + std::cos(a) * d, y + std::sin(a) * d);
    }
    cairo_close_path(cr);
}

} // namespace

cairo_surface_t* drawStone(StoneState state, bool marked)
{
    cairo_surface_t* surface = newSurface(STONE_PX, STONE_PX);
    cairo_t* cr = cairo_create(surface);
    const double c = STONE_PX / 2.0, r = 36;
    if (marked)
        glow(cr, c, c, 48, hex(0xFFF0B0), 0.8);
    ellipsePath(cr, c + 3, c + 5, r + 2, r + 1);
    setColour(cr, hex(0x000000), 0.4);
    cairo_fill(cr);
    const bool locked = state == STONE_LOCKED;
    const Rgb inner = locked ? hex(0x2A2C2E) : hex(0x2E3C4C), outer = locked ? hex(0x151617) : hex(0x16202A);
    cairo_pattern_t* face = cairo_pattern_create_radial(c - 10, c - 12, 4, c, c, r);
    cairo_pattern_add_color_stop_rgb(face, 0, inner.r, inner.g, inner.b);
    cairo_pattern_add_color_stop_rgb(face, 1, outer.r, outer.g, outer.b);
    cairo_arc(cr, c, c, r, 0, 2 * PI);
    cairo_set_source(cr, face);
    cairo_fill(cr);
    cairo_pattern_destroy(face);
    Rgb rim = hex(0xEFE3C0);
    double width = 5;
    if (locked) {
        rim = hex(0x6A6E72);
    } else if (state != STONE_UNLOCKED) {
        // Whatever is neither locked nor unlocked counts as a medal here, while the star below
        // asks for state >= STONE_BRONZE. The two agree only if locked and unlocked come before
        // bronze in the enum.
        rim = metal(state - STONE_BRONZE);
        width = 8;
    }
    if (marked)
        rim = mix(rim, hex(0xFFFFFF), 0.35);
    // Drawn half its width inside, so the outer edge stays at 36 for both widths: 5 covers 31 to
    // 36, and 8 covers 28 to 36.
    cairo_arc(cr, c, c, r - width / 2, 0, 2 * PI);
    cairo_set_line_width(cr, width);
    setColour(cr, rim);
    cairo_stroke(cr);
    cairo_arc(cr, c, c, r - width - 1, 0, 2 * PI);
    cairo_set_line_width(cr, 1.2);
    setColour(cr, hex(0x000000), 0.5);
    cairo_stroke(cr);
    if (state >= STONE_BRONZE) {
        // The medal's star on the rim, at the top.
        star(cr, c, c - r + 4, 11);
        fillAndStroke(cr, rim, mix(rim, hex(0x000000), 0.6), 1.5);
    }
    if (locked) {
        // A small padlock below the number.
        roundedRect(cr, c - 8, c + 14, 16, 12, 2);
        setColour(cr, hex(0x8A8E92));
        cairo_fill(cr);
        cairo_arc(cr, c, c + 14, 5.5, PI, 2 * PI);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawMedal(Medal medal)
{
    cairo_surface_t* surface = newSurface(MEDAL_PX, MEDAL_PX);
    cairo_t* cr = cairo_create(surface);
    const double c = MEDAL_PX / 2.0, r = 34;
    if (medal == MEDAL_NEUTRAL) {
        cairo_arc(cr, c, c, r, 0, 2 * PI);
        cairo_set_line_width(cr, 4);
        const double dashes[2] = {7, 5};
        cairo_set_dash(cr, dashes, 2, 0);
        setColour(cr, hex(0xC8C0A8), 0.7);
        cairo_stroke(cr);
        cairo_set_dash(cr, nullptr, 0, 0);
        star(cr, c, c, 18);
        setColour(cr, hex(0xC8C0A8), 0.4);
        cairo_fill(cr);
    } else {
        const Rgb rim = metal(medal - MEDAL_BRONZE);
        const Rgb light = mix(rim, hex(0xFFFFFF), 0.5), dark = mix(rim, hex(0x000000), 0.45);
        cairo_pattern_t* face = cairo_pattern_create_linear(0, c - r, 0, c + r);
        cairo_pattern_add_color_stop_rgb(face, 0, light.r, light.g, light.b);
        cairo_pattern_add_color_stop_rgb(face, 1, dark.r, dark.g, dark.b);
        cairo_arc(cr, c, c, r, 0, 2 * PI);
        cairo_set_source(cr, face);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(face);
        cairo_set_line_width(cr, 3);
        setColour(cr, dark);
        cairo_stroke(cr);
        cairo_arc(cr, c, c, r - 7, 0, 2 * PI);
        cairo_set_line_width(cr, 1.5);
        setColour(cr, dark, 0.8);
        cairo_stroke(cr);
        star(cr, c, c + 1, 18);
        fillAndStroke(cr, light, dark, 1.5);
    }
    cairo_destroy(cr);
    return surface;
}

// [SECTION] Animations

cairo_surface_t* drawSailFrames()
{
    cairo_surface_t* surface = newSurface(SAIL_PX * SAIL_FRAMES, SAIL_PX);
    cairo_t* cr = cairo_create(surface);
    for (int frame = 0; frame < SAIL_FRAMES; ++frame) {
        cairo_save(cr);
        // Puts the origin at the centre of the frame's own square in the strip, with nothing
        // clipping it. The sails reach about 62 pixels from the hub, so a SAIL_PX below about 124
        // would let them run into the next frame.
        cairo_translate(cr, SAIL_PX * (frame + 0.5), SAIL_PX / 2.0);
        // Four sails: a quarter turn repeats, so the frames share it out.
        cairo_rotate(cr, frame * (PI / 2) / SAIL_FRAMES);
        for (int sail = 0; sail < 4; ++sail) {
            cairo_save(cr);
            cairo_rotate(cr, sail * PI / 2);
            cairo_rectangle(cr, -2.5, -60, 5, 56);
            setColour(cr, hex(0x5A3A22));
            cairo_fill(cr);
            cairo_rectangle(cr, 3, -58, 15, 44);
            fillAndStroke(cr, hex(0xF2EAD6), hex(0x6B5A44), 1.5);
            for (int bar = 1; bar < 4; ++bar) {
                // Bars at -47, -36 and -25 cut the 44 pixels of cloth into four equal fields. They
                // gather in one path for a single stroke.
                cairo_move_to(cr, 3, -58 + 11 * bar);
                cairo_line_to(cr, 18, -58 + 11 * bar);
            }
            cairo_set_line_width(cr, 1);
            setColour(cr, hex(0x6B5A44), 0.7);
            cairo_stroke(cr);
            cairo_restore(cr);
        }
        cairo_arc(cr, 0, 0, 6, 0, 2 * PI);
        fillAndStroke(cr, hex(0x8A4A2E), hex(0x3A1E10), 1.5);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return surface;
}

cairo_surface_t* drawSmokeFrames()
{
    cairo_surface_t* surface = newSurface(SMOKE_PX_W * SMOKE_FRAMES, SMOKE_PX_H);
    cairo_t* cr = cairo_create(surface);
    const int puffs = 5;
    // Over the cycle each puff gets to where the next one began, so the strip loops without a
    // jump: puff 2 goes from t = 0.4 toward 0.6. The top one fades to nothing as it nears t = 1,
    // while puff 0 starts again at 0.
    for (int frame = 0; frame < SMOKE_FRAMES; ++frame)
        for (int puff = 0; puff < puffs; ++puff) {
            // Each puff rises one puff's height over the cycle and grows and fades as it goes.
            const double t = (puff + double(frame) / SMOKE_FRAMES) / puffs;
            // The sway grows with t, so the smoke leaves the chimney straight: at t = 0.5 it is
            // about 2.4 pixels, with a radius of 15 and a strength of 0.375.
            const double x = SMOKE_PX_W * (frame + 0.5) + std::sin(t * 5) * 8 * t;
            const double y = SMOKE_PX_H - 10 - t * (SMOKE_PX_H - 30);
            glow(cr, x, y, 8 + 14 * t, hex(0xE8E4DC), 0.75 * (1 - t));
        }
    cairo_destroy(cr);
    return surface;
}

} // namespace Mapart

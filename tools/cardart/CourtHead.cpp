// The heads of the court figures: neck, face and its features, hair, beards and every crown,
// tiara and hat (see CourtFigure.h for the figure's box).

#include "CourtFigure.h"

#include <cmath>

namespace Cardart {

namespace {

// [SECTION] Face

const double HEAD_X = 50;
// The eyes, brows and nose are all placed from this height, so changing it moves them together.
// The cheeks, hair and beard outline use fixed heights and would stay where they are.
const double EYE_Y = 43.5;
// Shared by the mouth and the moustache, which sits 1.4 above it. The opening in beardPath is
// drawn at fixed heights around this value, so the two have to be changed together.
const double MOUTH_Y = 55;

// How far the features move towards the side the face turns to.
double turn(const CourtLook& look)
{
    // A facing of 1 puts the middle of the features at x = 52.2, and -1 puts it at 47.8. The mouth
    // and moustache take 0.9 of this shift and the beard 0.6.
    return 2.2 * look.facing;
}

// Only builds the closed outline and leaves it as the current path, so that drawHead can fill,
// clip and stroke the same shape. The shift moves the chin alone. The temples stay at x = 38 and
// 62, where the hair and the sideburns expect them.
void facePath(cairo_t* cr, double chinShift)
{
    cairo_move_to(cr, 38, 40);
    cairo_curve_to(cr, 38, 31, 43.5, 27, 50, 27);
    cairo_curve_to(cr, 56.5, 27, 62, 31, 62, 40);
    cairo_curve_to(cr, 62, 50, 57.5 + chinShift, 59.5, 50 + chinShift, 60);
    cairo_curve_to(cr, 42.5 + chinShift, 59.5, 38, 50, 38, 40);
    cairo_close_path(cr);
}

// Has to be drawn before the face: the neck starts at y = 52, well inside the face, whose fill
// down to y = 60 then hides the upper edge.
void neck(cairo_t* cr, const CourtInk& ink)
{
    cairo_move_to(cr, 45.2, 52);
    cairo_line_to(cr, 44.2, 68);
    cairo_line_to(cr, 55.8, 68);
    cairo_line_to(cr, 54.8, 52);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.skin, ink.line, COURT_LINE * 0.8);
    // The shadow under the chin.
    ellipsePath(cr, 50, 59.5, 6, 3.2);
    // The ellipse reaches from y = 56.3 to 62.7. The face drawn later covers its upper part, which
    // leaves just a strip of shade below the chin.
    setColour(cr, ink.skinShade, 0.7);
    cairo_fill(cr);
}

// One eye: white, iris looking the way the face turns, and a heavy upper lid.
void eye(cairo_t* cr, const CourtLook& look, const CourtInk& ink, double x, double width)
{
    const double y = EYE_Y, w = width / 2;
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - w * 0.45, y - 2.0, x + w * 0.45, y - 2.0, x + w, y);
    cairo_curve_to(cr, x + w * 0.45, y + 1.5, x - w * 0.45, y + 1.5, x - w, y);
    cairo_close_path(cr);
    setColour(cr, hex(0xFBF8F0));
    cairo_fill_preserve(cr);
    cairo_save(cr);
    // The clip keeps the iris inside the white: its lower edge at y + 1.35 would otherwise pass
    // the lower lid, which dips to about y + 1.1. Clipping also clears the path, so the iris arc
    // starts afresh.
    cairo_clip(cr);
    // This shift comes on top of the one the caller has already put into x, so the gaze turns
    // further than the face does.
    const double irisX = x + 0.9 * look.facing;
    cairo_arc(cr, irisX, y - 0.1, 1.45, 0, 2 * M_PI);
    setColour(cr, look.rank == QUEEN ? hex(0x3C6E9E) : hex(0x5A3B22));
    cairo_fill(cr);
    cairo_arc(cr, irisX, y - 0.1, 0.7, 0, 2 * M_PI);
    setColour(cr, hex(0x111111));
    cairo_fill(cr);
    cairo_restore(cr);
    // The lids are stroked after the restore, since the clip would cut off the ends of the upper
    // lid, which reach 0.3 beyond the white on either side.
    cairo_move_to(cr, x - w - 0.3, y + 0.2);
    cairo_curve_to(cr, x - w * 0.45, y - 2.1, x + w * 0.45, y - 2.1, x + w + 0.3, y + 0.1);
    setColour(cr, ink.line);
    cairo_set_line_width(cr, 0.95);
    cairo_stroke(cr);
    cairo_move_to(cr, x - w * 0.6, y + 1.6);
    cairo_curve_to(cr, x - w * 0.2, y + 2.0, x + w * 0.2, y + 2.0, x + w * 0.6, y + 1.6);
    setColour(cr, ink.skinShade);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}

// The side is 1 for the left brow and -1 for the right, the reverse of the side loops elsewhere
// here. The stroke starts at the outer end, which sits slightly lower than the inner one.
void brow(cairo_t* cr, const CourtLook& look, const CourtInk& ink, double x, int side)
{
    const double y = EYE_Y - 4.0;
    cairo_move_to(cr, x - 3.6 * side, y + 0.9);
    cairo_curve_to(cr, x - 1.6 * side, y - 0.9, x + 1.6 * side, y - 0.8, x + 3.7 * side, y + 0.5);
    setColour(cr, ink.hairDark);
    cairo_set_line_width(cr, look.rank == KING ? 1.6 : 1.05);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The line cap is part of the cairo state and would carry over into later strokes, so it goes
    // back to cairo's default here.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void nose(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const double x = HEAD_X + turn(look), f = look.facing;
    setColour(cr, mix(ink.skinShade, ink.line, 0.35));
    cairo_set_line_width(cr, 0.85);
    // The turned nose multiplies its sideways offsets by f, which gives the mirror image for -1.
    // With 0 they would all collapse onto one vertical line, so the frontal nose has its own
    // drawing.
    if (f == 0) {
        cairo_move_to(cr, x - 1.0, EYE_Y + 1.2);
        cairo_curve_to(cr, x - 1.4, EYE_Y + 4, x - 2.2, EYE_Y + 6, x - 1.6, EYE_Y + 7.4);
        cairo_stroke(cr);
        cairo_move_to(cr, x - 2.6, EYE_Y + 7.4);
        cairo_curve_to(cr, x - 1.4, EYE_Y + 8.6, x + 1.4, EYE_Y + 8.6, x + 2.6, EYE_Y + 7.4);
        cairo_stroke(cr);
        return;
    }
    // Turned: the bridge runs down on the far side and the tip points the way the face turns.
    cairo_move_to(cr, x - 0.6 * f, EYE_Y + 0.6);
    cairo_curve_to(cr, x + 0.4 * f, EYE_Y + 3.5, x + 2.2 * f, EYE_Y + 6.2, x + 2.0 * f, EYE_Y + 7.2);
    cairo_curve_to(cr, x + 1.6 * f, EYE_Y + 8.4, x - 0.4 * f, EYE_Y + 8.4, x - 1.4 * f, EYE_Y + 7.4);
    cairo_stroke(cr);
}

// The lips are filled first, and the line between them is then drawn from corner to corner over
// the fill. Both use the same half width w, so they always meet at the corners.
void mouth(cairo_t* cr, const CourtLook& look)
{
    const double x = HEAD_X + turn(look) * 0.9, y = MOUTH_Y;
    const double w = look.rank == QUEEN ? 3.2 : 3.6;
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - 2.0, y - 1.0, x - 1.0, y - 1.3, x, y - 0.7);
    cairo_curve_to(cr, x + 1.0, y - 1.3, x + 2.0, y - 1.0, x + w, y);
    cairo_curve_to(cr, x + 1.6, y + 2.1, x - 1.6, y + 2.1, x - w, y);
    cairo_close_path(cr);
    setColour(cr, look.rank == QUEEN ? hex(0xC23A48) : hex(0xB0484A));
    cairo_fill(cr);
    cairo_move_to(cr, x - w, y);
    cairo_curve_to(cr, x - 1.2, y + 0.5, x + 1.2, y + 0.5, x + w, y);
    setColour(cr, hex(0x6E1E22));
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
}

void cheeks(cairo_t* cr, const CourtLook& look)
{
    const double x = HEAD_X + turn(look);
    for (int side = -1; side <= 1; side += 2) {
        // The gradient's outer radius equals that of the arc filled below, and its colour has
        // faded to nothing there, so the blush shows no edge. Change both radii together.
        cairo_pattern_t* blush = cairo_pattern_create_radial(x + side * 7, 50, 0, x + side * 7, 50, 4.2);
        cairo_pattern_add_color_stop_rgba(blush, 0, 0.93, 0.45, 0.45, look.rank == QUEEN ? 0.45 : 0.3);
        cairo_pattern_add_color_stop_rgba(blush, 1, 0.93, 0.45, 0.45, 0);
        cairo_set_source(cr, blush);
        cairo_arc(cr, x + side * 7, 50, 4.2, 0, 2 * M_PI);
        cairo_fill(cr);
        // The context holds its own reference to the pattern while it is the source. This drops
        // the one from the create call, which would otherwise leak for each cheek.
        cairo_pattern_destroy(blush);
    }
}

// [SECTION] Hair

// A row of curls along a line: each a small disc with a curled stroke inside.
void curls(cairo_t* cr, const CourtInk& ink, double x0, double y0, double x1, double y1, int count, double r)
{
    for (int i = 0; i < count; ++i) {
        // Spreads the curls evenly with one at either end of the line. A single curl goes to the
        // start point, as the division would otherwise be 0 by 0.
        const double t = count > 1 ? double(i) / (count - 1) : 0;
        const double x = x0 + (x1 - x0) * t, y = y0 + (y1 - y0) * t;
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        fillAndStroke(cr, ink.hair, ink.hairDark, 0.7);
        cairo_arc(cr, x + 0.3, y + 0.2, r * 0.45, M_PI * 0.2, M_PI * 1.6);
        setColour(cr, ink.hairDark);
        cairo_set_line_width(cr, 0.55);
        cairo_stroke(cr);
    }
}

// Fine strands following the hair's fall.
void strands(cairo_t* cr, const CourtInk& ink, double x0, double y0, double x1, double y1, int count, double sway)
{
    setColour(cr, ink.hairDark, 0.8);
    cairo_set_line_width(cr, 0.5);
    for (int i = 0; i < count; ++i) {
        // Centres the strands on the given line, 1.6 apart: three of them lie at -1.6, 0 and 1.6,
        // two at -0.8 and 0.8.
        const double dx = (i - (count - 1) / 2.0) * 1.6;
        cairo_move_to(cr, x0 + dx, y0);
        // The sway pushes the upper third one way and the lower third the other, so each strand
        // bends like a flat S. Callers flip its sign to mirror a lock on the other side.
        cairo_curve_to(cr, x0 + dx + sway, (2 * y0 + y1) / 3, x1 + dx - sway, (y0 + 2 * y1) / 3, x1 + dx, y1);
    }
    // All strands go into one path and one stroke, so that the translucent colour does not darken
    // where they cross.
    cairo_stroke(cr);
}

// The outline is symmetrical about x = 50, and so are the two groups of strands, down to the sign
// of their sway. A change on one side needs its mirror image on the other.
void longHair(cairo_t* cr, const CourtInk& ink)
{
    cairo_move_to(cr, 50, 24);
    cairo_curve_to(cr, 38, 24, 33, 32, 33, 44);
    cairo_curve_to(cr, 33, 56, 29, 64, 31, 74);
    cairo_curve_to(cr, 32, 80, 36, 84, 40, 82);
    cairo_curve_to(cr, 42, 86, 46, 84, 46, 80);
    cairo_line_to(cr, 54, 80);
    cairo_curve_to(cr, 54, 84, 58, 86, 60, 82);
    cairo_curve_to(cr, 64, 84, 68, 80, 69, 74);
    cairo_curve_to(cr, 71, 64, 67, 56, 67, 44);
    cairo_curve_to(cr, 67, 32, 62, 24, 50, 24);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.hair, ink.hairDark, COURT_LINE * 0.8);
    strands(cr, ink, 35, 46, 34, 78, 3, -1.5);
    strands(cr, ink, 65, 46, 66, 78, 3, 1.5);
}

// A braid over each shoulder, tied with a ribbon at its end.
void plaits(cairo_t* cr, const CourtInk& ink)
{
    for (int side = -1; side <= 1; side += 2) {
        const double x = 50 + side * 13.5;
        for (int i = 0; i < 7; ++i) {
            // The links are 4.6 apart but 5.6 high, so each one overlaps the link above it by 1
            // unit, which makes them read as a braid.
            const double y = 52 + i * 4.6;
            // Each link drifts 0.25 further outwards and gets a little narrower: the last one is
            // shifted by 1.5 and has a half width of 2.48.
            ellipsePath(cr, x + side * (i * 0.25), y, 3.2 - i * 0.12, 2.8);
            fillAndStroke(cr, ink.hair, ink.hairDark, 0.6);
        }
        // The ribbon is placed from the last link, number 6, whose shift is the 1.5 used here.
        // That link ends at y = 82.4 and the ribbon starts at 83.1. A different number of links
        // needs new values here too.
        const double tieX = x + side * 1.5, tieY = 52 + 6 * 4.6 + 3.5;
        cairo_move_to(cr, tieX - 3, tieY);
        cairo_line_to(cr, tieX + 3, tieY);
        cairo_line_to(cr, tieX + 4, tieY + 4);
        cairo_line_to(cr, tieX, tieY + 2);
        cairo_line_to(cr, tieX - 4, tieY + 4);
        cairo_close_path(cr);
        fillAndStroke(cr, ink.second, ink.line, 0.6);
    }
}

void kingCurls(cairo_t* cr, const CourtInk& ink)
{
    // Spans x = 35.5 to 64.5, which leaves a rim of 2.5 units beyond the face on either side for
    // the curls to sit on.
    ellipsePath(cr, 50, 42, 14.5, 16.5);
    fillAndStroke(cr, ink.hair, ink.hairDark, COURT_LINE * 0.8);
    // Five curls over 22 units are 5.5 apart, just more than their diameter of 5.2, so they form a
    // close row without overlapping.
    curls(cr, ink, 36.2, 34, 37, 56, 5, 2.6);
    curls(cr, ink, 63.8, 34, 63, 56, 5, 2.6);
}

// The mass of hair round the head, `halfWidth` either side of the middle, down to `bottom`.
void hairMass(cairo_t* cr, const CourtInk& ink, double halfWidth, double bottom)
{
    const double left = 50 - halfWidth, right = 50 + halfWidth;
    cairo_move_to(cr, 50, 24.5);
    cairo_curve_to(cr, 39, 24.5, left, 31, left, 41);
    // The sides draw in by 1.5 units towards the bottom edge. For the bob, with a half width of
    // 15.5, the mass runs from x = 34.5 to 65.5 at its widest and from 36 to 64 at the bottom.
    cairo_curve_to(cr, left, 48, left + 0.5, bottom - 3, left + 1.5, bottom);
    cairo_line_to(cr, right - 1.5, bottom);
    cairo_curve_to(cr, right - 0.5, bottom - 3, right, 48, right, 41);
    cairo_curve_to(cr, right, 31, 61, 24.5, 50, 24.5);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.hair, ink.hairDark, COURT_LINE * 0.8);
}

void bobHair(cairo_t* cr, const CourtInk& ink)
{
    // The bottom of 57 is also the middle height of the rolled ends, so that the ellipses cover
    // the straight lower edge at its corners. Move them together.
    hairMass(cr, ink, 15.5, 57);
    // The rolled ends of a page's hair.
    ellipsePath(cr, 38.5, 57, 5, 2.6);
    ellipsePath(cr, 61.5, 57, 5, 2.6);
    fillAndStroke(cr, ink.hair, ink.hairDark, 0.7);
    strands(cr, ink, 37, 38, 37.5, 54, 2, -0.5);
    strands(cr, ink, 63, 38, 62.5, 54, 2, 0.5);
}

void shortHair(cairo_t* cr, const CourtInk& ink)
{
    hairMass(cr, ink, 13.5, 50);
    // Three curls over 7 units are 3.5 apart with a diameter of 3.8, so they overlap slightly and
    // break up the straight side of the hair.
    curls(cr, ink, 37.3, 42, 38.2, 49, 3, 1.9);
    curls(cr, ink, 62.7, 42, 61.8, 49, 3, 1.9);
}

void veil(cairo_t* cr, const CourtInk& ink)
{
    cairo_move_to(cr, 50, 22);
    cairo_curve_to(cr, 36, 22, 30, 32, 29, 46);
    cairo_curve_to(cr, 28, 60, 25, 70, 24, 80);
    cairo_line_to(cr, 76, 80);
    cairo_curve_to(cr, 75, 70, 72, 60, 71, 46);
    cairo_curve_to(cr, 70, 32, 64, 22, 50, 22);
    cairo_close_path(cr);
    fillAndStroke(cr, mix(ink.white, ink.second, 0.12), ink.line, COURT_LINE * 0.8);
    setColour(cr, ink.second, 0.45);
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < 3; ++i) {
        // Each further fold starts 2.5 units further out and 6 lower, at (33, 40), (30.5, 46) and
        // (28, 52), so the folds follow the widening edge of the veil. The second half of the loop
        // is the mirror image.
        cairo_move_to(cr, 33 - i * 2.5, 40 + i * 6);
        cairo_curve_to(cr, 31 - i * 2.5, 56, 29 - i * 2, 66, 27.5 - i, 79);
        cairo_move_to(cr, 67 + i * 2.5, 40 + i * 6);
        cairo_curve_to(cr, 69 + i * 2.5, 56, 71 + i * 2, 66, 72.5 + i, 79);
    }
    cairo_stroke(cr);
}

// [SECTION] Beards

void moustache(cairo_t* cr, const CourtLook& look, const CourtInk& ink, double size)
{
    // Follows the mouth with the same 0.9 of the turn, so the two stay centred on each other. The
    // size scales the sideways offsets alone: at 0.8 the tips reach 6.08 instead of 7.6 units out,
    // with the same thickness.
    const double x = HEAD_X + turn(look) * 0.9, y = MOUTH_Y - 1.4;
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, x, y - 0.6);
        cairo_curve_to(cr, x + side * 2.5 * size, y - 1.6, x + side * 5 * size, y - 0.4, x + side * 6 * size, y + 1.4);
        cairo_curve_to(cr, x + side * 6.8 * size, y + 0.6, x + side * 7.2 * size, y - 0.6, x + side * 7.6 * size, y - 1.2);
        cairo_curve_to(cr, x + side * 7.4 * size, y + 1.8, x + side * 5.6 * size, y + 2.6, x + side * 4 * size, y + 1.4);
        cairo_curve_to(cr, x + side * 2.6 * size, y + 0.6, x + side * 1.2 * size, y + 0.8, x, y + 0.8);
        cairo_close_path(cr);
    }
    fillAndStroke(cr, ink.hair, ink.hairDark, 0.6);
}

// The beard's outline below the mouth, from one sideburn to the other.
void beardPath(cairo_t* cr, const CourtLook& look, Beard beard)
{
    // For a facing of 1 this gives 51.32, close to the chin, which drawHead shifts to 51.2. Only
    // the middle points use it, so the tip follows the turn while the sideburns stay at the
    // temples.
    const double x = HEAD_X + turn(look) * 0.6;
    cairo_move_to(cr, 38.2, 42);
    // Each branch starts from the left sideburn and has to end at (61.8, 42), because the common
    // inner edge below carries on from that point. Any kind that is neither pointed nor forked
    // gets the full, rounded beard.
    if (beard == BEARD_POINTED) {
        cairo_curve_to(cr, 38.5, 52, 42, 58, 46, 60);
        cairo_curve_to(cr, 47.5, 66, 49, 71, x, 75);
        cairo_curve_to(cr, 51, 71, 52.5, 66, 54, 60);
        cairo_curve_to(cr, 58, 58, 61.5, 52, 61.8, 42);
    } else if (beard == BEARD_FORKED) {
        // The two tips hang at y = 74 and the notch between them rises to 68.5.
        cairo_curve_to(cr, 38, 56, 41, 66, 45.5, 74);
        cairo_curve_to(cr, 47.5, 71, 49, 69, x, 68.5);
        cairo_curve_to(cr, 51, 69, 52.5, 71, 54.5, 74);
        cairo_curve_to(cr, 59, 66, 62, 56, 61.8, 42);
    } else {
        cairo_curve_to(cr, 37.5, 56, 40, 66, 44, 70);
        cairo_curve_to(cr, 46, 73, 48, 74.5, x, 75);
        cairo_curve_to(cr, 52, 74.5, 54, 73, 56, 70);
        cairo_curve_to(cr, 60, 66, 62.5, 56, 61.8, 42);
    }
    // Up around the mouth: the cheeks stay bare above the jaw.
    cairo_curve_to(cr, 60.5, 48, 59, 51, 56.5, 53);
    // The inner edge passes under the mouth at y = 58.3. The lower lip ends near 56.6, so a strip
    // of bare skin stays between them.
    cairo_curve_to(cr, 55, 57.5, 52.5, 58.5, x, 58.3);
    cairo_curve_to(cr, 47.5, 58.5, 45, 57.5, 43.5, 53);
    cairo_curve_to(cr, 41, 51, 39.5, 48, 38.2, 42);
    cairo_close_path(cr);
}

// [SECTION] Head wear parts

// A gold shape: filled with the gold and outlined darker.
void gold(cairo_t* cr, const CourtInk& ink)
{
    // Works on the current path, so the caller has to build its shape first.
    fillAndStroke(cr, ink.gold, ink.goldDark, 0.8);
}

void pearl(cairo_t* cr, const CourtInk& ink, double x, double y, double r)
{
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    fillAndStroke(cr, ink.white, ink.goldDark, 0.5);
}

void jewel(cairo_t* cr, const CourtInk& ink, double x, double y, double rx, double ry, const Rgb& colour)
{
    ellipsePath(cr, x, y, rx, ry);
    fillAndStroke(cr, colour, ink.goldDark, 0.5);
    // The highlight sits up and to the left and scales with both radii, so it keeps its place on
    // round and on oval stones.
    ellipsePath(cr, x - rx * 0.3, y - ry * 0.35, rx * 0.3, ry * 0.25);
    setColour(cr, hex(0xFFFFFF), 0.7);
    cairo_fill(cr);
}

// The band every crown stands on, set with jewels in the figure's two colours.
void crownBand(cairo_t* cr, const CourtInk& ink, double left, double right, double top, double bottom)
{
    cairo_move_to(cr, left, top);
    cairo_curve_to(cr, left + (right - left) * 0.3, top - 1.2, left + (right - left) * 0.7, top - 1.2, right, top);
    cairo_line_to(cr, right, bottom);
    cairo_curve_to(cr, left + (right - left) * 0.7, bottom - 1.2, left + (right - left) * 0.3, bottom - 1.2, left,
                   bottom);
    cairo_close_path(cr);
    gold(cr, ink);
    const int count = 3;
    for (int i = 0; i < count; ++i) {
        // Centres the three jewels in equal thirds: a band from 35.5 to 64.5 gets them at about
        // 40.3, 50 and 59.7. The 0.9 is how far the bowed edges rise at the middle, three quarters
        // of the 1.2 given to their control points.
        const double x = left + (right - left) * (i + 0.5) / count, y = (top + bottom) / 2 - 0.9;
        jewel(cr, ink, x, y, 1.9, 1.6, i % 2 ? ink.second : ink.main);
    }
    for (int i = 0; i <= 6; ++i) {
        const double x = left + (right - left) * (i / 6.0);
        if (i % 2 == 1)
            pearl(cr, ink, x, (top + bottom) / 2 - 0.9, 0.7);
    }
}

// A point of a crown from the band up to its tip, ending in a pearl.
void crownPoint(cairo_t* cr, const CourtInk& ink, double x, double base, double tip, double halfWidth)
{
    cairo_move_to(cr, x - halfWidth, base);
    // Base and tip are heights in the drawing, so the tip has to be the smaller value. The control
    // points pull the sides inwards, which makes the point slender towards the top.
    cairo_curve_to(cr, x - halfWidth * 0.6, base - (base - tip) * 0.5, x - 0.6, tip + 2, x, tip);
    cairo_curve_to(cr, x + 0.6, tip + 2, x + halfWidth * 0.6, base - (base - tip) * 0.5, x + halfWidth, base);
    cairo_close_path(cr);
    gold(cr, ink);
    // The pearl's centre is only 0.8 above the tip and its radius is 1.5, so it covers the sharp
    // end of the gold.
    pearl(cr, ink, x, tip - 0.8, 1.5);
}

// A fleur of three leaves standing on the band.
void fleur(cairo_t* cr, const CourtInk& ink, double x, double base, double height)
{
    // The width follows from the height, and the side leaves end 0.9 w from the middle. A fleur 10
    // high thus has side leaves ending 4.95 units out, about as wide in all as it is high.
    const double h = height, w = height * 0.55;
    cairo_move_to(cr, x, base - h);
    cairo_curve_to(cr, x + w * 0.45, base - h * 0.72, x + w * 0.4, base - h * 0.4, x + w * 0.12, base - h * 0.25);
    cairo_curve_to(cr, x + w * 0.5, base - h * 0.55, x + w * 1.05, base - h * 0.5, x + w * 0.9, base - h * 0.15);
    cairo_curve_to(cr, x + w * 0.8, base - h * 0.02, x + w * 0.5, base, x + w * 0.25, base);
    // The right half has been traced from the top down to here. The left half goes back up with
    // the same numbers mirrored, so every change has to be made in both.
    cairo_line_to(cr, x - w * 0.25, base);
    cairo_curve_to(cr, x - w * 0.5, base, x - w * 0.8, base - h * 0.02, x - w * 0.9, base - h * 0.15);
    cairo_curve_to(cr, x - w * 1.05, base - h * 0.5, x - w * 0.5, base - h * 0.55, x - w * 0.12, base - h * 0.25);
    cairo_curve_to(cr, x - w * 0.4, base - h * 0.4, x - w * 0.45, base - h * 0.72, x, base - h);
    cairo_close_path(cr);
    gold(cr, ink);
    setColour(cr, ink.goldDark);
    cairo_set_line_width(cr, 0.5);
    cairo_move_to(cr, x, base - h * 0.8);
    cairo_line_to(cr, x, base - h * 0.1);
    cairo_stroke(cr);
}

// A band of ermine: white fur with black tails.
void ermineBand(cairo_t* cr, const CourtInk& ink, double left, double top, double right, double bottom)
{
    // The edges come in the order left, top, right, bottom, whereas crownBand takes left, right,
    // top, bottom. All of them are doubles, so the compiler would accept a mix-up. The corner
    // radius of half the height makes the ends round.
    roundedRect(cr, left, top, right - left, bottom - top, (bottom - top) / 2);
    fillAndStroke(cr, ink.white, ink.line, 0.8);
    setColour(cr, hex(0x141414));
    // Keeps the tails clear of the rounded ends. A band from 35 to 65 gets six of them, at x = 38,
    // 43, 48, 53, 58 and 63.
    for (double x = left + 3; x < right - 1; x += 5) {
        const double y = (top + bottom) / 2 - 1;
        cairo_move_to(cr, x, y - 1);
        cairo_line_to(cr, x + 0.9, y + 2);
        cairo_line_to(cr, x - 0.9, y + 2);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

// A feather curving from its quill at (x, y): `bend` and `length` shape it; the barbs are fine
// lines across the vane.
void feather(cairo_t* cr, const CourtInk& ink, double x, double y, double dx, double dy, double width,
             const Rgb& colour)
{
    // The offsets dx and dy lead from the quill to the tip, so together they set both the length
    // and the direction of the feather.
    const double ex = x + dx, ey = y + dy;
    const double nx = -dy, ny = dx;
    // The offsets must not both be 0, since this length is divided by below. For (19, -19) and a
    // width of 4 the length is about 26.9, and the sideways vector (px, py) becomes about (2.83,
    // 2.83).
    const double len = std::sqrt(nx * nx + ny * ny);
    const double px = nx / len * width, py = ny / len * width;
    cairo_move_to(cr, x, y);
    // This edge bulges by up to 1.2 times the sideways vector at its control points and the
    // returning one by 0.7, so the vane is fuller on the side that (px, py) points to.
    cairo_curve_to(cr, x + dx * 0.3 + px, y + dy * 0.3 + py, ex - dx * 0.2 + px * 1.2, ey - dy * 0.2 + py * 1.2, ex,
                   ey);
    cairo_curve_to(cr, ex - dx * 0.25 - px * 0.6, ey - dy * 0.25 - py * 0.6, x + dx * 0.35 - px * 0.7,
                   y + dy * 0.35 - py * 0.7, x, y);
    cairo_close_path(cr);
    fillAndStroke(cr, colour, ink.line, 0.7);
    setColour(cr, ink.line, 0.55);
    cairo_set_line_width(cr, 0.45);
    cairo_move_to(cr, x, y);
    cairo_curve_to(cr, x + dx * 0.35 + px * 0.2, y + dy * 0.35 + py * 0.2, ex - dx * 0.2 + px * 0.3,
                   ey - dy * 0.2 + py * 0.3, ex, ey);
    // Seven barbs start at the eighths of the length, all on the fuller side, and lean towards the
    // tip by 6 percent of the feather's length. They share one stroke with the shaft.
    for (int i = 1; i < 8; ++i) {
        const double t = i / 8.0;
        const double cx = x + dx * t + px * 0.25, cy = y + dy * t + py * 0.25;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + px * 0.7 + dx * 0.06, cy + py * 0.7 + dy * 0.06);
    }
    cairo_stroke(cr);
}

// [SECTION] Crowns

void spikedCrown(cairo_t* cr, const CourtInk& ink)
{
    // These are heights in the drawing, so the smallest number is the tallest point: the middle
    // one rises 21 units from its base at 27, the outer ones 13.
    const double tips[5] = {14, 10, 6, 10, 14};
    for (int i = 0; i < 5; ++i)
        crownPoint(cr, ink, 37.5 + i * 6.25, 27, tips[i], 3.2);
    // Drawn last, because the band starts at y = 26 and so hides the feet of the points at 27. The
    // other crowns built on this band keep the same order.
    crownBand(cr, ink, 35.5, 64.5, 26, 33);
}

void archedCrown(cairo_t* cr, const CourtInk& ink)
{
    // The velvet cap inside, then the arches with pearls, the orb and its cross.
    cairo_move_to(cr, 37.5, 27);
    // The cap's top comes to y = 16.5, below the arches, which meet between 12 and 14.5, so the
    // velvet shows through the openings.
    cairo_curve_to(cr, 37.5, 13, 62.5, 13, 62.5, 27);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.mainDark, ink.line, 0.8);
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50 + side * 12.5, 27);
        cairo_curve_to(cr, 50 + side * 13, 16, 50 + side * 6, 12, 50, 12);
        cairo_line_to(cr, 50, 14.5);
        cairo_curve_to(cr, 50 + side * 4.5, 14.5, 50 + side * 9.5, 18, 50 + side * 9.5, 27);
        cairo_close_path(cr);
        gold(cr, ink);
        // The pearls climb the arch at (61, 24), (57.5, 20.4) and (54, 15.2) on the right. The
        // last is lifted by an extra 1.6 to stay on the gold as the arch bends towards the middle.
        for (int i = 0; i < 3; ++i)
            pearl(cr, ink, 50 + side * (11 - i * 3.5), 24 - i * 3.6 - (i == 2 ? 1.6 : 0), 0.8);
    }
    // The middle rib covers the seam at x = 50 where the two halves of the arch meet.
    cairo_rectangle(cr, 48.6, 13, 2.8, 14);
    gold(cr, ink);
    cairo_arc(cr, 50, 9.5, 3.2, 0, 2 * M_PI);
    gold(cr, ink);
    // The upright ends at y = 7, inside the orb, which starts at 6.3, so that the cross stands on
    // it without a gap. Both bars are one path and get filled together.
    cairo_rectangle(cr, 49.2, 2, 1.6, 5);
    cairo_rectangle(cr, 47.5, 3.4, 5, 1.5);
    gold(cr, ink);
    crownBand(cr, ink, 36, 64, 26, 33);
}

// A crown of three fleurs with two pearl-tipped points between them; `height` is the middle
// fleur's, the side fleurs are lower and stand `spread` units from the middle.
void fleurCrown(cairo_t* cr, const CourtInk& ink, double height, double spread, double pointTip)
{
    // Drawn from back to front: the points, the side fleurs, the middle fleur over its neighbours,
    // then the band over all their feet. With a height of 16 the side fleurs are 10.88 high.
    crownPoint(cr, ink, 50 - spread / 2, 27, pointTip, 2.3);
    crownPoint(cr, ink, 50 + spread / 2, 27, pointTip, 2.3);
    fleur(cr, ink, 50 - spread, 27.5, height * 0.68);
    fleur(cr, ink, 50 + spread, 27.5, height * 0.68);
    fleur(cr, ink, 50, 27.5, height);
    crownBand(cr, ink, 35.5, 64.5, 26, 33);
}

void capCrown(cairo_t* cr, const CourtInk& ink)
{
    // A tall cap of the robe's colour with a jewel, rising out of an ermine brim set with
    // small gold points.
    cairo_move_to(cr, 38.5, 28);
    cairo_curve_to(cr, 37, 18, 40, 8, 50, 6);
    cairo_curve_to(cr, 60, 8, 63, 18, 61.5, 28);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.main, ink.line, 0.8);
    setColour(cr, ink.mainDark, 0.8);
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, 44, 26);
    cairo_curve_to(cr, 43, 18, 45, 11, 49, 8);
    cairo_move_to(cr, 56, 26);
    cairo_curve_to(cr, 57, 18, 55, 11, 51, 8);
    cairo_stroke(cr);
    jewel(cr, ink, 50, 15, 2.2, 3, ink.second);
    cairo_arc(cr, 50, 5.2, 2, 0, 2 * M_PI);
    gold(cr, ink);
    // Four points at x = 39.5, 46.5, 53.5 and 60.5. Their feet at y = 26 and the cap's lower edge
    // at 28 disappear behind the ermine, which starts at 25 and is therefore drawn last.
    for (int i = 0; i < 4; ++i)
        crownPoint(cr, ink, 39.5 + i * 7, 26, 21, 2.2);
    ermineBand(cr, ink, 35, 25, 65, 33);
}

void tiara(cairo_t* cr, const CourtInk& ink)
{
    cairo_move_to(cr, 38, 33);
    cairo_curve_to(cr, 40, 27, 45, 24, 50, 17);
    cairo_curve_to(cr, 55, 24, 60, 27, 62, 33);
    cairo_curve_to(cr, 56, 30.5, 44, 30.5, 38, 33);
    cairo_close_path(cr);
    gold(cr, ink);
    for (int i = 0; i < 5; ++i) {
        const double t = (i + 1) / 6.0;
        // The pearls stand at x = 42, 46, 50, 54 and 58 along an arc that rises from about y =
        // 28.1 at the outer two to 26 in the middle, where the jewel drawn afterwards lies over
        // the pearl.
        pearl(cr, ink, 38 + 24 * t, 30.2 - std::sin(t * M_PI) * 4.2, 0.9);
    }
    pearl(cr, ink, 50, 16, 1.6);
    jewel(cr, ink, 50, 25, 2.3, 3.0, ink.main);
}

void coronet(cairo_t* cr, const CourtInk& ink)
{
    // The fleurs stand at x = 42, 50 and 58, with the middle one taller. The veil belonging to
    // this head wear is drawn much earlier, by drawHairBehind.
    for (int i = 0; i < 3; ++i)
        fleur(cr, ink, 42 + i * 8, 27.5, i == 1 ? 10 : 7.5);
    crownBand(cr, ink, 38.5, 61.5, 26, 31.5);
}

void flowerCirclet(cairo_t* cr, const CourtInk& ink)
{
    cairo_move_to(cr, 37.5, 33);
    cairo_curve_to(cr, 44, 28.5, 56, 28.5, 62.5, 33);
    cairo_curve_to(cr, 56, 30.5, 44, 30.5, 37.5, 33);
    setColour(cr, ink.goldDark);
    cairo_set_line_width(cr, 2.2);
    // The dark stroke has to keep the path for the narrower gold one that follows. The difference
    // between 2.2 and 1.2 leaves a dark edge of 0.5 on either side.
    cairo_stroke_preserve(cr);
    setColour(cr, ink.gold);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        const double t = i / 4.0;
        // Places the flowers 5.5 apart, from x = 39 to 61, on an arc that lifts the middle one
        // from y = 31.5 to 29.1.
        const double x = 39 + 22 * t, y = 31.5 - std::sin(t * M_PI) * 2.4;
        const double r = i == 2 ? 3.0 : 2.3;
        for (int k = 0; k < 5; ++k) {
            const double a = k * 2 * M_PI / 5 - M_PI / 2;
            // Without a new sub-path cairo would join each petal to the one before with a straight
            // line. The petals lie a fifth of a turn apart, starting with the one that points
            // straight up.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x + std::cos(a) * r * 0.6, y + std::sin(a) * r * 0.6, r * 0.55, 0, 2 * M_PI);
        }
        fillAndStroke(cr, i % 2 ? ink.white : ink.main, ink.line, 0.45);
        cairo_arc(cr, x, y, r * 0.3, 0, 2 * M_PI);
        setColour(cr, ink.gold);
        cairo_fill(cr);
    }
}

// [SECTION] Hats

void featherCap(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    // Drawn leaning right, mirrored when the item is on the right: the point and the feather
    // lean away from the item.
    cairo_save(cr);
    if (look.itemSide > 0) {
        // Together with the scaling this maps x to 100 - x, so the quill at 59 lands at 41. The
        // order matters: scaling first would send x to -(x + 100), off to the left.
        cairo_translate(cr, 100, 0);
        cairo_scale(cr, -1, 1);
    }
    // Comes before the cap, so that the cap and its brim cover the end of the quill.
    feather(cr, ink, 59, 29, 19, -19, 4.0, ink.white);
    // A soft hunter's cap whose crown ends in a point leaning back, over a turned-up brim.
    cairo_move_to(cr, 35.5, 33);
    cairo_curve_to(cr, 36, 24, 42, 19, 54, 18);
    cairo_curve_to(cr, 60, 17, 66, 14, 71, 11);
    cairo_curve_to(cr, 69, 18, 67, 24, 64.5, 32);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE);
    setColour(cr, ink.secondDark, 0.8);
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, 44, 30);
    cairo_curve_to(cr, 48, 24, 58, 20, 68, 13.5);
    cairo_stroke(cr);
    cairo_move_to(cr, 34.5, 35);
    cairo_curve_to(cr, 44, 29, 56, 29, 65.5, 34);
    cairo_line_to(cr, 66, 29.5);
    cairo_curve_to(cr, 56, 25, 44, 25, 34, 30.5);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.main, ink.line, COURT_LINE * 0.8);
    jewel(cr, ink, 59, 30, 1.9, 1.9, ink.gold);
    cairo_restore(cr);
}

void beret(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    // The sign s is 1 when the item is on the left, so everything multiplied by it leans right,
    // away from the item. An itemSide of 0 is treated like the right side here, while featherCap
    // leaves its drawing unmirrored for it.
    const double s = look.itemSide < 0 ? 1 : -1;
    ellipsePath(cr, 50 + s * 3, 24, 19, 7.5);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE);
    setColour(cr, ink.secondDark, 0.8);
    cairo_set_line_width(cr, 0.6);
    for (int i = -2; i <= 2; ++i) {
        // The folds fan out: they are 6 units apart at the top and 8 at the bottom.
        cairo_move_to(cr, 50 + s * 3 + i * 6, 17);
        cairo_curve_to(cr, 50 + s * 3 + i * 7, 22, 50 + s * 3 + i * 7.5, 27, 50 + s * 3 + i * 8, 30.5);
    }
    cairo_stroke(cr);
    cairo_move_to(cr, 37, 33);
    cairo_curve_to(cr, 44, 28, 56, 28, 63, 33);
    cairo_line_to(cr, 63, 30);
    cairo_curve_to(cr, 56, 25.5, 44, 25.5, 37, 30);
    cairo_close_path(cr);
    gold(cr, ink);
    feather(cr, ink, 50 + s * 12, 22, s * 17, -6, 4.2, ink.white);
    feather(cr, ink, 50 + s * 11, 23, s * 18, 7, 3.2, ink.main);
    // Drawn last, since both quills start within its radius of 2.4 and are hidden by it.
    jewel(cr, ink, 50 + s * 11, 23, 2.4, 2.4, ink.main);
}

void brimHat(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const double s = look.itemSide < 0 ? 1 : -1;
    // The crown of the hat, the plume sweeping over it and the brim in front.
    cairo_move_to(cr, 39, 28);
    cairo_curve_to(cr, 38, 17, 43, 11, 50, 11);
    cairo_curve_to(cr, 57, 11, 62, 17, 61, 28);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE);
    cairo_rectangle(cr, 39, 22.5, 22, 4);
    fillAndStroke(cr, ink.main, ink.line, 0.6);
    // The plume starts on the item's side and sweeps 30 units across the hat to the other: with
    // the item on the left it runs from x = 42 to 72 and rises from y = 22 to 14.
    feather(cr, ink, 50 - s * 8, 22, s * 30, -8, 5.5, ink.white);
    // The brim follows the crown and the plume, so that it covers the crown's lower edge at y = 28
    // and looks nearer.
    cairo_move_to(cr, 29, 30);
    cairo_curve_to(cr, 36, 25, 64, 25, 71, 30);
    cairo_curve_to(cr, 64, 33.5, 36, 33.5, 29, 30);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE);
    jewel(cr, ink, 50 - s * 8, 24.5, 2, 2, ink.gold);
}

void turban(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const double s = look.itemSide < 0 ? 1 : -1;
    // The tail hangs on the side away from the item, down to the shoulder.
    cairo_move_to(cr, 50 + s * 12, 28);
    // The tail is drawn first, because the rolled cloth painted later has to cover its upper end,
    // which lies at y = 28 to 30 inside that ellipse.
    cairo_curve_to(cr, 50 + s * 20, 36, 50 + s * 21, 52, 50 + s * 22, 66);
    cairo_line_to(cr, 50 + s * 16, 68);
    cairo_curve_to(cr, 50 + s * 16, 54, 50 + s * 15, 40, 50 + s * 8, 30);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE * 0.8);
    cairo_move_to(cr, 40, 26);
    cairo_curve_to(cr, 40, 14, 60, 14, 60, 26);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.main, ink.line, COURT_LINE * 0.8);
    ellipsePath(cr, 50, 27.5, 16, 6.2);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE);
    setColour(cr, ink.secondDark);
    cairo_set_line_width(cr, 0.7);
    for (int i = 0; i < 5; ++i) {
        const double x = 38 + i * 6;
        cairo_move_to(cr, x, 22.5);
        cairo_curve_to(cr, x + 3, 25, x + 3, 30, x + 1, 33);
    }
    cairo_stroke(cr);
    jewel(cr, ink, 50, 24, 2.2, 2.6, ink.gold);
}

} // namespace

// [SECTION] Public parts

void drawHairBehind(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    // The veil goes under the hair, so this has to stay ahead of the switch. These shapes fill the
    // area of the face as well, so they must be painted before drawHead.
    if (look.headwear == CORONET_VEIL)
        veil(cr, ink);
    switch (look.hair) {
    case HAIR_LONG: longHair(cr, ink); break;
    // Braids get only the hair close to the head here. The plaits hang in front of the shoulders
    // and come from drawHairFront.
    case HAIR_BRAIDS:
        ellipsePath(cr, 50, 40, 14.5, 17);
        fillAndStroke(cr, ink.hair, ink.hairDark, COURT_LINE * 0.8);
        break;
    case HAIR_CURLS: kingCurls(cr, ink); break;
    case HAIR_BOB: bobHair(cr, ink); break;
    case HAIR_SHORT: shortHair(cr, ink); break;
    }
}

void drawHead(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    neck(cr, ink);
    const double chin = 1.2 * look.facing;
    facePath(cr, chin);
    setColour(cr, ink.skin);
    // The path is kept through the fill and the clip, because the outline stroke at the end still
    // needs it. Saving and restoring the cairo state does not touch the path.
    cairo_fill_preserve(cr);
    // Shade on the side the face turns from.
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // For a facing of 1 the shade is centred at x = 36 and fades out at 52, so it darkens the left
    // side. Facing straight ahead, both stops have an alpha of 0 and the paint leaves no mark.
    const double shadeX = look.facing == 0 ? 50 : 50 - look.facing * 14;
    cairo_pattern_t* shade = cairo_pattern_create_radial(shadeX, 46, 4, shadeX, 46, 16);
    cairo_pattern_add_color_stop_rgba(shade, 0, ink.skinShade.r, ink.skinShade.g, ink.skinShade.b,
                                      look.facing == 0 ? 0 : 0.55);
    cairo_pattern_add_color_stop_rgba(shade, 1, ink.skinShade.r, ink.skinShade.g, ink.skinShade.b, 0);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    setColour(cr, ink.line);
    cairo_set_line_width(cr, COURT_LINE * 0.85);
    // Stroked after the restore, since the clip would cut away the outer half of the line.
    cairo_stroke(cr);

    if (look.rank != KING)
        cheeks(cr, look);
    const double x = HEAD_X + turn(look);
    // The eye on the far side looks a little narrower.
    eye(cr, look, ink, x - 5.4, look.facing > 0 ? 5.4 : 6.2);
    eye(cr, look, ink, x + 5.4, look.facing < 0 ? 5.4 : 6.2);
    brow(cr, look, ink, x - 5.4, 1);
    brow(cr, look, ink, x + 5.4, -1);
    nose(cr, look, ink);
    mouth(cr, look);
}

void drawHairFront(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    if (look.hair == HAIR_BRAIDS)
        plaits(cr, ink);
    // Locks over the forehead under the head wear: a parting for the queens, a fringe for
    // the jacks, swept locks at the temples for the kings.
    if (look.rank == QUEEN) {
        // A crescent from temple to temple: the outer edge passes the middle at y = 28 and the
        // inner one at 32. Its ends at (38.2, 42) and (61.8, 42) are the points where beardPath
        // sets the sideburns.
        cairo_move_to(cr, 50, 28);
        cairo_curve_to(cr, 44, 28, 39, 33, 38.2, 42);
        cairo_curve_to(cr, 40, 37, 44, 33, 50, 32);
        cairo_curve_to(cr, 56, 33, 60, 37, 61.8, 42);
        cairo_curve_to(cr, 61, 33, 56, 28, 50, 28);
        cairo_close_path(cr);
        fillAndStroke(cr, ink.hair, ink.hairDark, 0.7);
    } else if (look.rank == JACK) {
        cairo_move_to(cr, 37.8, 40);
        cairo_curve_to(cr, 38, 31, 43, 27.5, 50, 27.5);
        cairo_curve_to(cr, 57, 27.5, 62, 31, 62.2, 40);
        // Six scallops run back from right to left, 4.07 units each: 62.2 less 24.42 gives 37.78,
        // practically the starting point of 37.8. Another number of scallops needs another step.
        // Their ends alternate between y = 37 and 37.6.
        for (int i = 0; i < 6; ++i) {
            const double x0 = 62.2 - i * 4.07, x1 = x0 - 4.07;
            cairo_curve_to(cr, x0 - 1, 35.5, x1 + 1, 35.5, x1, 37 + (i % 2) * 0.6);
        }
        cairo_close_path(cr);
        fillAndStroke(cr, ink.hair, ink.hairDark, 0.7);
    } else {
        for (int side = -1; side <= 1; side += 2) {
            cairo_move_to(cr, 50 + side * 12.2, 31);
            cairo_curve_to(cr, 50 + side * 8, 32, 50 + side * 6, 34, 50 + side * 5, 35.5);
            cairo_curve_to(cr, 50 + side * 9, 35, 50 + side * 11, 37, 50 + side * 12.4, 41);
            cairo_close_path(cr);
        }
        fillAndStroke(cr, ink.hair, ink.hairDark, 0.6);
    }
}

void drawBeard(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    if (look.beard == BEARD_NONE)
        return;
    if (look.beard == BEARD_MOUSTACHE) {
        moustache(cr, look, ink, 0.8);
        return;
    }
    beardPath(cr, look, look.beard);
    fillAndStroke(cr, ink.hair, ink.hairDark, COURT_LINE * 0.8);
    // Strands following the beard down to its point.
    const double x = HEAD_X + turn(look) * 0.6;
    cairo_save(cr);
    // The outline is built once more to serve as a clip, which keeps the strands off the mouth and
    // the bare cheeks. Clipping clears the path, so the strands begin with an empty one.
    beardPath(cr, look, look.beard);
    cairo_clip(cr);
    setColour(cr, ink.hairDark, 0.75);
    cairo_set_line_width(cr, 0.5);
    // Nine strands start 2.6 units apart and end 1.2 apart, so they draw together towards the
    // point. They run from y = 56 to 76, past the beard at both ends, and rely on the clip to trim
    // them.
    for (int i = -4; i <= 4; ++i) {
        cairo_move_to(cr, x + i * 2.6, 56);
        cairo_curve_to(cr, x + i * 2.8, 62, x + i * 2.0, 68, x + i * 1.2, 76);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    // Must follow the restore, as the moustache lies above the beard's inner edge and the clip
    // would cut it away. On top of a beard it is drawn at full size.
    moustache(cr, look, ink, 1.0);
}

void drawHeadwear(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    switch (look.headwear) {
    case CROWN_SPIKED: spikedCrown(cr, ink); break;
    case CROWN_ARCHED: archedCrown(cr, ink); break;
    // The same drawing serves two crowns. Here the middle fleur is 16 high with points up to y =
    // 18, while the tall crown has a fleur of 20, points up to 14 and its parts slightly closer
    // together.
    case CROWN_FLEURON: fleurCrown(cr, ink, 16, 12, 18); break;
    case CROWN_CAP: capCrown(cr, ink); break;
    case TIARA: tiara(cr, ink); break;
    case CORONET_VEIL: coronet(cr, ink); break;
    case CROWN_TALL: fleurCrown(cr, ink, 20, 11.5, 14); break;
    case FLOWER_CIRCLET: flowerCirclet(cr, ink); break;
    case CAP_FEATHER: featherCap(cr, look, ink); break;
    case BERET: beret(cr, look, ink); break;
    case BRIM_HAT: brimHat(cr, look, ink); break;
    case TURBAN: turban(cr, look, ink); break;
    }
}

} // namespace Cardart

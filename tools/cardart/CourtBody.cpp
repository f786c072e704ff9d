// The bodies of the court figures: the garment with its woven pattern, front panel and
// sleeves, the collar or ermine cape, and the arm and hand that hold the figure's item (see
// CourtFigure.h for the figure's box).

#include "CourtFigure.h"

#include "Suits.h"

#include <cmath>

namespace Cardart {

namespace {

// [SECTION] Outlines

void garmentPath(cairo_t* cr)
{
    // The robe is symmetrical about x = 50: a point at 43 has its partner at 57, one at 9 has 91.
    // Change both sides together. The path begins at the left of the neck and closes across it at
    // y = 63, and the hem at 121 is shared with the sleeves and the front panel.
    cairo_move_to(cr, 43, 63);
    cairo_curve_to(cr, 34, 66, 17, 66, 9, 71);
    cairo_curve_to(cr, 4, 74, 2.5, 79, 2.5, 86);
    cairo_line_to(cr, 2, 121);
    cairo_line_to(cr, 98, 121);
    cairo_line_to(cr, 97.5, 86);
    cairo_curve_to(cr, 97.5, 79, 96, 74, 91, 71);
    cairo_curve_to(cr, 83, 66, 66, 66, 57, 63);
    cairo_close_path(cr);
}

// The roll over the shoulder where the sleeve is set in.
void puffPath(cairo_t* cr, int side)
{
    // side is -1 for the left and 1 for the right. Every x is 50 plus side times a distance, so
    // one set of numbers serves both shoulders.
    const double s = side;
    cairo_move_to(cr, 50 + s * 25, 67);
    cairo_curve_to(cr, 50 + s * 34, 65.5, 50 + s * 44, 67, 50 + s * 47.5, 76);
    cairo_curve_to(cr, 50 + s * 49.5, 80, 50 + s * 49, 84, 50 + s * 48.2, 87);
    cairo_curve_to(cr, 50 + s * 42, 89.5, 50 + s * 33, 89.5, 50 + s * 27, 87);
    cairo_curve_to(cr, 50 + s * 25.5, 81, 50 + s * 24.5, 74, 50 + s * 25, 67);
    cairo_close_path(cr);
}

// The sleeve below the roll, down to the middle of the card.
void sleevePath(cairo_t* cr, int side)
{
    const double s = side;
    // The top edge at 84 lies inside the puff, which reaches down to at least 87 and is painted
    // later, so the straight edge stays hidden.
    cairo_move_to(cr, 50 + s * 27, 84);
    cairo_line_to(cr, 50 + s * 47.5, 84);
    cairo_line_to(cr, 50 + s * 48, 121);
    cairo_line_to(cr, 50 + s * 28, 121);
    cairo_close_path(cr);
}

void frontPanelPath(cairo_t* cr)
{
    // The panel widens downwards, from 14 units at the neck to 24 at the hem.
    cairo_move_to(cr, 43, 65);
    cairo_line_to(cr, 57, 65);
    cairo_line_to(cr, 62, 121);
    cairo_line_to(cr, 38, 121);
    cairo_close_path(cr);
}

// [SECTION] Patterns

// Fills the clip with the woven pattern of the robe over its colour.
void weave(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    // The paint covers whatever the current clip allows, and the patterns below run past the
    // robe's edges on purpose, so the caller must have clipped to the garment first. A pattern
    // without a case leaves the plain colour.
    setColour(cr, ink.main);
    cairo_paint(cr);
    const Rgb dark = ink.mainDark;
    switch (look.pattern) {
    case PATTERN_LOZENGE:
        setColour(cr, dark, 0.8);
        cairo_set_line_width(cr, 0.8);
        strokeDiagonalLattice(cr, 100, 121, 9);
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 13; ++column) {
                // Odd rows are shifted by half the 9 unit step, and the rows are 4.5 apart, so the
                // gold dots form a diagonal grid with the same spacing as the number given to the
                // lattice.
                cairo_arc(cr, column * 9 + (row % 2 ? 4.5 : 0), 60 + row * 4.5, 0.9, 0, 2 * M_PI);
                setColour(cr, ink.gold);
                cairo_fill(cr);
            }
        break;
    case PATTERN_STRIPES:
        // Each 8 unit repeat has a dark stripe 3.2 wide. The gold line at 5.6 runs down the middle
        // of the 4.8 units left over.
        for (double x = 2; x < 100; x += 8) {
            cairo_rectangle(cr, x, 60, 3.2, 62);
            setColour(cr, dark, 0.75);
            cairo_fill(cr);
            cairo_move_to(cr, x + 5.6, 60);
            cairo_line_to(cr, x + 5.6, 122);
            setColour(cr, ink.gold, 0.9);
            cairo_set_line_width(cr, 0.6);
            cairo_stroke(cr);
        }
        break;
    case PATTERN_FLEURS:
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 10; ++column) {
                const double x = column * 10.5 + (row % 2 ? 5.25 : 0), y = 66 + row * 8.5;
                for (int k = 0; k < 3; ++k) {
                    const double a = -M_PI / 2 + k * 2 * M_PI / 3;
                    // Starting a new sub-path keeps cairo from drawing a line from one dot to the
                    // next, so the three dots of a trefoil can be filled together. The first dot
                    // points up and the others follow at 120 degrees.
                    cairo_new_sub_path(cr);
                    cairo_arc(cr, x + std::cos(a) * 1.3, y + std::sin(a) * 1.3, 1.15, 0, 2 * M_PI);
                }
                setColour(cr, ink.gold);
                cairo_fill(cr);
            }
        break;
    case PATTERN_SCALES:
        setColour(cr, dark, 0.85);
        cairo_set_line_width(cr, 0.8);
        for (int row = 0; row < 12; ++row)
            for (int column = -1; column < 14; ++column) {
                // The half circles have a radius of 4 and stand 8 apart, so neighbours meet at
                // their ends, and shifted rows put each scale below the joint of two others.
                // Columns start at -1 so that the pattern runs past the left edge.
                const double x = column * 8 + (row % 2 ? 4 : 0), y = 62 + row * 5;
                cairo_new_sub_path(cr);
                // From 0 to pi is the lower half of the circle, because y grows downwards.
                cairo_arc(cr, x, y, 4, 0, M_PI);
            }
        cairo_stroke(cr);
        break;
    case PATTERN_CHECKER:
        setColour(cr, dark, 0.7);
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 13; ++column)
                if ((row + column) % 2 == 0)
                    cairo_rectangle(cr, column * 8, 60 + row * 6.5, 8, 6.5);
        cairo_fill(cr);
        setColour(cr, ink.gold, 0.8);
        cairo_set_line_width(cr, 0.5);
        // Ten rows of squares have eleven boundaries, hence the <= here.
        for (int row = 0; row <= 10; ++row) {
            cairo_move_to(cr, 0, 60 + row * 6.5);
            cairo_line_to(cr, 100, 60 + row * 6.5);
        }
        cairo_stroke(cr);
        break;
    case PATTERN_PIPS:
        setColour(cr, ink.gold);
        for (int row = 0; row < 8; ++row)
            for (int column = 0; column < 10; ++column) {
                // Odd rows move by half a column. The pips are all upright here, unlike those on
                // the number cards.
                suitPath(cr, ink.suit, column * 10.5 + (row % 2 ? 5.25 : 0), 66 + row * 7.5, 4.2);
                cairo_fill(cr);
            }
        break;
    case PATTERN_DOTS:
        for (int row = 0; row < 9; ++row)
            for (int column = 0; column < 12; ++column) {
                const double x = column * 9 + (row % 2 ? 4.5 : 0), y = 64 + row * 7;
                cairo_arc(cr, x, y, 2.1, 0, 2 * M_PI);
                setColour(cr, ink.gold);
                cairo_set_line_width(cr, 0.8);
                cairo_stroke(cr);
                // The stroke has emptied the path, so this inner dot is not joined to the ring
                // around it.
                cairo_arc(cr, x, y, 0.8, 0, 2 * M_PI);
                setColour(cr, dark);
                cairo_fill(cr);
            }
        break;
    case PATTERN_CHEVRON:
        // Mitred joins give the zigzags sharp points. The setting lasts until drawGarment restores
        // the context.
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        for (int row = 0; row < 9; ++row) {
            const double y = 62 + row * 7;
            cairo_move_to(cr, -4, y);
            // The corners swing 3.5 below and above y in turn, 8 units apart. The line runs from
            // -4 to 108, past both sides of the robe, so its ends are clipped away.
            for (int k = 0; k < 14; ++k)
                cairo_line_to(cr, -4 + (k + 1) * 8, y + (k % 2 ? -3.5 : 3.5));
            // Thin gold lines alternate with broad dark ones.
            setColour(cr, row % 2 ? ink.gold : dark, row % 2 ? 0.9 : 0.8);
            cairo_set_line_width(cr, row % 2 ? 0.9 : 2.4);
            cairo_stroke(cr);
        }
        break;
    }
}

// The ornament down the front panel: roundels for the kings, pearls for the queens, lacing
// for the jacks.
void frontOrnament(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    if (look.rank == KING) {
        for (int i = 0; i < 4; ++i) {
            const double y = 80 + i * 11.5;
            cairo_arc(cr, 50, y, 3.1, 0, 2 * M_PI);
            fillAndStroke(cr, ink.gold, ink.goldDark, 0.6);
            // The emblems alternate between white and the robe's main colour, beginning with white
            // at the top.
            setColour(cr, i % 2 ? ink.main : ink.white);
            suitPath(cr, ink.suit, 50, y, 3.4);
            cairo_fill(cr);
        }
    } else if (look.rank == QUEEN) {
        for (int i = 0; i < 7; ++i) {
            // Seven pearls from y = 74 to 116, large white ones alternating with small gold ones.
            const double y = 74 + i * 7;
            cairo_arc(cr, 50, y, i % 2 ? 1.1 : 1.8, 0, 2 * M_PI);
            fillAndStroke(cr, i % 2 ? ink.gold : ink.white, ink.goldDark, 0.5);
        }
        // The thread is stroked after the pearls and so runs across them, faint enough for them to
        // show through.
        cairo_move_to(cr, 50, 70);
        cairo_line_to(cr, 50, 120);
        setColour(cr, ink.goldDark, 0.6);
        cairo_set_line_width(cr, 0.4);
        cairo_stroke(cr);
    } else {
        setColour(cr, ink.white);
        cairo_set_line_width(cr, 0.9);
        // Each pass adds one cross, 8 units high. The crosses grow by 0.35 to each side per step
        // because the panel gets wider towards the hem.
        for (int i = 0; i < 6; ++i) {
            const double y = 74 + i * 8;
            cairo_move_to(cr, 46.5 - i * 0.35, y);
            cairo_line_to(cr, 53.5 + i * 0.35, y + 8);
            cairo_move_to(cr, 53.5 + i * 0.35, y);
            cairo_line_to(cr, 46.5 - i * 0.35, y + 8);
        }
        cairo_stroke(cr);
        // A cross spans two rows of eyelets, so six crosses need seven rows. The upper ends of the
        // crosses sit exactly on the eyelets. The lower ends fall 0.35 short of the next row,
        // which the eyelet's radius of 0.8 covers.
        for (int i = 0; i <= 6; ++i)
            for (int side = -1; side <= 1; side += 2) {
                cairo_arc(cr, 50 + side * (3.5 + i * 0.35), 74 + i * 8, 0.8, 0, 2 * M_PI);
                setColour(cr, ink.gold);
                cairo_fill(cr);
            }
    }
}

// A sleeve: the lower part with gold bands, then the slashed puff over the shoulder.
void sleeve(cairo_t* cr, const CourtInk& ink, int side)
{
    cairo_save(cr);
    sleevePath(cr, side);
    // Preserving the path lets the same outline serve as the clip and as the area filled next.
    cairo_clip_preserve(cr);
    setColour(cr, ink.second);
    cairo_fill(cr);
    // Lengthwise stripes of the darker tone, and a gold band lower down.
    for (int i = 0; i < 4; ++i) {
        const double x = 50 + side * (30.5 + i * 5);
        cairo_rectangle(cr, x - 1, 84, 2, 40);
        setColour(cr, ink.secondDark, 0.7);
        cairo_fill(cr);
    }
    // The band is far wider than the sleeve; the clip trims it to fit.
    cairo_rectangle(cr, -10, 108, 120, 2.8);
    setColour(cr, ink.gold);
    cairo_fill(cr);
    cairo_restore(cr);
    // The fill used up the path, so it is built again. The outline is stroked after the restore
    // because the sleeve's clip would cut away the outer half of the line.
    sleevePath(cr, side);
    setColour(cr, ink.line);
    cairo_set_line_width(cr, COURT_LINE * 0.8);
    cairo_stroke(cr);

    // The puff follows the sleeve so that it covers the sleeve's upper edge.
    cairo_save(cr);
    puffPath(cr, side);
    cairo_clip_preserve(cr);
    setColour(cr, ink.second);
    cairo_fill(cr);
    // Slashes showing the lining, running down the puff.
    for (int i = 0; i < 4; ++i) {
        // The bend is multiplied by side too, so the slashes on both shoulders curve outwards.
        const double x = 50 + side * (29.5 + i * 5);
        cairo_move_to(cr, x, 66);
        cairo_curve_to(cr, x + side * 2, 74, x + side * 2, 82, x + side * 0.5, 90);
        setColour(cr, ink.gold);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    // The shading runs sideways from the inner edge of the puff to the outer one: darker at both
    // ends and lighter just past the middle, which makes it look round. Both ends use side, so the
    // effect is mirrored.
    cairo_pattern_t* shine = cairo_pattern_create_linear(50 + side * 26, 0, 50 + side * 51, 0);
    cairo_pattern_add_color_stop_rgba(shine, 0, 0, 0, 0, 0.15);
    cairo_pattern_add_color_stop_rgba(shine, 0.55, 1, 1, 1, 0.18);
    cairo_pattern_add_color_stop_rgba(shine, 1, 0, 0, 0, 0.2);
    cairo_set_source(cr, shine);
    cairo_paint(cr);
    cairo_pattern_destroy(shine);
    cairo_restore(cr);
    puffPath(cr, side);
    setColour(cr, ink.line);
    cairo_set_line_width(cr, COURT_LINE);
    cairo_stroke(cr);
}

// [SECTION] Collars

void ermineCape(cairo_t* cr, const CourtInk& ink)
{
    // A cape of ermine over both shoulders with a wavy hem, black tails in rows.
    cairo_move_to(cr, 41, 62);
    cairo_curve_to(cr, 30, 65, 14, 66, 7, 72);
    cairo_curve_to(cr, 1, 76, -1, 81, -1.5, 86);
    // Eight scallops of 12.875 units cover 103, from x = -1.5 to 101.5, where the right shoulder
    // begins. The sine lowers the middle of the hem by about 2 units and is back near 0 at the
    // eighth step, so both ends sit at about y = 86. A different count needs a new width and a new
    // factor in place of 0.39.
    for (int i = 0; i < 8; ++i) {
        const double x0 = -1.5 + i * 12.875, x1 = x0 + 12.875;
        const double y0 = 86 + std::sin(i * 0.39) * 2, y1 = 86 + std::sin((i + 1) * 0.39) * 2;
        cairo_curve_to(cr, x0 + 4, y0 + 4, x1 - 4, y1 + 4, x1, y1);
    }
    cairo_curve_to(cr, 101, 81, 99, 76, 93, 72);
    cairo_curve_to(cr, 86, 66, 70, 65, 59, 62);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.white, ink.line, COURT_LINE);
    setColour(cr, hex(0x141414));
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 12; ++column) {
            // In the first row, the tails at 37.8, 46, 54.2 and 62.4 fall into the neck opening
            // and are skipped. The second row is shifted by half a step.
            const double x = 5 + column * 8.2 + (row % 2 ? 4.1 : 0), y = 73 + row * 5;
            // Keep the neck opening clear.
            if (row == 0 && x > 36 && x < 64)
                continue;
            cairo_move_to(cr, x, y - 1.6);
            cairo_curve_to(cr, x + 0.8, y, x + 1.3, y + 1.6, x, y + 2.2);
            cairo_curve_to(cr, x - 1.3, y + 1.6, x - 0.8, y, x, y - 1.6);
            cairo_close_path(cr);
            // The three points above the tail form an open shape, which the fill closes by itself.
            cairo_move_to(cr, x - 1.5, y - 2.2);
            cairo_line_to(cr, x, y - 1.2);
            cairo_line_to(cr, x + 1.5, y - 2.2);
        }
    cairo_fill(cr);
}

void laceCollar(cairo_t* cr, const CourtInk& ink)
{
    // A standing fan of lace behind the neck, then a pearl necklace.
    cairo_move_to(cr, 34, 72);
    const int scallops = 9;
    for (int i = 0; i <= scallops; ++i) {
        // The angle runs from pi to two pi, over the top from left to right, since a negative sine
        // lies above the centre. The first point is (32, 66), the last (68, 66), and the highest
        // part of the curve's base line is near y = 52.
        const double a = M_PI * (1.0 + double(i) / scallops);
        const double x = 50 + std::cos(a) * 18, y = 66 + std::sin(a) * 14;
        // Ten points bound nine scallops, so the first one is just joined to the starting corner
        // by a straight line.
        if (i == 0)
            cairo_line_to(cr, x, y);
        else
            cairo_curve_to(cr, x - 2, y - 2.5, x, y - 2.5, x, y);
    }
    cairo_line_to(cr, 66, 72);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.white, ink.line, 0.8);
    setColour(cr, ink.goldDark, 0.45);
    cairo_set_line_width(cr, 0.45);
    // The ribs use the same angles as the joints between scallops. The two end points are left
    // out, as they lie on the collar's border.
    for (int i = 1; i < scallops; ++i) {
        const double a = M_PI * (1.0 + double(i) / scallops);
        cairo_move_to(cr, 50 + std::cos(a) * 6, 66 + std::sin(a) * 4);
        cairo_line_to(cr, 50 + std::cos(a) * 16, 66 + std::sin(a) * 12.5);
    }
    cairo_stroke(cr);
}

void pearlNecklace(cairo_t* cr, const CourtInk& ink)
{
    for (int i = 0; i <= 10; ++i) {
        // Eleven pearls hang along a shallow arc that stops short of a half circle at both ends.
        // The sixth has an angle of pi / 2 and lies lowest, at (50, 73), just above the drop
        // placed at y = 75.
        const double a = M_PI * (0.12 + 0.76 * i / 10.0);
        cairo_arc(cr, 50 - std::cos(a) * 10, 67 + std::sin(a) * 6, 1.1, 0, 2 * M_PI);
        fillAndStroke(cr, ink.white, ink.goldDark, 0.4);
    }
    // A drop hanging from the middle.
    ellipsePath(cr, 50, 75, 2.2, 2.8);
    fillAndStroke(cr, ink.second, ink.goldDark, 0.6);
}

void ruff(cairo_t* cr, const CourtInk& ink)
{
    // A ring of pleated linen round the neck; the neck shows through its opening.
    const int pleats = 16;
    cairo_move_to(cr, 50 + 15, 67);
    for (int i = 1; i <= pleats; ++i) {
        const double a = 2 * M_PI * i / pleats;
        const double mid = 2 * M_PI * (i - 0.5) / pleats;
        // Both control points are the same spot, halfway between two joints on a larger ellipse,
        // so every pleat bulges outwards to a rounded tip. The sixteenth pleat ends at the full
        // circle, back at the starting point.
        cairo_curve_to(cr, 50 + std::cos(mid) * 19, 67 + std::sin(mid) * 7, 50 + std::cos(mid) * 19,
                       67 + std::sin(mid) * 7, 50 + std::cos(a) * 15, 67 + std::sin(a) * 5.5);
    }
    cairo_close_path(cr);
    fillAndStroke(cr, ink.white, ink.line, 0.8);
    setColour(cr, mix(ink.white, ink.line, 0.3));
    cairo_set_line_width(cr, 0.45);
    // A crease runs in from each joint between two pleats and stops a little outside the neck
    // opening.
    for (int i = 0; i < pleats; ++i) {
        const double a = 2 * M_PI * i / pleats;
        cairo_move_to(cr, 50 + std::cos(a) * 7.5, 66 + std::sin(a) * 2.6);
        cairo_line_to(cr, 50 + std::cos(a) * 15, 67 + std::sin(a) * 5.5);
    }
    cairo_stroke(cr);
    // The opening is not a hole in the ring: it is an ellipse of shaded skin colour laid over the
    // linen.
    ellipsePath(cr, 50, 65.6, 6.4, 2.4);
    fillAndStroke(cr, ink.skinShade, ink.line, 0.5);
}

void plainCollar(cairo_t* cr, const CourtInk& ink)
{
    // Both wings go into one path and are painted by a single call. They meet at (50, 66) and end
    // 1.5 units to either side of the centre line, leaving a narrow wedge through which the front
    // panel shows.
    for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, 50, 66);
        cairo_line_to(cr, 50 + side * 6, 63);
        cairo_curve_to(cr, 50 + side * 12, 65, 50 + side * 16, 68, 50 + side * 17, 71);
        cairo_curve_to(cr, 50 + side * 12, 74, 50 + side * 6, 76, 50 + side * 1.5, 77);
        cairo_close_path(cr);
    }
    fillAndStroke(cr, ink.white, ink.line, 0.8);
}

void goldCollar(cairo_t* cr, const CourtInk& ink)
{
    // A chain of links over the shoulders with a pendant in the suit's shape.
    for (int i = 0; i <= 14; ++i) {
        // Fifteen links run from shoulder to shoulder. The middle one, at i = 7, hangs lowest at
        // (50, 83).
        const double a = M_PI * (0.05 + 0.9 * i / 14.0);
        const double x = 50 - std::cos(a) * 26, y = 68 + std::sin(a) * 15;
        ellipsePath(cr, x, y, 2.1, 1.5);
        fillAndStroke(cr, ink.gold, ink.goldDark, 0.5);
    }
    // The pendant's top edge is at 87 - 4.8 = 82.2, so it overlaps the middle link and looks
    // attached to it. Moving the chain means moving the pendant as well.
    cairo_arc(cr, 50, 87, 4.8, 0, 2 * M_PI);
    fillAndStroke(cr, ink.gold, ink.goldDark, 0.7);
    setColour(cr, ink.main);
    suitPath(cr, ink.suit, 50, 87, 5);
    cairo_fill(cr);
}

// [SECTION] Arm

// The elbow of the arm that holds the item: low at the side of the figure.
Point elbowPoint(const CourtLook& look)
{
    // An itemSide of 1 puts the elbow at x = 91 and -1 puts it at x = 9.
    return Point{50 + look.itemSide * 41.0, 112};
}

} // namespace

// Gives the centre of the fist. drawArm and drawHand both take it from here, so forearm and hand
// stay joined when it changes. Long items are held further out and a little higher: on side 1 the
// point is (78, 93) for them and (70, 97) for the others.
Point handPoint(const CourtLook& look)
{
    if (isLongItem(look.item))
        return Point{50 + look.itemSide * 28.0, 93};
    return Point{50 + look.itemSide * 20.0, 97};
}

bool isLongItem(Item item)
{
    // The short items are listed and the rest count as long, so a new item is held like a long one
    // until it is added here.
    return item != ITEM_ORB && item != ITEM_ROSE && item != ITEM_FAN && item != ITEM_TULIP;
}

// [SECTION] Public parts

void drawGarment(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    cairo_save(cr);
    garmentPath(cr);
    // The weave fills whatever is clipped, so the garment's outline has to be the clip before it
    // is called.
    cairo_clip(cr);
    weave(cr, look, ink);
    // Light falls from above: the robe darkens towards the middle of the card.
    cairo_pattern_t* shade = cairo_pattern_create_linear(0, 70, 0, 121);
    // A trace of white at the shoulders turns into 18 percent black at the hem. It is painted over
    // the finished weave, so pattern and colour darken together.
    cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.10);
    cairo_pattern_add_color_stop_rgba(shade, 1, 0, 0, 0, 0.18);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    // The outline comes after the restore, when the clip no longer hides half its width.
    garmentPath(cr);
    setColour(cr, ink.line);
    cairo_set_line_width(cr, COURT_LINE);
    cairo_stroke(cr);

    // The order from here on is back to front: sleeves over the robe, then the front panel, its
    // borders and its ornament.
    sleeve(cr, ink, -1);
    sleeve(cr, ink, 1);

    frontPanelPath(cr);
    fillAndStroke(cr, ink.second, ink.line, COURT_LINE * 0.8);
    // Gold borders on both edges of the front panel.
    setColour(cr, ink.gold);
    cairo_set_line_width(cr, 1.6);
    // Each border keeps about 1.4 units inside the panel's edge and follows its slant, so the 1.6
    // wide gold line does not cover the panel's outline. If frontPanelPath changes, these points
    // must follow.
    cairo_move_to(cr, 44.3, 66);
    cairo_line_to(cr, 39.4, 120.5);
    cairo_move_to(cr, 55.7, 66);
    cairo_line_to(cr, 60.6, 120.5);
    cairo_stroke(cr);
    frontOrnament(cr, look, ink);
}

void drawCollarBehind(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    // Lace is the one collar split in two: the fan is drawn here and its necklace by drawCollar,
    // so something can be drawn between them. For other collars this does nothing.
    if (look.collar == COLLAR_LACE)
        laceCollar(cr, ink);
}

void drawCollar(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    switch (look.collar) {
    case COLLAR_ERMINE: ermineCape(cr, ink); break;
    case COLLAR_LACE: pearlNecklace(cr, ink); break;
    case COLLAR_RUFF: ruff(cr, ink); break;
    case COLLAR_PLAIN: plainCollar(cr, ink); break;
    case COLLAR_GOLD: goldCollar(cr, ink); break;
    }
}

void drawArm(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const Point elbow = elbowPoint(look), hand = handPoint(look);
    const double s = look.itemSide;
    // The wrist sits lower than the fist's centre and further out, so the arm ends under the heel
    // of the hand and not in its middle.
    const double wristX = hand.x + s * 3.2, wristY = hand.y + 4.2;
    const double dx = wristX - elbow.x, dy = wristY - elbow.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    // (ux, uy) is the unit direction from elbow to wrist and (nx, ny) is that turned by a quarter,
    // used to step across the arm. For a long item on side 1 the wrist is (81.2, 97.2), so the arm
    // runs (-9.8, -14.8) and is about 17.75 long. The elbow at y = 112 is below either wrist
    // position, so the length cannot be zero.
    const double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // The forearm rises from the elbow at the side, swelling a little on its outer edge.
    const double elbowHalf = 7.5, wristHalf = 5.2;
    // A function rather than a kept path, because the outline is needed three times: for the fill,
    // the clip and the final stroke, each of which uses it up.
    const auto forearm = [&]() {
        cairo_move_to(cr, elbow.x + nx * elbowHalf, elbow.y + ny * elbowHalf);
        cairo_curve_to(cr, elbow.x + dx * 0.4 + nx * (elbowHalf + 1.2), elbow.y + dy * 0.4 + ny * (elbowHalf + 1.2),
                       wristX - dx * 0.25 + nx * (wristHalf + 0.8), wristY - dy * 0.25 + ny * (wristHalf + 0.8),
                       wristX + nx * wristHalf, wristY + ny * wristHalf);
        cairo_line_to(cr, wristX - nx * wristHalf, wristY - ny * wristHalf);
        cairo_curve_to(cr, wristX - dx * 0.25 - nx * wristHalf, wristY - dy * 0.25 - ny * wristHalf,
                       elbow.x + dx * 0.3 - nx * elbowHalf, elbow.y + dy * 0.3 - ny * elbowHalf,
                       elbow.x - nx * elbowHalf, elbow.y - ny * elbowHalf);
        cairo_arc(cr, elbow.x, elbow.y, elbowHalf, std::atan2(-ny, -nx), std::atan2(ny, nx));
        cairo_close_path(cr);
    };
    forearm();
    setColour(cr, ink.second);
    cairo_fill(cr);
    // The arm turns towards the light: shaded at the elbow, lit along its upper edge, so it
    // stands out from the sleeve behind it.
    cairo_save(cr);
    forearm();
    cairo_clip(cr);
    // The gradient runs across the arm at the elbow, from one edge to the other, and is clear at
    // 0.6 between its dark and its light end.
    cairo_pattern_t* shade = cairo_pattern_create_linear(elbow.x - nx * elbowHalf, elbow.y - ny * elbowHalf,
                                                         elbow.x + nx * elbowHalf, elbow.y + ny * elbowHalf);
    cairo_pattern_add_color_stop_rgba(shade, 0, 0, 0, 0, 0.28);
    cairo_pattern_add_color_stop_rgba(shade, 0.6, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(shade, 1, 1, 1, 1, 0.22);
    cairo_set_source(cr, shade);
    cairo_paint(cr);
    cairo_pattern_destroy(shade);
    cairo_restore(cr);
    forearm();
    setColour(cr, ink.line);
    cairo_set_line_width(cr, COURT_LINE);
    cairo_stroke(cr);
    // Two gold bands round the forearm, then the cuff at the wrist: lace for the queens,
    // gold for the others.
    for (double t : {0.3, 0.55}) {
        // The half width is interpolated between elbow and wrist to suit the tapering arm: about
        // 6.8 at 0.3 and 6.2 at 0.55.
        const double cx = elbow.x + dx * t, cy = elbow.y + dy * t, half = elbowHalf + (wristHalf - elbowHalf) * t;
        cairo_move_to(cr, cx + nx * half, cy + ny * half);
        cairo_line_to(cr, cx - nx * half, cy - ny * half);
    }
    setColour(cr, ink.gold);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    // The cuff starts 3 units before the wrist and ends 0.8 beyond it. It stands out 1.6 on each
    // side, which hides the square end of the forearm.
    const double cuffX = wristX - ux * 3, cuffY = wristY - uy * 3, cuffHalf = wristHalf + 1.6;
    cairo_move_to(cr, cuffX + nx * cuffHalf, cuffY + ny * cuffHalf);
    cairo_line_to(cr, wristX + ux * 0.8 + nx * cuffHalf, wristY + uy * 0.8 + ny * cuffHalf);
    cairo_line_to(cr, wristX + ux * 0.8 - nx * cuffHalf, wristY + uy * 0.8 - ny * cuffHalf);
    cairo_line_to(cr, cuffX - nx * cuffHalf, cuffY - ny * cuffHalf);
    cairo_close_path(cr);
    if (look.rank == QUEEN)
        fillAndStroke(cr, ink.white, ink.line, 0.7);
    else
        fillAndStroke(cr, ink.gold, ink.goldDark, 0.7);
}

void drawHand(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    const Point hand = handPoint(look);
    const double x = 0, y = 0, s = look.itemSide;
    cairo_save(cr);
    // The fist is drawn around the origin, so the scaling enlarges it about its own centre and
    // leaves that centre on the hand point. Line widths grow as well: the finger lines of 0.5 come
    // out at 0.65.
    cairo_translate(cr, hand.x, hand.y);
    cairo_scale(cr, 1.3, 1.3);
    // A fist closed round the item: the back of the hand, the folded fingers and the thumb.
    cairo_move_to(cr, x - 4.6, y - 3.2);
    cairo_curve_to(cr, x - 2, y - 4.6, x + 2, y - 4.6, x + 4.6, y - 3.2);
    cairo_curve_to(cr, x + 5.6, y - 0.5, x + 5.4, y + 3.2, x + 3.8, y + 4.6);
    cairo_curve_to(cr, x + 1, y + 5.6, x - 1, y + 5.6, x - 3.8, y + 4.6);
    cairo_curve_to(cr, x - 5.4, y + 3.2, x - 5.6, y - 0.5, x - 4.6, y - 3.2);
    cairo_close_path(cr);
    fillAndStroke(cr, ink.skin, ink.line, COURT_LINE * 0.8);
    setColour(cr, ink.line, 0.7);
    cairo_set_line_width(cr, 0.5);
    // The three lines between the fingers are 2.2 apart. Their x values are multiplied by s, so
    // they start at the side facing the middle of the figure.
    for (int i = 0; i < 3; ++i) {
        const double fy = y - 1.6 + i * 2.2;
        cairo_move_to(cr, x - s * 4.6, fy);
        cairo_curve_to(cr, x - s * 2, fy - 0.5, x + s * 1, fy - 0.4, x + s * 2.5, fy + 0.3);
    }
    cairo_stroke(cr);
    // The thumb over the fingers, towards the inside of the figure.
    cairo_move_to(cr, x + s * 4.4, y - 2.8);
    cairo_curve_to(cr, x + s * 1.5, y - 3.4, x - s * 1.5, y - 2.6, x - s * 2.8, y - 0.8);
    cairo_curve_to(cr, x - s * 1.2, y - 0.2, x + s * 2.5, y - 0.6, x + s * 4.8, y - 0.4);
    cairo_close_path(cr);
    fillAndStroke(cr, mix(ink.skin, hex(0xFFFFFF), 0.15), ink.line, 0.5);
    cairo_restore(cr);
}

} // namespace Cardart

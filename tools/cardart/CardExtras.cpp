/*
 * Draws the card-sized pictures with cairo straight into the context the caller passes, in CARD_W
 * by CARD_H units with y running down. Everything is built in layers, so the order of fills and
 * strokes decides what stays visible. drawBack picks a pattern helper and puts frames and an
 * emblem over its result, and drawPile draws a common frame and then adds an emblem for the kind.
 * The helpers share only the context: current path, source colour and line settings. drawBack and
 * drawPile restore those settings at the end, while several of the other drawing functions leave
 * their colour, line width or cap behind.
 */
#include "CardExtras.h"

#include "CardFaces.h"
#include "Suits.h"

#include <cmath>

namespace Cardart {

namespace {

// Width of the paper border around the coloured field of a back. The frames and ornaments are
// placed relative to it: the outer frame lies at 14, the inner one at 17.5 and the corner
// ornaments at 21.
const double FIELD_INSET = 9;

void fieldPath(cairo_t* cr, double inset)
{
    // The corner radius shrinks with the inset so that nested outlines stay roughly parallel. An
    // inset of 14 takes 8.4 off CARD_RADIUS, and the radius stops at 3 so it can't reach zero or
    // turn negative.
    roundedRect(cr, inset, inset, CARD_W - 2 * inset, CARD_H - 2 * inset, std::fmax(CARD_RADIUS - inset * 0.6, 3));
}

// [SECTION] Back patterns

void lattice(cairo_t* cr, const BackDesign& back)
{
    setColour(cr, back.line, 0.55);
    cairo_set_line_width(cr, 1.1);
    strokeDiagonalLattice(cr, CARD_W, CARD_H, 11);
    // A dot in every second cell.
    setColour(cr, back.line, 0.8);
    // Odd rows start 11 further right, which staggers the dots: the row at y = 0 has them at x =
    // 0, 22, 44 and the row at y = 11 at x = 11, 33, 55. Both loops run past the card, and the
    // clip set in drawBack trims the excess.
    for (double y = 0; y < CARD_H + 11; y += 11)
        for (double x = (int(y / 11) % 2) * 11; x < CARD_W + 11; x += 22) {
            cairo_arc(cr, x, y + 5.5, 1.3, 0, 2 * M_PI);
            cairo_fill(cr);
        }
}

// Each rosette is ten circles of radius 13 whose centres lie on a circle of radius 7, so it
// reaches 20 from its middle. That is more than half the step of 36, so neighbours in a row
// overlap by 4 and the pattern closes up.
void rosette(cairo_t* cr, const BackDesign& back)
{
    setColour(cr, back.line, 0.5);
    cairo_set_line_width(cr, 0.7);
    const double step = 36;
    for (int row = -1; row * step < CARD_H + step; ++row)
        for (int column = -1; column * step < CARD_W + step; ++column) {
            // Row -1 counts as odd here, because -1 % 2 is -1 and so not zero. Odd rows move left
            // by half a step, and the row distance of 0.87 steps is close to half the square root
            // of 3, which gives a nearly hexagonal layout.
            const double cx = CARD_W / 2.0 + column * step - (row % 2 ? step / 2 : 0) - 3 * step;
            const double cy = CARD_H / 2.0 + row * step * 0.87 - 5 * step * 0.87;
            for (int k = 0; k < 10; ++k) {
                const double a = k * M_PI / 5;
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx + std::cos(a) * 7, cy + std::sin(a) * 7, 13, 0, 2 * M_PI);
            }
        }
    // All circles go into one path and are stroked once. Stroking them one by one would make the
    // half-transparent lines darker wherever they cross.
    cairo_stroke(cr);
}

void deco(cairo_t* cr, const BackDesign& back)
{
    // Rows of fan-shaped scales.
    const double w = 26, h = 15;
    cairo_set_line_width(cr, 1.0);
    for (int row = 0; row * h < CARD_H + 2 * h; ++row)
        for (int column = -1; column * w < CARD_W + w; ++column) {
            const double cx = column * w + (row % 2 ? w / 2 : 0);
            const double cy = row * h;
            for (int ring = 0; ring < 4; ++ring) {
                setColour(cr, back.line, ring == 0 ? 0.9 : 0.45);
                cairo_new_sub_path(cr);
                // With y running down, the angles from pi to 2 pi trace the upper half of the
                // circle. The radii are 13, 9.8, 6.6 and 3.4, so the outer arcs of neighbours in a
                // row just touch. The rows are 15 apart, which leaves a small gap above each outer
                // arc.
                cairo_arc(cr, cx, cy, w / 2 - ring * 3.2, M_PI, 2 * M_PI);
                // Each arc is stroked by itself because the outermost one has a stronger alpha
                // than the three inside it.
                cairo_stroke(cr);
            }
        }
}

void dots(cairo_t* cr, const BackDesign& back)
{
    setColour(cr, back.line, 0.9);
    const double step = 20;
    for (int row = 0; row * step < CARD_H + step; ++row)
        for (int column = 0; column * step < CARD_W + step; ++column) {
            const double x = column * step + (row % 2 ? step / 2 : 0), y = row * step;
            // Without a new sub-path cairo would join the end of the previous dot to the start of
            // this one with a line, and the single fill at the end would also fill the slivers
            // between them.
            cairo_new_sub_path(cr);
            cairo_arc(cr, x, y, 5, 0, 2 * M_PI);
        }
    cairo_fill(cr);
}

void chevron(cairo_t* cr, const BackDesign& back)
{
    setColour(cr, back.line, 0.85);
    cairo_set_line_width(cr, 6);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
    for (double y = -20; y < CARD_H + 20; y += 22) {
        cairo_move_to(cr, -20, y);
        // The vertices alternate between 8 below and 8 above the row's y: x = -20 leads to a point
        // at y + 8, x = -7 to one at y - 8. The first segment starts at y itself, but it lies left
        // of the card and is clipped away.
        for (double x = -20; x < CARD_W + 20; x += 13)
            cairo_line_to(cr, x + 13, y + ((int((x + 20) / 13) % 2) ? -8 : 8));
    }
    cairo_stroke(cr);
}

void rings(cairo_t* cr, const BackDesign& back)
{
    setColour(cr, back.line, 0.8);
    for (int i = 0; i < 24; ++i) {
        const double inset = FIELD_INSET + 6 + i * 9;
        // The insets run 15, 24, 33 and so on. Stopping here keeps every drawn ring wider than 8,
        // so a narrow card never gets a rectangle of zero or negative width.
        if (inset * 2 >= CARD_W - 8)
            break;
        roundedRect(cr, inset, inset, CARD_W - 2 * inset, CARD_H - 2 * inset, 6);
        cairo_set_line_width(cr, i % 2 ? 1.5 : 4);
        cairo_stroke(cr);
    }
}

// The suit each of the four backs of a set shows in its middle: the one thing that tells
// them apart, so a pile of mixed backs still looks like one deck.
const int BACK_SUITS[4] = {SPADES, HEARTS, CLUBS, DIAMONDS};

// Drawn last on a patterned back, since its base-coloured fill has to hide the pattern in the
// middle. The index picks an entry of BACK_SUITS and must be 0 to 3.
void medallion(cairo_t* cr, const BackDesign& back, int index)
{
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    ellipsePath(cr, cx, cy, 42, 54);
    setColour(cr, back.base);
    cairo_fill_preserve(cr);
    setColour(cr, back.accent);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    ellipsePath(cr, cx, cy, 36.5, 48.5);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    // A ring of beads between the two rims.
    for (int i = 0; i < 28; ++i) {
        // The bead radii of 39.3 and 51.3 lie midway between the outer rim (42 by 54) and the
        // inner rim (36.5 by 48.5). Changing either rim means moving the beads too.
        const double a = i * 2 * M_PI / 28;
        cairo_arc(cr, cx + std::cos(a) * 39.3, cy + std::sin(a) * 51.3, 1.1, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // The suit takes the accent colour, which has been the source since the rim was stroked.
    suitPath(cr, BACK_SUITS[index], cx, cy, 40);
    cairo_fill(cr);
}

// The quiet back's emblem: the suit in a small ring.
void smallEmblem(cairo_t* cr, const BackDesign& back, int index)
{
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    cairo_arc(cr, cx, cy, 19, 0, 2 * M_PI);
    setColour(cr, back.base);
    cairo_fill_preserve(cr);
    setColour(cr, back.accent, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The suit is filled with the same 0.7 accent as the ring, because the source is still set
    // from the stroke above.
    suitPath(cr, BACK_SUITS[index], cx, cy, 18);
    cairo_fill(cr);
}

// Small ornaments in the corners of the frame.
void cornerOrnaments(cairo_t* cr, const BackDesign& back)
{
    const double inset = FIELD_INSET + 12;
    const double corners[4][2] = {{inset, inset}, {CARD_W - inset, inset}, {inset, CARD_H - inset},
                                  {CARD_W - inset, CARD_H - inset}};
    for (const auto& c : corners) {
        // The path survives cairo_restore, as it isn't part of the saved state. The square
        // therefore stays turned by 45 degrees into a diamond, while the fill, the stroke and the
        // centre dot work in plain card coordinates again.
        cairo_save(cr);
        cairo_translate(cr, c[0], c[1]);
        cairo_rotate(cr, M_PI / 4);
        cairo_rectangle(cr, -5, -5, 10, 10);
        cairo_restore(cr);
        // The base fill covers whatever pattern or frame line lies under the diamond, which is why
        // the ornaments come after both frames.
        setColour(cr, back.base);
        cairo_fill_preserve(cr);
        setColour(cr, back.accent);
        cairo_set_line_width(cr, 1.4);
        cairo_stroke(cr);
        cairo_arc(cr, c[0], c[1], 1.8, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// [SECTION] Pile emblems

void circularArrow(cairo_t* cr, double cx, double cy, double r)
{
    // Colour comes from the caller. The round cap set here stays in force until drawPile restores
    // the context.
    cairo_set_line_width(cr, 7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The arc runs clockwise from -63 to 243 degrees, a sweep of 306, so the 54 degree gap is
    // centred at the top. The arrowhead sits on the end where the arc starts; for r = 36 that is
    // about 16 right of and 32 above the centre.
    cairo_arc(cr, cx, cy, r, -M_PI * 0.35, M_PI * 1.35);
    cairo_stroke(cr);
    const double a = -M_PI * 0.35;
    const double tipX = cx + std::cos(a) * r, tipY = cy + std::sin(a) * r;
    cairo_move_to(cr, tipX + 14, tipY - 2);
    cairo_line_to(cr, tipX - 6, tipY - 12);
    cairo_line_to(cr, tipX - 2, tipY + 12);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void smallCard(cairo_t* cr, double cx, double cy, double angle)
{
    // (cx, cy) is the middle of the card's bottom edge, not its centre. The rotation turns around
    // that point, which lets drawPile spread several cards like a hand.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    roundedRect(cr, -18, -52, 36, 52, 4);
    cairo_restore(cr);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

} // namespace

// [SECTION] Backs

void drawBack(cairo_t* cr, const Theme& theme, int index, bool flat)
{
    const BackDesign& back = flat ? theme.flatBack : theme.back;
    cairo_save(cr);
    // The paper goes down first and the field over it, so the border outside FIELD_INSET stays
    // paper.
    drawPaper(cr, theme);
    fieldPath(cr, FIELD_INSET);
    setColour(cr, back.base);
    cairo_fill(cr);
    // This inner save holds the clip to the field. The patterns may draw past the edge freely, and
    // the matching restore drops the clip, together with any line join a pattern has set, before
    // the frames are drawn.
    cairo_save(cr);
    fieldPath(cr, FIELD_INSET);
    cairo_clip(cr);
    // A pattern value without a case leaves the plain base colour.
    switch (back.pattern) {
    case BACK_LATTICE: lattice(cr, back); break;
    case BACK_ROSETTE: rosette(cr, back); break;
    case BACK_DECO: deco(cr, back); break;
    case BACK_DOTS: dots(cr, back); break;
    case BACK_CHEVRON: chevron(cr, back); break;
    case BACK_RINGS: rings(cr, back); break;
    }
    if (!flat) {
        // A soft light in the middle of the field.
        cairo_pattern_t* light = cairo_pattern_create_radial(CARD_W / 2.0, CARD_H / 2.0, 0, CARD_W / 2.0,
                                                             CARD_H / 2.0, CARD_H * 0.6);
        // The light goes from faint white in the middle to faint black at a radius of 0.6 card
        // heights. Cairo extends the last stop outwards by default, so the corners beyond that
        // radius get the same darkening.
        cairo_pattern_add_color_stop_rgba(light, 0, 1, 1, 1, 0.12);
        cairo_pattern_add_color_stop_rgba(light, 1, 0, 0, 0, 0.18);
        cairo_set_source(cr, light);
        cairo_paint(cr);
        cairo_pattern_destroy(light);
    }
    cairo_restore(cr);
    // The frame inside the field.
    fieldPath(cr, FIELD_INSET + 5);
    setColour(cr, back.accent, flat ? 0.7 : 1.0);
    cairo_set_line_width(cr, flat ? 1.5 : 2.0);
    cairo_stroke(cr);
    if (flat) {
        smallEmblem(cr, back, index);
    } else {
        fieldPath(cr, FIELD_INSET + 8.5);
        setColour(cr, back.accent, 0.8);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cornerOrnaments(cr, back);
        medallion(cr, back, index);
    }
    cairo_restore(cr);
}

// [SECTION] Shape and marks

void drawShape(cairo_t* cr)
{
    roundedRect(cr, 0, 0, CARD_W, CARD_H, CARD_RADIUS);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

void drawMark(cairo_t* cr)
{
    // A glow fading inwards from a bold rim, so that a tinted mark (a hint above all) stands
    // out at a glance against the paper and the felt alike.
    for (int i = 14; i >= 0; --i) {
        // The frames are drawn from the innermost outwards, from an inset of 30.2 to 5, with alpha
        // rising from about 0.007 to 0.9. Each line is 2.6 wide at a spacing of 1.8, so neighbours
        // overlap and leave no gaps in the glow.
        const double inset = 5 + i * 1.8;
        const double alpha = 0.9 * std::pow(1.0 - i / 15.0, 1.8);
        roundedRect(cr, inset, inset, CARD_W - 2 * inset, CARD_H - 2 * inset, std::fmax(CARD_RADIUS - inset * 0.5, 4));
        cairo_set_source_rgba(cr, 1, 1, 1, alpha);
        cairo_set_line_width(cr, 2.6);
        cairo_stroke(cr);
    }
    // A 9 wide line centred 4.5 inside the edge covers exactly the outer 9 units of the card. It
    // is drawn last, over the strongest lines of the glow.
    roundedRect(cr, 4.5, 4.5, CARD_W - 9, CARD_H - 9, CARD_RADIUS - 2);
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    cairo_set_line_width(cr, 9);
    cairo_stroke(cr);
}

void drawInvalid(cairo_t* cr)
{
    const Rgb red = hex(0xE0202A);
    // The inset of 3 is half the line width of 6, so the red rim ends at the card's edge and isn't
    // cut off.
    roundedRect(cr, 3, 3, CARD_W - 6, CARD_H - 6, CARD_RADIUS - 1);
    setColour(cr, red, 0.18);
    cairo_fill_preserve(cr);
    setColour(cr, red, 0.95);
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0, r = 44;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_line_width(cr, 10);
    setColour(cr, red, 0.9);
    cairo_stroke(cr);
    // One bar from lower left to upper right. Its ends are 0.7 r away on both axes, about 0.99 r
    // from the centre, so they land on the ring.
    cairo_move_to(cr, cx - r * 0.7, cy + r * 0.7);
    cairo_line_to(cr, cx + r * 0.7, cy - r * 0.7);
    cairo_stroke(cr);
}

// [SECTION] Piles

void drawPile(cairo_t* cr, const Theme& theme, int kind)
{
    const double alpha = theme.pileLine;
    cairo_save(cr);
    roundedRect(cr, 2.5, 2.5, CARD_W - 5, CARD_H - 5, CARD_RADIUS - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_set_line_width(cr, 3.5);
    if (kind == PILE_WASTE || kind == PILE_RESERVE) {
        const double dash[2] = {12, 7};
        cairo_set_dash(cr, dash, 2, 0);
    }
    cairo_stroke(cr);
    // The dashes have to be off again before the emblem, or the small cards of the reserve would
    // be dashed as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha * 0.8);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    switch (kind) {
    case PILE_STOCK:
        circularArrow(cr, cx, cy, 36);
        break;
    case PILE_FOUNDATION:
        roundedRect(cr, 12, 12, CARD_W - 24, CARD_H - 24, CARD_RADIUS - 5);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        break;
    case PILE_FAN:
        // The three cards lean by -0.3, 0 and 0.3 radians, about 17 degrees to either side, with
        // their bottom middles 6 apart.
        for (int i = -1; i <= 1; ++i)
            smallCard(cr, cx + i * 6, CARD_H - 40, i * 0.3);
        break;
    case PILE_DISCARD:
        cairo_set_line_width(cr, 6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // Shaft, arrowhead and tray form one path with a single stroke, so the translucent lines
        // don't get brighter where the shaft meets the head.
        cairo_move_to(cr, cx, cy - 40);
        cairo_line_to(cr, cx, cy + 10);
        cairo_move_to(cr, cx - 20, cy - 8);
        cairo_line_to(cr, cx, cy + 12);
        cairo_line_to(cr, cx + 20, cy - 8);
        cairo_move_to(cr, cx - 38, cy + 18);
        cairo_line_to(cr, cx - 38, cy + 36);
        cairo_line_to(cr, cx + 38, cy + 36);
        cairo_line_to(cr, cx + 38, cy + 18);
        cairo_stroke(cr);
        break;
    case PILE_RESERVE:
        smallCard(cr, cx - 5, cy + 30, 0);
        smallCard(cr, cx + 5, cy + 38, 0);
        break;
    case PILE_CELL:
        cairo_set_line_width(cr, 5);
        // The low bit of the corner number selects right, the high bit bottom, and the arms point
        // inwards. Corner 1 is the top right one: x = CARD_W - 16, y = 16, with arms going 22 left
        // and 22 down.
        for (int corner = 0; corner < 4; ++corner) {
            const double x = corner % 2 ? CARD_W - 16 : 16, y = corner / 2 ? CARD_H - 16 : 16;
            const double dx = corner % 2 ? -22 : 22, dy = corner / 2 ? -22 : 22;
            cairo_move_to(cr, x + dx, y);
            cairo_line_to(cr, x, y);
            cairo_line_to(cr, x, y + dy);
        }
        cairo_stroke(cr);
        break;
    default: // waste and tableau: the frame alone
        break;
    }
    cairo_restore(cr);
}

// [SECTION] Rule icons

void drawSuitIcon(cairo_t* cr, const Theme& theme, int suit)
{
    // The white line is 5 wide and centred on the outline. The fill that follows covers its inner
    // half, leaving a rim of 2.5 around the suit.
    auto one = [&](int s, double x, double y, double width) {
        suitPath(cr, s, x, y, width);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
        cairo_set_line_width(cr, 5);
        cairo_stroke_preserve(cr);
        setColour(cr, theme.suit[s]);
        cairo_fill(cr);
    };
    // Any negative suit ends up with the group of four, not just -1. A suit from 0 up is used
    // directly as an index into theme.suit.
    if (suit >= 0) {
        one(suit, CARD_W / 2.0, 196, 76);
        return;
    }
    one(SPADES, 74, 174, 40);
    one(HEARTS, 126, 174, 40);
    one(CLUBS, 74, 222, 40);
    one(DIAMONDS, 126, 222, 40);
}

void drawValueIcon(cairo_t* cr, Fonts& fonts, const Theme& theme, int value)
{
    static const char* const ranks[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};
    if (value == -2) {
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
        cairo_set_line_width(cr, 5);
        cairo_arc(cr, CARD_W / 2.0, 80, 18, 0, 2 * M_PI);
        cairo_stroke(cr);
        return;
    }
    // The escapes are the UTF-8 bytes of an en dash, so this text is five bytes long. That matters
    // below, where a size of 2 picks out "10" alone for squeezing. Any negative value other than
    // -2 gives this range text, with lower capitals because it is wider.
    const std::string text = value >= 0 ? ranks[value] : "A\xE2\x80\x93K";
    TextPlacement where;
    where.x = CARD_W / 2.0;
    where.top = 46;
    where.capHeight = value >= 0 ? 66 : 52;
    where.squeeze = text.size() == 2 ? 0.8 : 1.0;
    // A dark rim under the white letters keeps them readable on light tables.
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    // Eight copies, one every 45 degrees, are shifted by 2.5 units: i = 0 moves right, i = 2 moves
    // down. The white text must come after them so that only their edges show around it.
    for (int i = 0; i < 8; ++i) {
        TextPlacement shadow = where;
        shadow.x += std::cos(i * M_PI / 4) * 2.5;
        shadow.top += std::sin(i * M_PI / 4) * 2.5;
        fillText(cr, fonts.face(theme.indexFont), text, shadow);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 1);
    fillText(cr, fonts.face(theme.indexFont), text, where);
}

// [SECTION] Wildcard, locks and keys

void drawWildcard(cairo_t* cr, const Theme& theme)
{
    cairo_pattern_t* rainbow = cairo_pattern_create_linear(0, 0, CARD_W, CARD_H);
    const unsigned colours[7] = {0xFF3B30, 0xFF9500, 0xFFCC00, 0x34C759, 0x00B7FF, 0x5856D6, 0xFF2D92};
    // Dividing by 6.0 spreads the seven stops evenly from 0 to 1, with the fourth at 0.5. The
    // gradient runs from the top left to the bottom right corner of the card.
    for (int i = 0; i < 7; ++i) {
        const Rgb c = hex(colours[i]);
        cairo_pattern_add_color_stop_rgb(rainbow, i / 6.0, c.r, c.g, c.b);
    }
    roundedRect(cr, 4, 4, CARD_W - 8, CARD_H - 8, CARD_RADIUS - 2);
    cairo_set_source(cr, rainbow);
    cairo_set_line_width(cr, 7);
    cairo_stroke(cr);
    // Sparkles on the long edges.
    const double at[4][2] = {{12, CARD_H / 2.0}, {CARD_W - 12.0, CARD_H / 2.0}, {CARD_W / 2.0, 12}, {CARD_W / 2.0, CARD_H - 12.0}};
    for (const auto& p : at) {
        starPath(cr, p[0], p[1], 13, 0.38);
        // The rainbow has to be set again for every star because the white outline of the previous
        // one replaced it. The gradient is fixed to the card, so each star takes the colours of
        // its own place.
        cairo_set_source(cr, rainbow);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
    cairo_pattern_destroy(rainbow);
}

namespace {

// Light and dark tone of each colour pair. drawLock and drawKey read the same row for the same
// index, which is what makes a key match its lock; the index must be 0 to 3.
const unsigned METAL[4][2] = {{0xE2B53A, 0x7A5A06}, {0xC9CED6, 0x5C6470}, {0xD9443C, 0x74120E}, {0x3F8CE0, 0x123E78}};

} // namespace

void drawLock(cairo_t* cr, int index)
{
    const Rgb light = hex(METAL[index][0]), dark = hex(METAL[index][1]);
    // A veil over the card tells it is locked even where the padlock does not reach.
    roundedRect(cr, 0, 0, CARD_W, CARD_H, CARD_RADIUS);
    cairo_set_source_rgba(cr, 0.05, 0.05, 0.08, 0.42);
    cairo_fill(cr);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0 + 14;
    // Set explicitly because the cap may still be round from an earlier drawing on the same
    // context, such as drawInvalid.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_arc(cr, cx, cy - 30, 24, M_PI, 2 * M_PI);
    cairo_line_to(cr, cx + 24, cy - 12);
    cairo_move_to(cr, cx - 24, cy - 12);
    cairo_line_to(cr, cx - 24, cy - 30);
    setColour(cr, dark);
    // The same shackle path is stroked twice, 13 wide in the dark tone and then 8 wide in the
    // light one, which leaves a dark edge of 2.5 on both sides.
    cairo_set_line_width(cr, 13);
    cairo_stroke_preserve(cr);
    setColour(cr, mix(light, hex(0xFFFFFF), 0.2));
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
    // The body starts at cy - 18 while the shackle's legs reach down to cy - 12, so it has to be
    // drawn afterwards to cover their ends.
    roundedRect(cr, cx - 40, cy - 18, 80, 62, 9);
    cairo_pattern_t* body = cairo_pattern_create_linear(0, cy - 18, 0, cy + 44);
    // The top is the light tone raised by 15 percent and capped at 1: a channel of 0xE2 is about
    // 0.886 and would become 1.02. The bottom is halfway between light and dark.
    cairo_pattern_add_color_stop_rgb(body, 0, std::fmin(light.r * 1.15, 1), std::fmin(light.g * 1.15, 1),
                                     std::fmin(light.b * 1.15, 1));
    cairo_pattern_add_color_stop_rgb(body, 1, mix(light, dark, 0.5).r, mix(light, dark, 0.5).g, mix(light, dark, 0.5).b);
    cairo_set_source(cr, body);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    setColour(cr, dark);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_arc(cr, cx, cy + 6, 7, 0, 2 * M_PI);
    cairo_move_to(cr, cx - 4, cy + 8);
    cairo_line_to(cr, cx - 6, cy + 28);
    cairo_line_to(cr, cx + 6, cy + 28);
    cairo_line_to(cr, cx + 4, cy + 8);
    cairo_close_path(cr);
    setColour(cr, dark);
    cairo_fill(cr);
}

void drawKey(cairo_t* cr, int index)
{
    const Rgb light = hex(METAL[index][0]), dark = hex(METAL[index][1]);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    // A bright disc behind the key so it shows on any face.
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, cy, 10, cx, cy, 60);
    cairo_pattern_add_color_stop_rgba(halo, 0, 1, 1, 1, 0.95);
    // The gradient starts at radius 10 and ends at 60, so the stop at 0.7 lies at radius 45. The
    // key reaches a little over 44 from the centre, outline included, and so stays within the
    // bright part; a longer key would run into the fade.
    cairo_pattern_add_color_stop_rgba(halo, 0.7, 1, 1, 1, 0.85);
    cairo_pattern_add_color_stop_rgba(halo, 1, 1, 1, 1, 0);
    cairo_arc(cr, cx, cy, 60, 0, 2 * M_PI);
    cairo_set_source(cr, halo);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, -M_PI / 4);
    // Bow, shaft and bit.
    cairo_new_sub_path(cr);
    cairo_arc(cr, -26, 0, 16, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    // The inner circle runs the opposite way to the outer one. Under cairo's default winding rule
    // the two cancel, and that leaves the hole in the bow.
    cairo_arc_negative(cr, -26, 0, 7, 2 * M_PI, 0);
    // The shaft begins 2 units inside the bow and the two teeth begin half a unit inside the
    // shaft, so no gap shows between the parts. The rectangles run the same way as the outer
    // circle, which keeps the overlaps filled.
    cairo_rectangle(cr, -12, -4.5, 53, 9);
    cairo_rectangle(cr, 26, 4, 7, 13);
    cairo_rectangle(cr, 36, 4, 5, 9);
    setColour(cr, light);
    cairo_fill_preserve(cr);
    setColour(cr, dark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace Cardart

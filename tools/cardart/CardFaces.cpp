/*
 * Draws card fronts straight onto a cairo context, in card units with the origin at the card's top
 * left. The three card functions share one pattern: save the context, call drawPaper, which paints
 * the paper and leaves a clip inside its outline, draw the motif, then restore, which drops that
 * clip again. Shapes go through the context's current path, which a plain fill, stroke or clip
 * empties, so a shape painted twice is either preserved or built again. Suit and value index
 * arrays directly, so callers must pass them in range.
 */
#include "CardFaces.h"

#include "CourtCards.h"
#include "Suits.h"

#include <cmath>
#include <string>
#include <vector>

namespace Cardart {

namespace {

const char* const RANK_TEXT[13] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

// [SECTION] Paper and corner indices

void cardPath(cairo_t* cr)
{
    // Half of the 1.5 wide outline that drawPaper strokes falls on either side of this path, so
    // the inset of 0.75 puts the outline's outer edge exactly on the card's border.
    roundedRect(cr, 0.75, 0.75, CARD_W - 1.5, CARD_H - 1.5, CARD_RADIUS);
}

// One corner index at the top left: the rank, and the suit under it.
void cornerIndex(cairo_t* cr, Fonts& fonts, const Theme& theme, const std::string& rank, int suit,
                 const Rgb& colour)
{
    setColour(cr, colour);
    // "10" is the one rank text with two characters, so it alone is narrowed by tenSqueeze.
    TextPlacement where;
    where.x = theme.indexX;
    where.top = theme.indexTop;
    where.capHeight = theme.indexCap;
    where.squeeze = rank.size() > 1 ? theme.tenSqueeze : 1.0;
    fillText(cr, fonts.face(theme.indexFont), rank, where);
    // A negative suit means a rank with no pip under it.
    if (suit < 0)
        return;
    // This is the pip's centre, so a little over half its size is added below the rank and the
    // gap; without that the pip would run up into the rank.
    const double pipY = theme.indexTop + theme.indexCap + theme.indexGap + theme.indexPip * 0.52;
    suitPath(cr, suit, theme.indexX, pipY, theme.indexPip);
    cairo_fill(cr);
}

// Both corner indices: the top left one and the same turned about the card's centre.
void cornerIndices(cairo_t* cr, Fonts& fonts, const Theme& theme, const std::string& rank, int suit,
                   const Rgb& colour)
{
    cornerIndex(cr, fonts, theme, rank, suit, colour);
    cairo_save(cr);
    // In this order a point (x, y) lands on (CARD_W - x, CARD_H - y): the rotation takes it to
    // (-x, -y) and the translation brings it back onto the card. Swapping the two calls would put
    // the second index off the card.
    cairo_translate(cr, CARD_W, CARD_H);
    cairo_rotate(cr, M_PI);
    cornerIndex(cr, fonts, theme, rank, suit, colour);
    cairo_restore(cr);
}

// [SECTION] Pips

// Where the pips of the cards 2 to 10 sit: column (-1 left, 0 centre, 1 right; the middle row
// of the 7 spreads a little wider) and row (0 top to 1 bottom). Every layout looks the same
// turned upside down; an odd card is the even one below it with a pip in the middle. Pips
// below the middle point down, as on printed cards.
struct Pip {
    double column;
    double row;
};

// The table is indexed by value and entry n holds n + 1 pips, so value 6 gives the seven. Entry 0
// is empty because ace() draws that card. The table is built on the first call and shared
// afterwards, so the returned reference stays valid; value must be 0 to 9.
const std::vector<Pip>& pipLayout(int value)
{
    const double third = 1.0 / 3, sixth = 1.0 / 6;
    static const std::vector<Pip> layouts[10] = {
        {},
        {{0, 0}, {0, 1}},
        {{0, 0}, {0, 0.5}, {0, 1}},
        {{-1, 0}, {1, 0}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {0, 0.5}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {-1, 0.5}, {1, 0.5}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {-1.2, 0.5}, {0, 0.5}, {1.2, 0.5}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {-1, third}, {1, third}, {-1, 2 * third}, {1, 2 * third}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {-1, third}, {1, third}, {0, 0.5}, {-1, 2 * third}, {1, 2 * third}, {-1, 1}, {1, 1}},
        {{-1, 0}, {1, 0}, {0, sixth}, {-1, third}, {1, third}, {-1, 2 * third}, {1, 2 * third}, {0, 5 * sixth},
         {-1, 1}, {1, 1}},
    };
    return layouts[value];
}

void pips(cairo_t* cr, const Theme& theme, int suit, int value)
{
    // The columns are laid out from the card's centre, half the distance between colLeft and
    // colRight to each side. A column of 1.2, as in the seven, therefore lies a fifth of that
    // spread outside the normal column.
    const double centre = CARD_W / 2.0, spread = (theme.colRight - theme.colLeft) / 2;
    setColour(cr, theme.suit[suit]);
    for (const Pip& pip : pipLayout(value)) {
        const double y = theme.rowTop + (theme.rowBottom - theme.rowTop) * pip.row;
        // The comparison is strict so that pips on the middle row stay upright. On the ten, the
        // rows 0, 0, 1/6, 1/3 and 1/3 are upright and the other five are turned.
        suitPath(cr, suit, centre + pip.column * spread, y, theme.pipWidth, pip.row > 0.5);
        cairo_fill(cr);
    }
}

void ace(cairo_t* cr, const Theme& theme, int suit)
{
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    const Rgb colour = theme.suit[suit];
    if (suit == SPADES) {
        // The ace of spades wears a ring of fine lines, as printed decks like to do.
        cairo_set_line_width(cr, 1.6);
        setColour(cr, theme.gold);
        // The two rings have radii of 0.86 and 0.80 of the pip size, and the gold beads below sit
        // on 0.83, midway between them. All share the centre cy + 2; move them together.
        cairo_arc(cr, cx, cy + 2, theme.acePip * 0.86, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.9);
        setColour(cr, colour, 0.55);
        cairo_arc(cr, cx, cy + 2, theme.acePip * 0.80, 0, 2 * M_PI);
        cairo_stroke(cr);
        // Sixteen beads at steps of pi / 8 go round the full circle, 22.5 degrees apart.
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8;
            const double r = theme.acePip * 0.83;
            setColour(cr, theme.gold);
            cairo_arc(cr, cx + std::cos(a) * r, cy + 2 + std::sin(a) * r, 2.2, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    }
    setColour(cr, colour);
    suitPath(cr, suit, cx, cy, theme.acePip);
    cairo_fill(cr);
    // A soft highlight gives the large pip some depth.
    cairo_pattern_t* shine = cairo_pattern_create_radial(cx - theme.acePip * 0.18, cy - theme.acePip * 0.22, 0, cx,
                                                         cy, theme.acePip * 0.6);
    // The gradient starts at a point up and left of the centre with 28 percent white and fades to
    // nothing at 0.6 of the pip size, so no edge of the highlight shows.
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    // The fill above emptied the path, so the same outline is built again to keep the highlight
    // inside the pip.
    suitPath(cr, suit, cx, cy, theme.acePip);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
}

} // namespace

// [SECTION] Public drawing

void drawPaper(cairo_t* cr, const Theme& theme)
{
    cairo_pattern_t* paper = cairo_pattern_create_linear(0, 0, 0, CARD_H);
    cairo_pattern_add_color_stop_rgb(paper, 0, theme.paperTop.r, theme.paperTop.g, theme.paperTop.b);
    cairo_pattern_add_color_stop_rgb(paper, 1, theme.paperBottom.r, theme.paperBottom.g, theme.paperBottom.b);
    cardPath(cr);
    cairo_set_source(cr, paper);
    // The path is kept because the outline is stroked along the same rectangle.
    cairo_fill_preserve(cr);
    // The context holds its own reference to its source, so ours can be dropped here.
    cairo_pattern_destroy(paper);
    setColour(cr, theme.edge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // The clip lies on the inner edge of the outline, 1.5 from the border, and its radius is
    // smaller by the extra 0.75 of inset so that the corners stay concentric. Later drawing cannot
    // paint over the outline. A clip can only shrink until a restore, so callers must save the
    // context before calling drawPaper.
    roundedRect(cr, 1.5, 1.5, CARD_W - 3, CARD_H - 3, CARD_RADIUS - 0.75);
    cairo_clip(cr);
}

void drawFace(cairo_t* cr, Fonts& fonts, const Theme& theme, int suit, int value)
{
    cairo_save(cr);
    drawPaper(cr, theme);
    // 0 is the ace, 1 to 9 have a pip layout, and 10 to 12 are the court cards.
    if (value == 0)
        ace(cr, theme, suit);
    else if (value < 10)
        pips(cr, theme, suit, value);
    else
        drawCourtPanel(cr, theme, suit, value);
    // The indices come last so that they lie over whatever the motif painted in the corners.
    cornerIndices(cr, fonts, theme, RANK_TEXT[value], suit, theme.suit[suit]);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double x, double y, double r, double innerRatio)
{
    // Ten corners, 36 degrees apart, alternate between the outer and the inner radius, starting
    // straight up because y grows downwards. With r = 70 and a ratio of 0.45 the inner corners lie
    // at 31.5. The first corner is a move, so the star does not join onto an earlier shape in the
    // path.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? r * innerRatio : r;
        const double px = x + std::cos(a) * radius, py = y + std::sin(a) * radius;
        if (i == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
}

void drawJoker(cairo_t* cr, Fonts& fonts, const Theme& theme)
{
    cairo_save(cr);
    drawPaper(cr, theme);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0 + 6;
    const Rgb first = theme.suit[HEARTS], second = theme.suit[SPADES];
    // A jester's cap of three horns, each ending in a bell.
    const Rgb colours[3] = {theme.suit[HEARTS], theme.suit[SPADES], theme.suit[DIAMONDS]};
    // These are the end points of the horn curves below, such as (-80, -34) for the left one, with
    // the cap's centre added. A changed horn needs its tip changed too, or the bell comes loose.
    const double tips[3][2] = {{cx - 80, cy - 34}, {cx, cy - 84}, {cx + 80, cy - 34}};
    const int order[3] = {0, 2, 1}; // the middle horn lies in front
    for (int i : order) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        if (i == 1) {
            cairo_move_to(cr, -26, 12);
            cairo_curve_to(cr, -28, -30, -12, -64, 0, -84);
            cairo_curve_to(cr, 12, -64, 28, -30, 26, 12);
        } else {
            // The side horns droop outwards; the right one is the left one mirrored.
            if (i == 2)
                cairo_scale(cr, -1, 1);
            cairo_move_to(cr, -50, 12);
            cairo_curve_to(cr, -66, -2, -82, -14, -80, -34);
            cairo_curve_to(cr, -58, -44, -30, -34, -8, 12);
        }
        cairo_close_path(cr);
        // The path is not part of the saved state, so the horn stays where it was built while the
        // mirroring is undone before it is painted.
        cairo_restore(cr);
        setColour(cr, colours[i]);
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x000000), 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // The bells wait until the three horns are done, so no horn covers one.
    for (const auto& tip : tips) {
        cairo_arc(cr, tip[0], tip[1], 7, 0, 2 * M_PI);
        setColour(cr, theme.gold);
        cairo_fill_preserve(cr);
        setColour(cr, theme.goldDark);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    roundedRect(cr, cx - 52, cy + 8, 104, 16, 6);
    setColour(cr, theme.gold);
    cairo_fill_preserve(cr);
    setColour(cr, theme.goldDark);
    // The line width is still the 1.2 set for the bells.
    cairo_stroke(cr);
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, cx - 40 + i * 20, cy + 16, 3, 0, 2 * M_PI);
        setColour(cr, colours[i % 3]);
        cairo_fill(cr);
    }
    setColour(cr, second);
    TextPlacement where;
    where.x = cx;
    where.top = cy + 40;
    where.capHeight = 22;
    fillText(cr, fonts.face(theme.indexFont), "JOKER", where);
    // Corner marks: a small star under a "J"-less index, so it never reads as a jack.
    for (int corner = 0; corner < 2; ++corner) {
        cairo_save(cr);
        if (corner == 1) {
            // The second pass turns the card half round, as cornerIndices does.
            cairo_translate(cr, CARD_W, CARD_H);
            cairo_rotate(cr, M_PI);
        }
        setColour(cr, first);
        starPath(cr, theme.indexX, theme.indexTop + theme.indexCap * 0.55, theme.indexCap * 0.62);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_restore(cr);
}

void drawStarCard(cairo_t* cr, Fonts& fonts, const Theme& theme, int index)
{
    cairo_save(cr);
    drawPaper(cr, theme);
    // Each star card has its own hue around the colour wheel, deep at the edges.
    const double hue = std::fmod(index * 0.618034, 1.0) * 6.0;
    // Converts hue, saturation and value to RGB. The whole part of h picks one of six sectors;
    // within it one channel stays at v, one at the low value p, and the third rises (u) or falls
    // (q). For index 0 the light colour is wheel(0, 0.55, 0.95) = (0.95, 0.4275, 0.4275), a light
    // red.
    auto wheel = [](double h, double s, double v) {
        const int i = int(h) % 6;
        const double f = h - std::floor(h), p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
        switch (i) {
        case 0: return Rgb{v, u, p};
        case 1: return Rgb{q, v, p};
        case 2: return Rgb{p, v, u};
        case 3: return Rgb{p, q, v};
        case 4: return Rgb{u, p, v};
        default: return Rgb{v, p, q};
        }
    };
    const Rgb light = wheel(hue, 0.55, 0.95), deep = wheel(hue, 0.85, 0.45);
    const double cx = CARD_W / 2.0, cy = CARD_H / 2.0;
    roundedRect(cr, 10, 10, CARD_W - 20, CARD_H - 20, CARD_RADIUS - 5);
    cairo_pattern_t* field = cairo_pattern_create_radial(cx, cy, 10, cx, cy, CARD_H * 0.62);
    cairo_pattern_add_color_stop_rgb(field, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(field, 1, deep.r, deep.g, deep.b);
    cairo_set_source(cr, field);
    cairo_fill(cr);
    cairo_pattern_destroy(field);
    // Rays.
    cairo_save(cr);
    // The rays run 300 units out from the centre, so this clip cuts them to the shape of the
    // coloured field. The inner save and restore keep it from affecting the star and the frame.
    roundedRect(cr, 10, 10, CARD_W - 20, CARD_H - 20, CARD_RADIUS - 5);
    cairo_clip(cr);
    setColour(cr, hex(0xFFFFFF), 0.12);
    // The circle is split into 24 sectors of 15 degrees; stepping by two fills twelve of them and
    // leaves twelve gaps.
    for (int i = 0; i < 24; i += 2) {
        const double a0 = i * M_PI / 12, a1 = (i + 1) * M_PI / 12;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + std::cos(a0) * 300, cy + std::sin(a0) * 300);
        cairo_line_to(cr, cx + std::cos(a1) * 300, cy + std::sin(a1) * 300);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    // The star, gold with a darker rim, and small stars in the corners.
    starPath(cr, cx, cy + 4, 70);
    setColour(cr, theme.gold);
    cairo_fill_preserve(cr);
    setColour(cr, theme.goldDark);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    starPath(cr, cx, cy + 4, 46);
    setColour(cr, hex(0xFFF1B8), 0.55);
    cairo_fill(cr);
    const double corners[4][2] = {{30, 32}, {CARD_W - 30, 32}, {30, CARD_H - 32}, {CARD_W - 30, CARD_H - 32}};
    for (const auto& c : corners) {
        starPath(cr, c[0], c[1], 12);
        setColour(cr, hex(0xFFFFFF), 0.9);
        cairo_fill(cr);
    }
    // The gold frame runs along the edge of the field and is stroked last, covering the seam
    // between field and paper.
    roundedRect(cr, 10, 10, CARD_W - 20, CARD_H - 20, CARD_RADIUS - 5);
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace Cardart

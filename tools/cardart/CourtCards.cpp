#include "CourtCards.h"

#include "CourtFigure.h"
#include "Suits.h"

#include <cmath>

namespace Cardart {

namespace {

// [SECTION] The twelve figures

// By suit (the game's order: clubs, diamonds, spades, hearts), then jack, queen, king.
const CourtLook LOOKS[4][3] = {
    {
        {JACK, 1, COURT_GREEN, COURT_YELLOW, CAP_FEATHER, HAIR_BOB, 0xC26A2E, BEARD_NONE, PATTERN_CHEVRON,
         COLLAR_PLAIN, ITEM_ARROW, 1},
        {QUEEN, -1, COURT_BLACK, COURT_RED, TIARA, HAIR_LONG, 0x2B1D14, BEARD_NONE, PATTERN_DOTS, COLLAR_LACE,
         ITEM_TULIP, -1},
        {KING, -1, COURT_YELLOW, COURT_GREEN, CROWN_CAP, HAIR_CURLS, 0x4A3222, BEARD_FULL, PATTERN_PIPS,
         COLLAR_ERMINE, ITEM_ORB, 1},
    },
    {
        {JACK, 0, COURT_RED, COURT_GREEN, BRIM_HAT, HAIR_SHORT, 0x6B4423, BEARD_MOUSTACHE, PATTERN_LOZENGE,
         COLLAR_RUFF, ITEM_BANNER, -1},
        {QUEEN, 0, COURT_YELLOW, COURT_BLUE, CORONET_VEIL, HAIR_BRAIDS, 0xA8782A, BEARD_NONE, PATTERN_SCALES,
         COLLAR_RUFF, ITEM_FAN, 1},
        {KING, 1, COURT_BLUE, COURT_RED, CROWN_FLEURON, HAIR_CURLS, 0x8A4B2A, BEARD_POINTED, PATTERN_STRIPES,
         COLLAR_RUFF, ITEM_AXE, -1},
    },
    {
        {JACK, 1, COURT_YELLOW, COURT_BLACK, BERET, HAIR_BOB, 0x2E2018, BEARD_NONE, PATTERN_STRIPES, COLLAR_PLAIN,
         ITEM_HALBERD, -1},
        {QUEEN, -1, COURT_BLUE, COURT_YELLOW, CROWN_TALL, HAIR_LONG, 0xE0B85A, BEARD_NONE, PATTERN_FLEURS,
         COLLAR_LACE, ITEM_SCEPTRE, 1},
        {KING, 0, COURT_BLACK, COURT_BLUE, CROWN_SPIKED, HAIR_CURLS, 0x9A948A, BEARD_FORKED, PATTERN_LOZENGE,
         COLLAR_GOLD, ITEM_SWORD, -1},
    },
    {
        {JACK, -1, COURT_BLUE, COURT_RED, TURBAN, HAIR_SHORT, 0xD9A441, BEARD_NONE, PATTERN_CHECKER, COLLAR_GOLD,
         ITEM_TORCH, 1},
        {QUEEN, 1, COURT_RED, COURT_YELLOW, FLOWER_CIRCLET, HAIR_LONG, 0x8B3A1E, BEARD_NONE, PATTERN_PIPS,
         COLLAR_RUFF, ITEM_ROSE, -1},
        {KING, -1, COURT_RED, COURT_BLUE, CROWN_ARCHED, HAIR_CURLS, 0xF2EFE8, BEARD_FULL, PATTERN_FLEURS,
         COLLAR_ERMINE, ITEM_SCEPTRE, 1},
    },
};

// [SECTION] Colours

double lightness(const Rgb& c)
{
    return 0.3 * c.r + 0.59 * c.g + 0.11 * c.b;
}

// The darker tone a pattern is woven in; on a near-black cloth it is a lighter one.
Rgb patternTone(const Rgb& c)
{
    return lightness(c) < 0.2 ? mix(c, hex(0xFFFFFF), 0.22) : mix(c, hex(0x000000), 0.35);
}

bool sameColour(const Rgb& a, const Rgb& b)
{
    return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b) < 0.05;
}

CourtInk inkFor(const Theme& theme, const CourtLook& look, int suit)
{
    CourtInk ink;
    ink.suit = suit;
    ink.main = theme.court[look.main];
    ink.second = theme.court[look.second];
    if (theme.courtInSuitColour) {
        // The robe wears the suit; a second colour equal to it gives way to the figure's own.
        ink.main = theme.suit[suit];
        if (sameColour(ink.second, ink.main))
            ink.second = theme.court[look.main];
    }
    ink.mainDark = patternTone(ink.main);
    ink.secondDark = patternTone(ink.second);
    ink.gold = theme.gold;
    ink.goldDark = theme.goldDark;
    ink.skin = theme.skin;
    ink.skinShade = mix(theme.skin, hex(0xB0704E), 0.35);
    ink.hair = hex(look.hairColour);
    ink.hairDark = lightness(ink.hair) > 0.7 ? mix(ink.hair, hex(0x5A5650), 0.55) : mix(ink.hair, hex(0x000000), 0.5);
    ink.line = hex(0x2A1E18);
    ink.white = hex(0xFBF9F2);
    return ink;
}

// [SECTION] Panel

// The head is drawn larger than the body, as on printed court cards: scaled about the top
// of the crown, and the body moved down to meet its neck.
const double HEAD_SCALE = 1.15;
const double BODY_DROP = 9.3;

typedef void (*Part)(cairo_t*, const CourtLook&, const CourtInk&);

void headPart(cairo_t* cr, Part part, const CourtLook& look, const CourtInk& ink)
{
    cairo_save(cr);
    cairo_translate(cr, 50, 4);
    cairo_scale(cr, HEAD_SCALE, HEAD_SCALE);
    cairo_translate(cr, -50, -4);
    part(cr, look, ink);
    cairo_restore(cr);
}

void bodyPart(cairo_t* cr, Part part, const CourtLook& look, const CourtInk& ink)
{
    cairo_save(cr);
    cairo_translate(cr, 0, BODY_DROP);
    part(cr, look, ink);
    cairo_restore(cr);
}

void drawFigure(cairo_t* cr, const CourtLook& look, const CourtInk& ink)
{
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    headPart(cr, drawHairBehind, look, ink);
    bodyPart(cr, drawGarment, look, ink);
    bodyPart(cr, drawCollarBehind, look, ink);
    headPart(cr, drawHead, look, ink);
    bodyPart(cr, drawCollar, look, ink);
    headPart(cr, drawHairFront, look, ink);
    headPart(cr, drawBeard, look, ink);
    headPart(cr, drawHeadwear, look, ink);
    bodyPart(cr, drawItem, look, ink);
    bodyPart(cr, drawArm, look, ink);
    bodyPart(cr, drawHand, look, ink);
}

// One half of the panel, `width` x `height` with its bottom edge on the divider: the ground,
// the figure and the suit in the top corner the item leaves free.
void courtHalf(cairo_t* cr, const Theme& theme, const CourtLook& look, const CourtInk& ink, double width,
               double height)
{
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    setColour(cr, mix(theme.paperTop, ink.gold, 0.07));
    cairo_paint(cr);
    setColour(cr, ink.gold, 0.12);
    cairo_set_line_width(cr, 0.6);
    strokeDiagonalLattice(cr, width, height, 8);

    // The figure's box is 100 units wide; a narrow panel may cut a little off the sleeves.
    const double scale = std::fmin(width / 94.0, height / 124.0);
    cairo_save(cr);
    cairo_translate(cr, width / 2 - 50 * scale, height - 120 * scale);
    cairo_scale(cr, scale, scale);
    drawFigure(cr, look, ink);
    cairo_restore(cr);

    const double pip = std::fmin(width * 0.15, 17);
    const double x = look.itemSide < 0 ? width - pip * 0.85 : pip * 0.85;
    setColour(cr, theme.suit[ink.suit]);
    suitPath(cr, ink.suit, x, pip * 0.9, pip);
    cairo_fill(cr);
    cairo_restore(cr);
}

} // namespace

void drawCourtPanel(cairo_t* cr, const Theme& theme, int suit, int value)
{
    const CourtLook& look = LOOKS[suit][value - JACK];
    const CourtInk ink = inkFor(theme, look, suit);
    const double x = theme.panelLeft, y = theme.panelTop;
    const double w = theme.panelRight - theme.panelLeft, h = theme.panelBottom - theme.panelTop;
    cairo_save(cr);
    roundedRect(cr, x, y, w, h, 4);
    cairo_clip(cr);
    for (int half = 0; half < 2; ++half) {
        cairo_save(cr);
        if (half == 1) {
            cairo_translate(cr, x + w / 2, y + h / 2);
            cairo_rotate(cr, M_PI);
            cairo_translate(cr, -(x + w / 2), -(y + h / 2));
        }
        cairo_translate(cr, x, y);
        courtHalf(cr, theme, look, ink, w, h / 2);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The divider between the halves and the frame in the suit's colour.
    setColour(cr, theme.goldDark);
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_stroke(cr);
    roundedRect(cr, x, y, w, h, 4);
    setColour(cr, theme.suit[suit]);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
}

} // namespace Cardart

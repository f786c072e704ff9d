#include "CardFaces.h"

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
    roundedRect(cr, 0.75, 0.75, CARD_W - 1.5, CARD_H - 1.5, CARD_RADIUS);
}

// One corner index at the top left: the rank, and the suit under it.
void cornerIndex(cairo_t* cr, Fonts& fonts, const Theme& theme, const std::string& rank, int suit,
                 const Rgb& colour)
{
    setColour(cr, colour);
    TextPlacement where;
    where.x = theme.indexX;
    where.top = theme.indexTop;
    where.capHeight = theme.indexCap;
    where.squeeze = rank.size() > 1 ? theme.tenSqueeze : 1.0;
    fillText(cr, fonts.face(theme.indexFont), rank, where);
    if (suit < 0)
        return;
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
    cairo_translate(cr, CARD_W, CARD_H);
    cairo_rotate(cr, M_PI);
    cornerIndex(cr, fonts, theme, rank, suit, colour);
    cairo_restore(cr);
}

// [SECTION] Pips

// Where the pips of the cards 2 to 10 sit: column (0 left, 1 centre, 2 right) and row
// (0 top to 1 bottom); pips below the middle point down, as on printed cards.
struct Pip {
    int column;
    double row;
};

const std::vector<Pip>& pipLayout(int value)
{
    static const std::vector<Pip> layouts[10] = {
        {},
        {{1, 0}, {1, 1}},
        {{1, 0}, {1, 0.5}, {1, 1}},
        {{0, 0}, {2, 0}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.5}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 0.25}, {0, 0.5}, {2, 0.5}, {1, 0.75}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {0, 1.0 / 3}, {2, 1.0 / 3}, {1, 0.5}, {0, 2.0 / 3}, {2, 2.0 / 3}, {0, 1}, {2, 1}},
        {{0, 0}, {2, 0}, {1, 1.0 / 6}, {0, 1.0 / 3}, {2, 1.0 / 3}, {0, 2.0 / 3}, {2, 2.0 / 3}, {1, 5.0 / 6},
         {0, 1}, {2, 1}},
    };
    return layouts[value];
}

void pips(cairo_t* cr, const Theme& theme, int suit, int value)
{
    const double columns[3] = {theme.colLeft, CARD_W / 2.0, theme.colRight};
    setColour(cr, theme.suit[suit]);
    for (const Pip& pip : pipLayout(value)) {
        const double y = theme.rowTop + (theme.rowBottom - theme.rowTop) * pip.row;
        suitPath(cr, suit, columns[pip.column], y, theme.pipWidth, pip.row > 0.5);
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
        cairo_arc(cr, cx, cy + 2, theme.acePip * 0.86, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 0.9);
        setColour(cr, colour, 0.55);
        cairo_arc(cr, cx, cy + 2, theme.acePip * 0.80, 0, 2 * M_PI);
        cairo_stroke(cr);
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
    cairo_pattern_add_color_stop_rgba(shine, 0, 1, 1, 1, 0.28);
    cairo_pattern_add_color_stop_rgba(shine, 1, 1, 1, 1, 0);
    suitPath(cr, suit, cx, cy, theme.acePip);
    cairo_set_source(cr, shine);
    cairo_fill(cr);
    cairo_pattern_destroy(shine);
}

// [SECTION] Court cards

// The figures are drawn in a box 120 wide and 120 high whose bottom edge is the middle of
// the card; the panel scales them to its own half.
enum Court { JACK = 10, QUEEN = 11, KING = 12 };

struct Figure {
    const Theme& theme;
    int suit;
    int court;
    Rgb robe, robeDark, hair;
};

void ellipse(cairo_t* cr, double x, double y, double rx, double ry)
{
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
}

void fillStroke(cairo_t* cr, const Rgb& fill, const Rgb& line, double width)
{
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    setColour(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void robe(cairo_t* cr, const Figure& f)
{
    const Theme& t = f.theme;
    // Shoulders and robe, reaching the sides of the panel so the two halves meet as one figure.
    const auto robePath = [cr]() {
        cairo_move_to(cr, -4, 121);
        cairo_line_to(cr, -4, 104);
        cairo_curve_to(cr, -4, 90, 20, 80, 42, 77);
        cairo_line_to(cr, 78, 77);
        cairo_curve_to(cr, 100, 80, 124, 90, 124, 104);
        cairo_line_to(cr, 124, 121);
        cairo_close_path(cr);
    };
    robePath();
    setColour(cr, f.robe);
    cairo_fill_preserve(cr);
    // Small suit figures woven into the cloth.
    cairo_save(cr);
    cairo_clip(cr);
    setColour(cr, f.robeDark, 0.35);
    for (int row = 0; row < 4; ++row)
        for (int column = -1; column < 9; ++column) {
            suitPath(cr, f.suit, column * 16 + (row % 2 ? 8 : 0), 88 + row * 10, 6);
            cairo_fill(cr);
        }
    cairo_restore(cr);
    robePath();
    setColour(cr, f.robeDark);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    // Folds of the sleeves.
    setColour(cr, f.robeDark, 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_move_to(cr, 26, 121);
    cairo_curve_to(cr, 26, 106, 30, 96, 36, 90);
    cairo_move_to(cr, 94, 121);
    cairo_curve_to(cr, 94, 106, 90, 96, 84, 90);
    cairo_stroke(cr);
    // Front band with buttons.
    cairo_rectangle(cr, 55, 92, 10, 30);
    fillStroke(cr, t.gold, t.goldDark, 0.8);
    for (int i = 0; i < 3; ++i) {
        cairo_arc(cr, 60, 99 + i * 8, 1.8, 0, 2 * M_PI);
        setColour(cr, t.goldDark);
        cairo_fill(cr);
    }
    // Collar: ermine for the king, lace for the queen, a plain gold collar for the jack.
    cairo_move_to(cr, 40, 79);
    cairo_curve_to(cr, 48, 90, 54, 95, 60, 97);
    cairo_curve_to(cr, 66, 95, 72, 90, 80, 79);
    cairo_curve_to(cr, 70, 84, 50, 84, 40, 79);
    cairo_close_path(cr);
    if (f.court == KING) {
        fillStroke(cr, hex(0xFBFAF5), hex(0x9A968C), 0.8);
        setColour(cr, hex(0x1A1A1A));
        const double spots[5][2] = {{47, 85}, {53, 90}, {60, 92}, {67, 90}, {73, 85}};
        for (const auto& s : spots) {
            cairo_move_to(cr, s[0], s[1] - 1.8);
            cairo_line_to(cr, s[0] + 1.2, s[1] + 1.4);
            cairo_line_to(cr, s[0] - 1.2, s[1] + 1.4);
            cairo_close_path(cr);
        }
        cairo_fill(cr);
    } else if (f.court == QUEEN) {
        fillStroke(cr, hex(0xFFFFFF), t.goldDark, 0.8);
        setColour(cr, t.gold);
        for (int i = 0; i < 9; ++i) {
            const double a = M_PI * (0.15 + 0.7 * i / 8.0);
            cairo_arc(cr, 60 - std::cos(a) * 15, 80 + std::sin(a) * 9, 1.7, 0, 2 * M_PI);
            cairo_fill(cr);
        }
    } else {
        fillStroke(cr, t.gold, t.goldDark, 0.8);
    }
}

void face(cairo_t* cr, const Figure& f)
{
    const Theme& t = f.theme;
    const Rgb line = mix(t.skin, hex(0x5A3A20), 0.55);
    // Neck and head.
    cairo_rectangle(cr, 54, 64, 12, 16);
    fillStroke(cr, t.skin, line, 0.8);
    ellipse(cr, 60, 52, 14.5, 17.5);
    fillStroke(cr, t.skin, line, 0.9);
    // Eyes, brows, nose and mouth.
    const Rgb ink = hex(0x2A1E18);
    setColour(cr, ink);
    ellipse(cr, 54.5, 50, 1.7, 1.3);
    ellipse(cr, 65.5, 50, 1.7, 1.3);
    cairo_fill(cr);
    cairo_set_line_width(cr, 1.1);
    setColour(cr, f.hair);
    cairo_move_to(cr, 51, 46.5);
    cairo_curve_to(cr, 53, 45, 56, 45, 58, 46.5);
    cairo_move_to(cr, 62, 46.5);
    cairo_curve_to(cr, 64, 45, 67, 45, 69, 46.5);
    cairo_stroke(cr);
    setColour(cr, line);
    cairo_set_line_width(cr, 0.9);
    cairo_move_to(cr, 60, 51);
    cairo_curve_to(cr, 59, 55, 58.5, 57, 60.5, 57.5);
    cairo_stroke(cr);
    setColour(cr, hex(0xB8424A));
    cairo_set_line_width(cr, 1.2);
    cairo_move_to(cr, 56.5, 61.5);
    cairo_curve_to(cr, 58.5, 63, 61.5, 63, 63.5, 61.5);
    cairo_stroke(cr);
    if (f.court == QUEEN) {
        setColour(cr, hex(0xE98A8A), 0.35);
        ellipse(cr, 52, 57, 3, 2);
        ellipse(cr, 68, 57, 3, 2);
        cairo_fill(cr);
    }
}

void hairBehind(cairo_t* cr, const Figure& f)
{
    if (f.court != QUEEN)
        return;
    // Long hair falling to the shoulders.
    cairo_move_to(cr, 60, 32);
    cairo_curve_to(cr, 38, 32, 42, 56, 38, 70);
    cairo_curve_to(cr, 36, 78, 40, 84, 46, 84);
    cairo_line_to(cr, 74, 84);
    cairo_curve_to(cr, 80, 84, 84, 78, 82, 70);
    cairo_curve_to(cr, 78, 56, 82, 32, 60, 32);
    cairo_close_path(cr);
    fillStroke(cr, f.hair, mix(f.hair, hex(0x000000), 0.4), 0.9);
}

void hairFront(cairo_t* cr, const Figure& f)
{
    const Rgb dark = mix(f.hair, hex(0x000000), 0.35);
    if (f.court == KING) {
        // Full beard and moustache.
        cairo_move_to(cr, 46, 52);
        cairo_curve_to(cr, 46, 70, 52, 80, 60, 82);
        cairo_curve_to(cr, 68, 80, 74, 70, 74, 52);
        cairo_curve_to(cr, 72, 60, 68, 66, 60, 66);
        cairo_curve_to(cr, 52, 66, 48, 60, 46, 52);
        cairo_close_path(cr);
        fillStroke(cr, f.hair, dark, 0.8);
        cairo_move_to(cr, 60, 58.5);
        cairo_curve_to(cr, 56, 57, 52, 58, 50, 61);
        cairo_curve_to(cr, 54, 60.5, 57, 61, 60, 60.5);
        cairo_curve_to(cr, 63, 61, 66, 60.5, 70, 61);
        cairo_curve_to(cr, 68, 58, 64, 57, 60, 58.5);
        cairo_close_path(cr);
        fillStroke(cr, f.hair, dark, 0.6);
        // Hair at the temples.
        ellipse(cr, 46.5, 46, 3.5, 7);
        ellipse(cr, 73.5, 46, 3.5, 7);
        fillStroke(cr, f.hair, dark, 0.6);
    } else if (f.court == QUEEN) {
        // Fringe parted in the middle.
        cairo_move_to(cr, 46, 48);
        cairo_curve_to(cr, 46, 36, 54, 33, 60, 36);
        cairo_curve_to(cr, 66, 33, 74, 36, 74, 48);
        cairo_curve_to(cr, 70, 41, 64, 39, 60, 40);
        cairo_curve_to(cr, 56, 39, 50, 41, 46, 48);
        cairo_close_path(cr);
        fillStroke(cr, f.hair, dark, 0.7);
    } else {
        // Short hair curling out under the cap.
        cairo_move_to(cr, 45, 44);
        cairo_curve_to(cr, 42, 54, 44, 60, 48, 62);
        cairo_curve_to(cr, 48, 54, 49, 48, 52, 42);
        cairo_close_path(cr);
        cairo_move_to(cr, 75, 44);
        cairo_curve_to(cr, 78, 54, 76, 60, 72, 62);
        cairo_curve_to(cr, 72, 54, 71, 48, 68, 42);
        cairo_close_path(cr);
        fillStroke(cr, f.hair, dark, 0.7);
    }
}

void headwear(cairo_t* cr, const Figure& f)
{
    const Theme& t = f.theme;
    if (f.court == KING) {
        cairo_move_to(cr, 43, 38);
        cairo_line_to(cr, 42, 20);
        cairo_line_to(cr, 50, 28);
        cairo_line_to(cr, 55, 15);
        cairo_line_to(cr, 60, 25);
        cairo_line_to(cr, 65, 15);
        cairo_line_to(cr, 70, 28);
        cairo_line_to(cr, 78, 20);
        cairo_line_to(cr, 77, 38);
        cairo_close_path(cr);
        fillStroke(cr, t.gold, t.goldDark, 1.0);
        cairo_rectangle(cr, 43, 33, 34, 6);
        fillStroke(cr, mix(t.gold, t.goldDark, 0.3), t.goldDark, 0.8);
        const double tips[5][2] = {{42, 20}, {55, 15}, {65, 15}, {78, 20}, {60, 25}};
        for (const auto& tip : tips) {
            cairo_arc(cr, tip[0], tip[1], 2.0, 0, 2 * M_PI);
            fillStroke(cr, hex(0xFFF3C4), t.goldDark, 0.6);
        }
        for (int i = 0; i < 3; ++i) {
            ellipse(cr, 50 + i * 10, 36, 2.3, 1.8);
            fillStroke(cr, f.robe, t.goldDark, 0.5);
        }
    } else if (f.court == QUEEN) {
        // A tiara of three arches with a jewel.
        cairo_move_to(cr, 46, 38);
        cairo_curve_to(cr, 46, 30, 50, 26, 53, 31);
        cairo_curve_to(cr, 55, 22, 65, 22, 67, 31);
        cairo_curve_to(cr, 70, 26, 74, 30, 74, 38);
        cairo_curve_to(cr, 66, 35, 54, 35, 46, 38);
        cairo_close_path(cr);
        fillStroke(cr, t.gold, t.goldDark, 0.9);
        ellipse(cr, 60, 30, 2.8, 3.4);
        fillStroke(cr, f.robe, t.goldDark, 0.6);
        cairo_arc(cr, 60, 21.5, 1.8, 0, 2 * M_PI);
        fillStroke(cr, hex(0xFFF3C4), t.goldDark, 0.5);
    } else {
        // A soft cap worn at a slant, with a feather.
        cairo_move_to(cr, 72, 32);
        cairo_curve_to(cr, 84, 14, 98, 10, 104, 8);
        cairo_curve_to(cr, 98, 16, 88, 26, 76, 36);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xFBFAF5), hex(0x9A968C), 0.7);
        setColour(cr, hex(0x9A968C));
        cairo_set_line_width(cr, 0.6);
        for (int i = 0; i < 5; ++i) {
            const double x = 80 + i * 4.5, y = 30 - i * 4.2;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + 4, y + 3.5);
        }
        cairo_stroke(cr);
        cairo_move_to(cr, 42, 42);
        cairo_curve_to(cr, 40, 26, 56, 20, 68, 22);
        cairo_curve_to(cr, 78, 24, 82, 32, 79, 40);
        cairo_curve_to(cr, 68, 36, 54, 37, 42, 42);
        cairo_close_path(cr);
        fillStroke(cr, f.robe, f.robeDark, 1.0);
        cairo_move_to(cr, 42, 42);
        cairo_curve_to(cr, 54, 37, 68, 36, 79, 40);
        cairo_set_line_width(cr, 3.0);
        setColour(cr, t.gold);
        cairo_stroke(cr);
    }
}

// What the figure holds: a sceptre, a rose or a halberd.
void emblem(cairo_t* cr, const Figure& f)
{
    const Theme& t = f.theme;
    if (f.court == KING) {
        cairo_set_line_width(cr, 3.2);
        setColour(cr, t.goldDark);
        cairo_move_to(cr, 99, 121);
        cairo_line_to(cr, 99, 34);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 2.0);
        setColour(cr, t.gold);
        cairo_move_to(cr, 99, 121);
        cairo_line_to(cr, 99, 34);
        cairo_stroke(cr);
        cairo_arc(cr, 99, 30, 5, 0, 2 * M_PI);
        fillStroke(cr, t.gold, t.goldDark, 0.8);
        cairo_rectangle(cr, 98, 17, 2, 9);
        cairo_rectangle(cr, 95, 19.5, 8, 2);
        setColour(cr, t.goldDark);
        cairo_fill(cr);
    } else if (f.court == QUEEN) {
        setColour(cr, hex(0x2F7D32));
        cairo_set_line_width(cr, 1.6);
        cairo_move_to(cr, 21, 121);
        cairo_curve_to(cr, 24, 100, 18, 80, 21, 52);
        cairo_stroke(cr);
        ellipse(cr, 16, 80, 5, 2.2);
        ellipse(cr, 26, 92, 5, 2.2);
        cairo_fill(cr);
        for (int i = 0; i < 5; ++i) {
            const double a = i * 2 * M_PI / 5 - M_PI / 2;
            cairo_arc(cr, 21 + std::cos(a) * 5, 47 + std::sin(a) * 5, 4.2, 0, 2 * M_PI);
            fillStroke(cr, f.robe, f.robeDark, 0.6);
        }
        cairo_arc(cr, 21, 47, 3.2, 0, 2 * M_PI);
        fillStroke(cr, t.gold, t.goldDark, 0.6);
    } else {
        cairo_set_line_width(cr, 2.6);
        setColour(cr, hex(0x6B4A2B));
        cairo_move_to(cr, 20, 121);
        cairo_line_to(cr, 20, 30);
        cairo_stroke(cr);
        cairo_move_to(cr, 20, 10);
        cairo_curve_to(cr, 24, 18, 25, 24, 24, 32);
        cairo_line_to(cr, 16, 32);
        cairo_curve_to(cr, 15, 24, 16, 18, 20, 10);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xD9DDE3), hex(0x5A6270), 0.8);
        cairo_move_to(cr, 24, 28);
        cairo_curve_to(cr, 32, 30, 34, 38, 32, 44);
        cairo_curve_to(cr, 28, 40, 25, 38, 22, 38);
        cairo_close_path(cr);
        fillStroke(cr, hex(0xD9DDE3), hex(0x5A6270), 0.8);
    }
}

// One half of the panel: background lattice, the figure and a suit pip.
void courtHalf(cairo_t* cr, const Figure& f, double width, double height)
{
    const Theme& t = f.theme;
    // A fine diagonal lattice in the suit colour behind the figure.
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, width, height);
    cairo_clip(cr);
    setColour(cr, mix(t.paperTop, f.robe, 0.07));
    cairo_paint(cr);
    setColour(cr, f.robe, 0.13);
    cairo_set_line_width(cr, 0.8);
    strokeDiagonalLattice(cr, width, height, 9);

    // The figure is drawn large: its box is cut at the sides, the crown stays inside.
    const double scale = std::fmin(width / 96.0, height / 108.0);
    cairo_save(cr);
    cairo_translate(cr, width / 2 - 60 * scale, height - 121 * scale);
    cairo_scale(cr, scale, scale);
    emblem(cr, f);
    hairBehind(cr, f);
    robe(cr, f);
    face(cr, f);
    hairFront(cr, f);
    headwear(cr, f);
    cairo_restore(cr);
    // The suit beside the head, on the side the figure's emblem leaves free.
    const bool pipLeft = f.court == KING;
    const double pip = std::fmin(width * 0.16, 18);
    setColour(cr, t.suit[f.suit]);
    suitPath(cr, f.suit, pipLeft ? pip * 0.9 : width - pip * 0.9, pip * 0.95, pip);
    cairo_fill(cr);
    cairo_restore(cr);
}

void court(cairo_t* cr, const Theme& theme, int suit, int value)
{
    const Rgb colour = theme.suit[suit];
    const bool dark = colour.r + colour.g + colour.b < 0.5;
    Figure f{theme, suit, value, colour, mix(colour, hex(0x000000), 0.45), hex(0)};
    if (dark) // a black robe would swallow its folds: lift it a little
        f.robe = mix(colour, hex(0x3A4150), 0.6);
    f.robeDark = mix(f.robe, hex(0x000000), 0.5);
    f.hair = value == KING ? hex(0xE3E0D8) : value == QUEEN ? hex(0xC8902E) : hex(0x5B3A1E);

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
        courtHalf(cr, f, w, h / 2);
        cairo_restore(cr);
    }
    cairo_restore(cr);
    // The divider between the halves and the frame.
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, x, y + h / 2);
    cairo_line_to(cr, x + w, y + h / 2);
    cairo_stroke(cr);
    roundedRect(cr, x, y, w, h, 4);
    setColour(cr, colour);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    roundedRect(cr, x + 3.5, y + 3.5, w - 7, h - 7, 2.5);
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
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
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(paper);
    setColour(cr, theme.edge);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    roundedRect(cr, 1.5, 1.5, CARD_W - 3, CARD_H - 3, CARD_RADIUS - 0.75);
    cairo_clip(cr);
}

void drawFace(cairo_t* cr, Fonts& fonts, const Theme& theme, int suit, int value)
{
    cairo_save(cr);
    drawPaper(cr, theme);
    if (value == 0)
        ace(cr, theme, suit);
    else if (value < 10)
        pips(cr, theme, suit, value);
    else
        court(cr, theme, suit, value);
    cornerIndices(cr, fonts, theme, RANK_TEXT[value], suit, theme.suit[suit]);
    cairo_restore(cr);
}

void starPath(cairo_t* cr, double x, double y, double r, double innerRatio)
{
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
        cairo_restore(cr);
        setColour(cr, colours[i]);
        cairo_fill_preserve(cr);
        setColour(cr, hex(0x000000), 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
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
    roundedRect(cr, 10, 10, CARD_W - 20, CARD_H - 20, CARD_RADIUS - 5);
    cairo_clip(cr);
    setColour(cr, hex(0xFFFFFF), 0.12);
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
    roundedRect(cr, 10, 10, CARD_W - 20, CARD_H - 20, CARD_RADIUS - 5);
    setColour(cr, theme.gold);
    cairo_set_line_width(cr, 2.0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace Cardart

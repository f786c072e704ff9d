#pragma once
// Every card-sized picture of a card set other than the faces: the backs (patterned and
// flat), the card's shape, the marks drawn over a held, highlighted or invalid card, the
// pictures of empty piles, the rule icons drawn over an empty pile, the wildcard mark, and
// the lock and key pictures drawn over locked cards. The game stretches all of them over
// the card's or the pile's rectangle, so each fills a CARD_W x CARD_H picture.

#include "Paint.h"
#include "Theme.h"

namespace Cardart {

// Back `index` (0 to 3) of the theme; `flat` gives the quiet family (a fine pattern in one
// colour, a frame and a small emblem). The four backs of a family are one design that differs
// only in the suit in its middle: the deal gives neighbouring cards different numbers.
void drawBack(cairo_t* cr, const Theme& theme, int index, bool flat);

// The card's outline, opaque white inside the rounded corners.
void drawShape(cairo_t* cr);
// The mark: a white glowing frame that the game tints (held card, hints, highlights).
void drawMark(cairo_t* cr);
// The invalid mark: a red frame with a cross.
void drawInvalid(cairo_t* cr);

// The kinds of empty-pile pictures, in the game's pile-kind order plus the free cell.
enum PileKind { PILE_STOCK, PILE_WASTE, PILE_FOUNDATION, PILE_TABLEAU, PILE_FAN, PILE_DISCARD, PILE_RESERVE,
                PILE_CELL };
// The picture of an empty pile of that kind.
void drawPile(cairo_t* cr, const Theme& theme, int kind);

// The rule icon of a suit (0 to 3), of every suit (-1), drawn in the lower half so it can
// lie over a value icon.
void drawSuitIcon(cairo_t* cr, const Theme& theme, int suit);
// The rule icon of a value (0 ace to 12 king), of every value (-1), or the neutral icon
// for other rules (-2), drawn in the upper half.
void drawValueIcon(cairo_t* cr, Fonts& fonts, const Theme& theme, int value);

// The wildcard mark drawn over a wildcard's face.
void drawWildcard(cairo_t* cr, const Theme& theme);
// Lock `index` (0 to 3) and the key that opens it: each pair has its own colour.
void drawLock(cairo_t* cr, int index);
void drawKey(cairo_t* cr, int index);

} // namespace Cardart

#pragma once
// The card faces: the 52 cards of the four suits (corner indices, pip layouts, aces with a
// large pip, court cards with a framed half-length figure mirrored top and bottom), the
// joker and the twenty star cards. Each draws one card of CARD_W x CARD_H pixels at the
// origin of the context, with rounded corners and transparent outside.

#include "Paint.h"
#include "Theme.h"

namespace Cardart {

// The card's paper: a rounded rectangle with the theme's gradient and outline; the path of
// the card is left as the clip so later drawing stays inside the corners.
void drawPaper(cairo_t* cr, const Theme& theme);

// The face of `value` (0 ace, 1 to 9 the cards 2 to 10, 10 jack, 11 queen, 12 king) of the suit.
void drawFace(cairo_t* cr, Fonts& fonts, const Theme& theme, int suit, int value);

// The joker's face.
void drawJoker(cairo_t* cr, Fonts& fonts, const Theme& theme);

// The face of star card `index` (0 to 19): each has its own colour.
void drawStarCard(cairo_t* cr, Fonts& fonts, const Theme& theme, int index);

// Adds a five-pointed star centred on (x, y) with outer radius r to the current path.
void starPath(cairo_t* cr, double x, double y, double r, double innerRatio = 0.45);

} // namespace Cardart

#pragma once
// The four suit symbols, drawn as our own Bezier outlines. The generator uses them for the
// pips, the corner indices, the aces, the court cards and the rule icons.

#include <cairo/cairo.h>

namespace Cardart {

// The suits in the game's order (its colour codes 0 to 3).
enum Suit { CLUBS = 0, DIAMONDS = 1, SPADES = 2, HEARTS = 3 };

// Adds the outline of the suit symbol to the current path: centred on (x, y), `width` pixels
// wide (the height is about 1.05 times that), pointing down when `upsideDown`.
void suitPath(cairo_t* cr, int suit, double x, double y, double width, bool upsideDown = false);

} // namespace Cardart

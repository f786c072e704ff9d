#pragma once
// The picture in the middle of the jacks, queens and kings: a framed panel holding a
// half-length figure drawn twice, the lower half turned over, as printed court cards are.
// Each of the twelve cards has its own figure (CourtCards.cpp holds their looks).

#include "Paint.h"
#include "Theme.h"

namespace Cardart {

// Draws the panel of the court card `value` (10 jack, 11 queen, 12 king) of the suit inside
// the theme's panel rectangle.
void drawCourtPanel(cairo_t* cr, const Theme& theme, int suit, int value);

} // namespace Cardart

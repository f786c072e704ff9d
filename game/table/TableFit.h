#pragma once
// How large the cards are drawn: the table's layout, with room for its longest expected
// columns, is scaled to fill the table area between the screen's bars.
//
// These functions see only sizes and counts, never piles or cards, so the sizing can be
// checked on its own. The card manager measures the dealt layout and asks here for the factor
// by which the card size (and with it the whole layout, which is laid out in card sizes) must
// grow or shrink; the size option then scales the cards from there.

#include "platform/D3DXMath.h"

namespace Solitaire {

// The share of the table area's binding side that a layout fills: the camera's spare room of
// 5 % of the layout on each side still fits inside the area, so the layout stays centred.
constexpr float TABLE_FILL = 0.9f;

// The card size option's default (SCALE_PARAM 0.5): at this value the layout fills the area.
constexpr float TABLE_FIT_SCALE_PARAM = 0.5f;

// The cards of a full run, king down to ace, that a building column is expected to take on
// top of its face-down cards.
constexpr unsigned FULL_RUN = 13;

// The factor by which a layout of `layout` size must be scaled so that its binding side fills
// `fill` of the same side of `area` (the other side then fits inside). 0 when either size has
// a side that is not a positive finite number, or `fill` is not in (0, 1].
float tableFitScale(const D3DXVECTOR2& layout, const D3DXVECTOR2& area, const float& fill = TABLE_FILL);

// Where the top card of a column's longest expected run lies, in layout steps from the
// column's first card: `down` face-down cards under max(`up`, `run`) face-up ones, each card
// below the top one adding its step (`invisibleStep` behind a face-down card, `visibleStep`
// behind a face-up one). A column holding more cards than `fillCap` has its steps squeezed by
// fillCap / cards, as the layout does; a fillCap of 0 or 4294967295 squeezes nothing. An empty
// column gives (0, 0).
D3DXVECTOR2 longestColumnOffset(const unsigned& down, const unsigned& up, const unsigned& run,
                                const unsigned& fillCap, const D3DXVECTOR2& invisibleStep,
                                const D3DXVECTOR2& visibleStep);

} // namespace Solitaire

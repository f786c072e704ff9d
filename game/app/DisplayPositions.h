#pragma once
// Where the game's screens show the displays the card table's effects fly to, published as
// process-wide values.
//
// The screen code writes these every frame (or whenever the table's screen rectangle changes);
// the card table only reads them: points, multiplier and combo effects start or end at the
// displays, a collected extra card flies to its display, and piles pinned to the screen scale
// with the table's height.

#include "engine/core/RectF.h"
#include "platform/D3DXMath.h"

namespace Solitaire {

// The centre of the points display in screen coordinates; (-1000, -1000) until the screen
// first sets it.
extern D3DXVECTOR2 pointsDisplayPos;
// The position of the multiplier display in screen coordinates.
extern D3DXVECTOR2 multiplierDisplayPos;
// The position of the combo display in screen coordinates.
extern D3DXVECTOR2 comboDisplayPos;
// The position of the extra-card display, converted to table coordinates.
extern D3DXVECTOR2 extraCardTargetPos;
// 1.0 while the table is drawn into a render target, otherwise the table's screen rectangle's
// bottom edge divided by 768; 1.0 at start.
extern float tableHeightFactor;
// The width, in screen pixels, kept free at each side of the table's screen rectangle for a
// display over its edge (the campaign's gods); the cards are sized to the rest. 0 at start.
extern float tableSideMargin;

// The side margin (tableSideMargin) that keeps a display at the left edge of the table's
// screen rectangle `table` free: the display's right edge and a tenth of its width past the
// table's left edge; 0 when the display lies left of the table.
float sideMarginFor(const Lanthorn::RectF& display, const Lanthorn::RectF& table);

// Puts every value back to its start value; for tests and a fresh start.
void resetDisplayPositions();

} // namespace Solitaire

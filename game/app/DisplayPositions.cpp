// The process-wide display positions the game's screens publish for the card table.

#include "game/app/DisplayPositions.h"

#include <algorithm>

namespace Solitaire {

namespace {
// Where the points display counts as being before the screen has placed it: far off screen.
const D3DXVECTOR2 POINTS_DISPLAY_UNSET(-1000.0f, -1000.0f);
} // namespace

D3DXVECTOR2 pointsDisplayPos = POINTS_DISPLAY_UNSET;
D3DXVECTOR2 multiplierDisplayPos(0.0f, 0.0f);
D3DXVECTOR2 comboDisplayPos(0.0f, 0.0f);
D3DXVECTOR2 extraCardTargetPos(0.0f, 0.0f);
float tableHeightFactor = 1.0f;
float tableSideMargin = 0.0f;

float sideMarginFor(const Lanthorn::RectF& display, const Lanthorn::RectF& table)
{
    const float gap = (display.right - display.left) * 0.1f;
    return std::max(0.0f, display.right + gap - table.left);
}

void resetDisplayPositions()
{
    pointsDisplayPos = POINTS_DISPLAY_UNSET;
    multiplierDisplayPos = D3DXVECTOR2(0.0f, 0.0f);
    comboDisplayPos = D3DXVECTOR2(0.0f, 0.0f);
    extraCardTargetPos = D3DXVECTOR2(0.0f, 0.0f);
    tableHeightFactor = 1.0f;
    tableSideMargin = 0.0f;
}

} // namespace Solitaire

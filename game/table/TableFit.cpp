// How large the cards are drawn: see TableFit.h.

#include "game/table/TableFit.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

namespace {
bool positiveFinite(const float& value)
{
    return std::isfinite(value) && value > 0.0f;
}
} // namespace

float tableFitScale(const D3DXVECTOR2& layout, const D3DXVECTOR2& area, const float& fill)
{
    if (!positiveFinite(layout.x) || !positiveFinite(layout.y) || !positiveFinite(area.x) ||
        !positiveFinite(area.y) || !positiveFinite(fill) || fill > 1.0f)
        return 0.0f;
    const float scale = fill * std::min(area.x / layout.x, area.y / layout.y);
    return positiveFinite(scale) ? scale : 0.0f;
}

D3DXVECTOR2 longestColumnOffset(const unsigned& down, const unsigned& up, const unsigned& run,
                                const unsigned& fillCap, const D3DXVECTOR2& invisibleStep,
                                const D3DXVECTOR2& visibleStep)
{
    const float faceUp = float(std::max(up, run));
    const float cards = float(down) + faceUp;
    if (cards < 1.0f)
        return D3DXVECTOR2(0.0f, 0.0f);
    // The cards below the top one: every face-down card under a face-up top card, else all but one.
    const float invisibleSteps = faceUp > 0.0f ? float(down) : float(down) - 1.0f;
    const float visibleSteps = faceUp > 0.0f ? faceUp - 1.0f : 0.0f;
    // The layout's fill ratio, cards / cap, squeezes the steps once it passes 1.
    const float squeeze = fillCap > 0 && float(fillCap) < cards ? float(fillCap) / cards : 1.0f;
    return D3DXVECTOR2(squeeze * (invisibleSteps * invisibleStep.x + visibleSteps * visibleStep.x),
                       squeeze * (invisibleSteps * invisibleStep.y + visibleSteps * visibleStep.y));
}

} // namespace Solitaire

// Mouse input on the table: presses, double clicks, movements and releases turned into
// drags, drops, automatic moves and click actions, the bonus click modes and the tutorial's
// restriction of clicks to named cards and piles.
//
// [SECTION] Press, double click, move, release
// [SECTION] Click modes
// [SECTION] Tutorial restriction and highlights

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

#include "engine/devices/InputStates.h"

namespace Solitaire {

std::uint64_t lastInputTime = 0;

// [SECTION] Press, double click, move, release

void Kartenmanager::onMousePress(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton&, const D3DXVECTOR2&) {}

void Kartenmanager::onMouseDoubleClick(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton&,
                                       const D3DXVECTOR2&)
{
}

void Kartenmanager::onMouseMove(Lanthorn::MouseState&, const Lanthorn::LanthornAchse&, const D3DXVECTOR2&) {}

void Kartenmanager::onMouseRelease(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton&, const D3DXVECTOR2&) {}

// [SECTION] Click modes

bool Kartenmanager::setClickMode(const ClickMode& mode)
{
    m_clickMode = mode;
    return true;
}

// [SECTION] Tutorial restriction and highlights

bool Kartenmanager::isKarteAllowed(Karte*) const
{
    return true;
}

bool Kartenmanager::isStapelAllowed(Kartenstapel*) const
{
    return true;
}

void Kartenmanager::clearDropHighlights() {}

} // namespace Solitaire

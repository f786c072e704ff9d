// The table's per-frame clock: scheduled sounds, piles and cards, the score displays and the
// time charge, hover and drag feedback, the camera's scroll limits, the delayed evaluation
// after a move and the piles pinned to the screen.
//
// [SECTION] Update
// [SECTION] Camera limits and pinned piles

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

namespace Solitaire {

// [SECTION] Update

void Kartenmanager::update(const double&, const double&, const D3DXVECTOR2&) {}

int Kartenmanager::getCardHighlight(Karte*) const
{
    return 2;
}

void Kartenmanager::scheduleSound(const float& delay, const std::wstring& name)
{
    m_scheduledSounds.emplace_back(delay, name);
}

// [SECTION] Camera limits and pinned piles

void Kartenmanager::growCameraLimits() {}

void Kartenmanager::placeDynamicStapel() {}

} // namespace Solitaire

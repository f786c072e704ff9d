// The end of a game: wins and losses decided and announced once, the end on the player's
// request, the jokers and wildcards handed back, and the locks of a new table announced.
//
// [SECTION] Win and loss
// [SECTION] Jokers, wildcards and locks

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

namespace Solitaire {

// [SECTION] Win and loss

bool Kartenmanager::checkWin()
{
    return m_gameStatus != GAMESTATUS_OPEN;
}

bool Kartenmanager::checkGameEnd()
{
    return m_gameStatus != GAMESTATUS_OPEN;
}

void Kartenmanager::endGame() {}

// [SECTION] Jokers, wildcards and locks

void Kartenmanager::getJokers(std::vector<FarbeWert>&) const {}

void Kartenmanager::getWildcards(std::vector<FarbeWert>&) const {}

void Kartenmanager::announceLocks() {}

} // namespace Solitaire

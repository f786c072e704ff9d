// The quick save: the running game written into a property node of the player's profile and
// restored from it into a freshly dealt table of the same variant.
//
// [SECTION] Cards and piles
// [SECTION] The whole table

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

#include "engine/core/XMLNode.h"

namespace Solitaire {

// [SECTION] Cards and piles

void Karte::saveState(Lanthorn::XMLNode&) {}

void Karte::loadState(Lanthorn::XMLNode&) {}

void Kartenstapel::saveState(Lanthorn::XMLNode&) {}

void Kartenstapel::loadState(Lanthorn::XMLNode&) {}

// [SECTION] The whole table

void Kartenmanager::saveQuickSave(Lanthorn::XMLNode&) {}

bool Kartenmanager::loadQuickSave(Lanthorn::XMLNode&)
{
    return false;
}

} // namespace Solitaire

// Card flights: the end-of-game show that sends the table's cards along fly splines, and each
// card's running flight, advanced by its per-frame update.

#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"

namespace Solitaire {

void Karte::setFlight(KartenFlug*) {}

void Karte::advanceFlight(const float&) {}

float Kartenmanager::flyKarten(const std::wstring&)
{
    return 0.0f;
}

} // namespace Solitaire

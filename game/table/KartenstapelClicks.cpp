// The pile's click actions (the click on the empty pile and on a face-down card), the cards
// it offers to the shuffle, and two cards trading places.
//
// [SECTION] Shuffle selection
// [SECTION] Trading places
// [SECTION] Click actions

#include "game/table/Kartenstapel.h"

#include "game/table/Anordnung.h"

namespace Solitaire {

// [SECTION] Shuffle selection

std::vector<Karte*>& Kartenstapel::getMischenKarten(std::vector<Karte*>& out) const
{
    out.clear();
    return out;
}

bool Kartenstapel::liesInOrder(Karte*) const
{
    return false;
}

Kartenstapel::Anordnung* Kartenstapel::findAnordnungOfKarte(Karte*) const
{
    return nullptr;
}

// [SECTION] Trading places

void Karte::setStapel(Kartenstapel* stapel)
{
    m_stapel = stapel;
    if (stapel)
        m_stapelName = stapel->getName();
    setTooltipOutdated();
}

bool tradeKarten(Karte*, Kartenstapel::Anordnung*, Karte*, Kartenstapel::Anordnung*)
{
    return false;
}

bool swapKartenState(Karte*, Karte*)
{
    return false;
}

// [SECTION] Click actions

bool Kartenstapel::runClickOnLeer()
{
    return false;
}

bool Kartenstapel::runClickOnVerdeckt(Karte*)
{
    return false;
}

} // namespace Solitaire

// The shuffle command: the cards every pile offers trade places at random, at a price.

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

namespace Solitaire {

void Kartenmanager::shuffleKarten() {}

std::vector<Kartenstapel*> Kartenmanager::findAllStapel(const std::wstring& name) const
{
    std::vector<Kartenstapel*> found;
    for (Kartenstapel* stapel : m_stapel)
        if (stapel->getName() == name)
            found.push_back(stapel);
    return found;
}

} // namespace Solitaire

// The shuffle command: the cards every pile offers trade places at random, at a price.
//
// The game screen's shuffle button calls shuffleKarten. Cards trade places in pairs, so every
// pile keeps its card count and every card stays on exactly one pile; what lies face up or
// face down, locked or keyed stays with the places, not with the cards.
//
// [SECTION] Shuffle command
// [SECTION] Piles by name

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/progress/StatistikManager.h"
#include "game/table/DealRandom.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Random.h"

namespace Solitaire {

// [SECTION] Shuffle command

void Kartenmanager::shuffleKarten()
{
    std::vector<Karte*> selected;
    std::vector<Karte*> offered;
    for (Kartenstapel* stapel : m_stapel) {
        stapel->getMischenKarten(offered);
        selected.insert(selected.end(), offered.begin(), offered.end());
    }
    if (selected.size() < 2)
        return;

    dealShuffle(selected);
    const size_t count = selected.size();
    for (size_t i = 1; i < count; i += 2)
        tradePlaces(selected[i], selected[i - 1]);
    if (count % 2 == 1) {
        // The odd card out trades with one picked by the engine's generator.
        Karte* last = selected[count - 1];
        Karte* other = selected[Lanthorn::randomUnsigned(0, unsigned(count - 1))];
        if (other != last)
            tradePlaces(other, last);
    }

    Style* style = StyleManager::getInstance()->getStyle();
    const float speed = style ? style->anordnenSpeed : 0.0f;
    for (Kartenstapel* stapel : m_stapel)
        stapel->arrange(speed);

    if (m_gameStyle) {
        const float cost = m_gameStyle->mischenPenalty;
        if (m_gameStyle->autoMultiplier)
            m_gameStyle->endCombo();
        chargePoints(cost);
    }

    refreshStates();
    saveUndoStep();
    StatistikManager::getInstance()->incMix();
}

// [SECTION] Piles by name

std::vector<Kartenstapel*> Kartenmanager::findAllStapel(const std::wstring& name) const
{
    std::vector<Kartenstapel*> found;
    for (Kartenstapel* stapel : m_stapel)
        if (stapel->getName() == name)
            found.push_back(stapel);
    return found;
}

} // namespace Solitaire

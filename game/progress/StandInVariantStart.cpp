// Stand-ins for the catalogue's quick-save, statistics and start-tutorial operations on the
// actual variant (see StandInVariantStart.h). A quick save is a card table or nothing: a node
// without cards or piles never replaces one and never counts as one.

#include "game/progress/StandInVariantStart.h"

#include "engine/core/XMLNode.h"
#include "game/progress/SolTutorialManager.h"
#include "game/progress/SolVariant.h"
#include "game/progress/SolitaireManager.h"
#include "game/table/Kartenmanager.h"

namespace Solitaire {

namespace {

// Whether the node holds a card table the card manager wrote.
bool holdsCardTable(const Lanthorn::XMLNode& node)
{
    return node.getChildCount(L"KARTE") > 0 || node.getChildCount(L"STAPEL") > 0;
}

} // namespace

bool hasQuickSave(SolitaireManager& manager)
{
    SolVariant* variant = manager.getActualVariant();
    return variant && holdsCardTable(variant->quickSave);
}

bool saveQuickSave(SolitaireManager& manager)
{
    SolVariant* variant = manager.getActualVariant();
    if (!variant)
        return false;
    Lanthorn::XMLNode written;
    Kartenmanager::getInstance()->saveQuickSave(written);
    if (!holdsCardTable(written))
        return false;
    variant->quickSave = written;
    return true;
}

bool loadQuickSave(SolitaireManager& manager)
{
    return hasQuickSave(manager) && Kartenmanager::getInstance()->loadQuickSave(manager.getActualVariant()->quickSave);
}

bool endStatistik(SolitaireManager&, const bool&)
{
    return true;
}

bool showStartTutorial(SolitaireManager& manager, const bool& force)
{
    SolVariant* variant = manager.getActualVariant();
    return variant &&
           SolTutorialManager::getInstance()->showTutorial(variant->startTutorial, force, false, D3DXVECTOR2(0.0f, 0.0f));
}

} // namespace Solitaire

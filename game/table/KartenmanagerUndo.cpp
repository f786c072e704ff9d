// The table's undo: the manager's share of a table snapshot, the snapshot of the whole table
// after every completed action, and stepping every history back or forth together.
//
// [SECTION] Table snapshot
// [SECTION] Undo and redo

#include "game/table/Kartenmanager.h"

#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

namespace Solitaire {

// [SECTION] Table snapshot

Kartenmanager::KartenmanagerUndoData::KartenmanagerUndoData(Kartenmanager* manager)
    : UndoData(manager)
    , playerPoints(manager->m_playerPoints)
    , extraCardsFound(manager->m_extraCardsFound)
    , kartenOnZiel(manager->m_kartenOnZiel)
    , kartenOnZiel2(manager->m_kartenOnZiel2)
    , kartenDone(manager->m_kartenDone)
    , karten(manager->m_karten)
{
    for (Karte* karte : karten)
        karte->addRef();
}

Kartenmanager::KartenmanagerUndoData::~KartenmanagerUndoData()
{
    for (Karte* karte : karten)
        karte->release();
}

void Kartenmanager::KartenmanagerUndoData::restore()
{
    auto* manager = static_cast<Kartenmanager*>(m_owner);
    if (!manager)
        return;
    manager->m_playerPoints = playerPoints;
    manager->m_extraCardsFound = extraCardsFound;
    manager->m_kartenOnZiel = kartenOnZiel;
    manager->m_kartenOnZiel2 = kartenOnZiel2;
    manager->m_kartenDone = kartenDone;
    // The manager holds one reference on every card of its list.
    for (Karte* karte : karten)
        karte->addRef();
    for (Karte* karte : manager->m_karten)
        karte->release();
    manager->m_karten = karten;
}

void Kartenmanager::saveUndoStep()
{
    checkSpecialStapel(true);
    UndoObjekt::saveUndoStep();
    appendUndoData(new KartenmanagerUndoData(this));
    for (Karte* karte : m_karten)
        karte->saveUndoStep();
    for (Kartenstapel* stapel : m_stapel)
        stapel->saveUndoStep();
}

// [SECTION] Undo and redo

int Kartenmanager::undo(const int&, const bool&, const bool&)
{
    return 0;
}

} // namespace Solitaire

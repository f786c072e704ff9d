// The table's undo: the manager's share of a table snapshot, the snapshot of the whole table
// after every completed action, and stepping every history back or forth together.
//
// Every card, pile and layout keeps its own history; one table snapshot adds one step to the
// manager's history and to the history of every card and pile in one go. A card that joined
// the table later (a joker or wildcard bought during the game) has a shorter history whose
// last step is the manager's last step, so each history is stepped to the place that lines
// up with the manager's.
//
// [SECTION] Table snapshot
// [SECTION] Undo and redo

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Solitaire {

namespace {

// Steps `object`'s history to the step that lines up with the manager's cursor
// `managerCursor` in a history of `managerCount` steps; returns the change made. The histories
// of all objects end with the same table snapshot, so an object with fewer steps joined later.
int stepInLine(UndoObjekt& object, const int& managerCursor, const int& managerCount)
{
    const long long joinedAt = static_cast<long long>(managerCount) - object.getUndoStepCount();
    const long long wanted = static_cast<long long>(managerCursor) - joinedAt;
    const long long delta = wanted - object.getUndoPosition();
    return object.stepUndo(int(std::clamp<long long>(delta, INT_MIN, INT_MAX)));
}

bool listHas(const std::vector<Karte*>& list, const Karte* karte)
{
    return std::find(list.begin(), list.end(), karte) != list.end();
}

} // namespace

// [SECTION] Table snapshot

Kartenmanager::KartenmanagerUndoData::KartenmanagerUndoData(Kartenmanager* manager)
    : UndoData(manager)
    , playerPoints(manager->m_playerPoints)
    , extraCardsFound(manager->m_extraCardsFound)
    , kartenOnZiel(manager->m_kartenOnZiel)
    , kartenOnZiel2(manager->m_kartenOnZiel2)
    , kartenDone(manager->m_kartenDone)
    , karten(manager->m_karten)
    , anzahlKarten(manager->m_anzahlKarten)
    , wildcards(manager->m_wildcards)
    , jokers(manager->m_jokers)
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
    manager->m_anzahlKarten = anzahlKarten;
    manager->m_wildcards = wildcards;
    manager->m_jokers = jokers;
    // The manager holds one reference on every card of its list.
    for (Karte* karte : karten)
        karte->addRef();
    for (Karte* karte : manager->m_karten)
        karte->release();
    manager->m_karten = karten;
}

void Kartenmanager::saveUndoStep()
{
    refreshStates();
    update(0.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    checkSpecialStapel(true);
    UndoObjekt::saveUndoStep();
    appendUndoData(new KartenmanagerUndoData(this));
    for (Karte* karte : m_karten)
        karte->saveUndoStep();
    for (Kartenstapel* stapel : m_stapel)
        stapel->saveUndoStep();
}

// [SECTION] Undo and redo

int Kartenmanager::undo(const int& delta, const bool& free, const bool& charge)
{
    if (m_gameStatus != GAMESTATUS_OPEN)
        return 0;
    // Before the first snapshot there is nothing to step to.
    const int count = getUndoStepCount();
    if (count == 0)
        return 0;

    // The cost check: the steps the cursor would really move, times the (negative) penalty.
    const long long wanted = static_cast<long long>(m_undoPosition) + delta;
    const int target = int(std::clamp<long long>(wanted, 0, count - 1));
    const int steps = target - m_undoPosition;
    const float penalty = m_gameStyle ? m_gameStyle->undoPenalty : 0.0f;
    if (!free && float(steps) * penalty > getScore())
        return 0;

    // The cards on the table before the step stay alive until every pointer to one that the
    // step takes off the table is let go of.
    const std::vector<Karte*> before = m_karten;
    for (Karte* karte : before)
        karte->addRef();

    const int r = UndoObjekt::stepUndo(delta);
    const int cursor = m_undoPosition;
    int b = 0;
    for (Karte* karte : m_karten)
        b = std::max(b, std::abs(stepInLine(*karte, cursor, count)));
    for (Kartenstapel* stapel : m_stapel)
        b = std::max(b, std::abs(stepInLine(*stapel, cursor, count)));

    const Style* style = StyleManager::getInstance()->getStyle();
    const float arrangeSpeed = style ? style->anordnenSpeedUndo : 0.0f;
    for (Kartenstapel* stapel : m_stapel)
        stapel->arrange(arrangeSpeed);

    std::vector<Karte*> dropped;
    for (Karte* karte : before)
        if (!listHas(m_karten, karte))
            dropped.push_back(karte);
    forgetDroppedKarten(dropped);
    for (Karte* karte : before)
        karte->release();

    if (!free || charge) {
        StatistikManager::getInstance()->addUndos(b);
        if (r < 0 && m_gameStyle) {
            chargePoints(float(-r) * m_gameStyle->getUndoPenalty(true));
        }
    }

    afterMove(false);
    refreshStates();
    if (!free && m_gameStyle)
        m_gameStyle->endCombo();
    checkSpecialStapel(true);
    return r;
}

void Kartenmanager::forgetDroppedKarten(const std::vector<Karte*>& dropped)
{
    if (dropped.empty())
        return;
    const auto gone = [&](const Karte* karte) { return karte && listHas(dropped, karte); };
    const auto goneObjekt = [&](const KartenObjekt* objekt) {
        return objekt && std::any_of(dropped.begin(), dropped.end(),
                                     [&](const Karte* karte) { return static_cast<const KartenObjekt*>(karte) == objekt; });
    };

    bool heldGone = gone(m_heldKarte);
    for (const RunEntry& entry : m_heldRun)
        heldGone = heldGone || gone(entry.first);
    if (heldGone) {
        m_heldKarte = nullptr;
        m_heldRun.clear();
    }
    if (gone(m_karteUnderCursor))
        m_karteUnderCursor = nullptr;
    if (gone(m_hoveredKarte))
        m_hoveredKarte = nullptr;
    if (gone(m_lastPressedKarte))
        m_lastPressedKarte = nullptr;
    if (goneObjekt(m_tooltipObjekt))
        m_tooltipObjekt = nullptr;
    if (goneObjekt(m_dropHighlightObjekt))
        m_dropHighlightObjekt = nullptr;

    const auto candidateGone = [&](const MoveCandidate& candidate) {
        if (gone(candidate.karte) || gone(candidate.targetKarte))
            return true;
        return std::any_of(candidate.run.begin(), candidate.run.end(),
                           [&](const Karte::KarteDistance& entry) { return gone(entry.first); });
    };
    m_moveCandidates.erase(std::remove_if(m_moveCandidates.begin(), m_moveCandidates.end(), candidateGone),
                           m_moveCandidates.end());
}

} // namespace Solitaire

// Mouse input on the table: presses, double clicks, movements and releases turned into
// drags, drops, automatic moves and click actions, the bonus click modes and the tutorial's
// restriction of clicks to named cards and piles.
//
// A press picks the card or pile under the cursor (table view screen coordinates, converted
// through the table camera by the picking code). On a card it either makes an automatic move
// (a double click, or a single click on a "USE_SINGLE_DBL_CLICK" pile), runs the pile's
// face-down click action, or picks the card up with the cards on it. Moving the mouse drags
// the held run; the release hands it to the pile under it or sends it back.
//
// [SECTION] Helpers
// [SECTION] Press
// [SECTION] Double click, move, release
// [SECTION] Dragging
// [SECTION] Armed click modes
// [SECTION] Click modes
// [SECTION] Tutorial restriction and highlights

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/DealRandom.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/Logger.h"
#include "engine/devices/InputStates.h"
#include "platform/Clock.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Solitaire {

std::uint64_t lastInputTime = 0;

// [SECTION] Helpers

namespace {

// Two presses of one button closer than this (milliseconds) make a double click.
constexpr std::uint64_t DOUBLE_CLICK_MS = 20;
// A double-click event puts the button's mark this far ahead, so the press it wraps counts
// as the second click.
constexpr std::uint64_t DOUBLE_CLICK_AHEAD_MS = 1000;

float arrangeSpeed()
{
    Style* style = currentStyle();
    return style ? style->anordnenSpeed : 0.0f;
}

// A press at `now` after the button's last mark is a double click when it comes within the
// window, or when the mark lies ahead (a double-click event set it).
bool isDoubleClick(const std::uint64_t& now, const std::uint64_t& mark)
{
    return mark > now || now - mark < DOUBLE_CLICK_MS;
}

// Spawns the card set's drag effect ("MOVE_EMITTER") following the held card; null when the
// set or the template is missing.
SolPartikel* spawnDragEffect(Karte* karte)
{
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    if (!kartenset)
        return nullptr;
    return PartikelManager::getInstance()->spawnFollowing(kartenset->moveEmitter, karte);
}

// Whether the object's USERNAME is one of the names.
bool isListed(const std::vector<std::wstring>& names, const KartenObjekt* objekt)
{
    if (!objekt)
        return false;
    return std::find(names.begin(), names.end(), objekt->getUserName()) != names.end();
}

// A mouse movement as whole units for the MOUSE_KM statistic: the amount, truncated and held
// within the statistic's range (a movement that is no number counts nothing).
int movementUnits(const float& delta)
{
    const float amount = std::fabs(delta);
    if (!std::isfinite(amount))
        return amount > 0.0f ? INT_MAX : 0;
    if (amount >= float(INT_MAX))
        return INT_MAX;
    return int(amount);
}

} // namespace

// [SECTION] Press

void Kartenmanager::onMousePress(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton& button,
                                 const D3DXVECTOR2& cursor)
{
    flushPendingEvaluation(cursor);
    // A run still in the hand lost its release (the button came up where the table did not
    // hear it): it goes back to its pile before this press acts.
    if (m_heldKarte) {
        clearDropHighlights();
        endDrag(m_dragSourceStapel);
    }
    if (m_clickMode != CLICKMODE_NONE) {
        pressArmed(cursor);
        return;
    }

    const std::uint64_t now = Platform::tickCountMs();
    bool handled = true;
    if (m_gameStatus == GAMESTATUS_OPEN) {
        if (button == Lanthorn::MOUSE_RIGHT && m_useRightMouse)
            pressRight(now, cursor);
        else if (button == Lanthorn::MOUSE_LEFT)
            handled = pressLeft(now, cursor);
    }
    if (handled)
        lastInputTime = now;
}

void Kartenmanager::flushPendingEvaluation(const D3DXVECTOR2& cursor)
{
    if (!m_evaluationPending || !(m_evaluationCountdown > 0.0f))
        return;
    m_evaluationCountdown = -1.0f;
    update(0.0, 0.0, cursor);
}

void Kartenmanager::pressRight(const std::uint64_t& now, const D3DXVECTOR2& cursor)
{
    bool tried = false;
    bool moved = false;
    if (isDoubleClick(now, m_rightMark)) {
        tried = true;
        moved = autoMoveToZiel(nullptr);
    } else {
        Karte* karte = nullptr;
        Kartenstapel* stapel = nullptr;
        const int code = pickAt(PickArea(m_camera, cursor), karte, stapel, {});
        if (code == 2 || code == 3) {
            if (isSpecialKind(stapel->getStapelTyp())) {
                playGameSound(SOUND_ERROR_MOVE);
            } else {
                tried = true;
                moved = autoMoveToZiel(stapel);
            }
        }
    }
    if (moved) {
        playGameSound(SOUND_MOVE);
        clearDropHighlights();
    } else if (tried) {
        playGameSound(SOUND_ERROR_MOVE);
    }
    m_rightMark = now;
}

bool Kartenmanager::pressLeft(const std::uint64_t& now, const D3DXVECTOR2& cursor)
{
    Karte* karte = nullptr;
    Kartenstapel* stapel = nullptr;
    const int code = pickAt(PickArea(m_camera, cursor), karte, stapel, {});
    if (code == 1 || code == 3)
        return pressKarte(karte, stapel, now, cursor);
    if (code == 2) {
        if (!isStapelAllowed(stapel))
            return false;
        const bool handled = stapel->runClickOnLeer();
        if (handled) {
            refreshStates();
            saveUndoStep();
        }
        objektClicked.emit(*stapel, handled);
    }
    return true;
}

bool Kartenmanager::pressKarte(Karte* karte, Kartenstapel* stapel, const std::uint64_t& now,
                               const D3DXVECTOR2& cursor)
{
    if (!isKarteAllowed(karte))
        return false;
    const bool canTake = stapel && stapel->canPickUp(karte);
    std::vector<RunEntry> run;
    if (canTake)
        run = karte->getRun(false, 0, stapel->getMoveLimit());
    const bool single = stapel && stapel->getUseSingleDblClick();

    bool direct = false; // a single-click move was tried: never a drag
    bool moved = false;
    if (single && karte->isVisible()) {
        direct = true;
        moved = autoMoveOnClick(karte, stapel, run, true);
    } else if (karte == m_lastPressedKarte && isDoubleClick(now, m_leftMark)) {
        if (!single)
            StatistikManager::getInstance()->incDblClick();
        moved = autoMoveOnClick(karte, stapel, run, single);
    }
    m_leftMark = now;
    if (moved || direct)
        return true;

    StatistikManager::getInstance()->incClick();
    if (karte->isVisible() && (!stapel || !stapel->getClickOnVerdecktIgnoreVerdeckt())) {
        if (canTake) {
            startDrag(karte, stapel, run, cursor);
        } else {
            m_heldKarte = nullptr;
            m_dragSourceStapel = nullptr;
            m_heldRun.clear();
            clearDropHighlights();
        }
    } else if (stapel && stapel->runClickOnVerdeckt(karte)) {
        objektClicked.emit(*karte, true);
        objektClicked.emit(*stapel, true);
        refreshStates();
        saveUndoStep();
    }
    return true;
}

bool Kartenmanager::autoMoveOnClick(Karte* karte, Kartenstapel* stapel, const std::vector<RunEntry>& run,
                                    const bool& single)
{
    const bool moved = m_dblClickZielOnly ? tryAutoMove(karte, stapel, run, 0, true, true, true)
                                          : moveRunToAnyPile(karte, stapel, run, true);
    objektClicked.emit(*karte, moved);
    if (moved) {
        playGameSound(SOUND_MOVE);
        if (stapel != m_dragSourceStapel) {
            raiseAchivement(L"KARTEN_MOVED", 1.0f);
            StatistikManager::getInstance()->addMoved(int(run.size()));
            spawnFollowing(&Kartenset::movedEmitter, karte);
        }
        if (m_lastPressedKarte)
            m_lastPressedKarte->setHeldLevel(0, true);
        m_dragSourceStapel = nullptr;
        m_heldKarte = nullptr;
        clearDropHighlights();
        refreshStates();
        saveUndoStep();
        StatistikManager::getInstance()->incClick();
        return true;
    }

    karte->setSelectState(1, 1.0f);
    playGameSound(SOUND_ERROR_MOVE);
    if (!single) {
        StatistikManager::getInstance()->incFailDblClick();
        chargePoints(m_gameStyle ? m_gameStyle->getWrongDblPenalty() : 0.0f);
    }
    return false;
}

// [SECTION] Double click, move, release

void Kartenmanager::onMouseDoubleClick(Lanthorn::MouseState& mouse, const Lanthorn::LanthornMouseButton& button,
                                       const D3DXVECTOR2& cursor)
{
    flushPendingEvaluation(cursor);
    if (m_clickMode != CLICKMODE_NONE || m_gameStatus != GAMESTATUS_OPEN)
        return;
    std::uint64_t* mark = nullptr;
    if (button == Lanthorn::MOUSE_RIGHT && m_useRightMouse)
        mark = &m_rightMark;
    else if (button == Lanthorn::MOUSE_LEFT)
        mark = &m_leftMark;
    else
        return;

    // With the mark ahead the press below is a double click. A press that handles no card
    // leaves the mark there, so a press on the last pressed card within the next second still
    // counts as the second click of a double click.
    *mark = Platform::tickCountMs() + DOUBLE_CLICK_AHEAD_MS;
    onMousePress(mouse, button, cursor);
}

void Kartenmanager::onMouseMove(Lanthorn::MouseState& mouse, const Lanthorn::LanthornAchse& axis,
                                const D3DXVECTOR2& cursor)
{
    // What lies under the cursor is followed whatever the game's state: the game's screen
    // asks isCursorOnDynamicStapel before it scrolls at the window's edge.
    pickAt(PickArea(m_camera, cursor), m_karteUnderCursor, m_stapelUnderCursor, {});
    if (m_gameStatus != GAMESTATUS_OPEN)
        return;
    if (axis == Lanthorn::ACHSE_X)
        StatistikManager::getInstance()->addMouseKm(movementUnits(mouse.deltaX));
    else if (axis == Lanthorn::ACHSE_Y)
        StatistikManager::getInstance()->addMouseKm(movementUnits(mouse.deltaY));

    if (!m_heldKarte || !mouse.isButtonDown(Lanthorn::MOUSE_LEFT))
        return;
    // The held card keeps its offset from the cursor in screen units; a scroll of the camera
    // since the press is taken off, so the card stays under a still cursor.
    const D3DXVECTOR2 camera = m_camera ? m_camera->getPosition() : D3DXVECTOR2(0.0f, 0.0f);
    const D3DXVECTOR2 target = m_heldStartPosition + (cursor - m_pressCursor) - (camera - m_pressCameraPosition);
    Style* style = currentStyle();
    const float speed = style ? style->anordnenSpeedMove : 0.0f;
    m_heldKarte->moveTo(target, speed, 0.0f);
    m_heldKarte->dragRun(speed, m_heldRun);
}

void Kartenmanager::onMouseRelease(Lanthorn::MouseState&, const Lanthorn::LanthornMouseButton& button,
                                   const D3DXVECTOR2& cursor)
{
    if (m_clickMode != CLICKMODE_NONE || button != Lanthorn::MOUSE_LEFT || !m_heldKarte)
        return;
    Karte* found = nullptr;
    Kartenstapel* foundStapel = nullptr;
    const int code = pickForDrop(PickArea(m_camera, cursor), found, foundStapel, m_heldRun);
    Kartenstapel* source = m_dragSourceStapel;
    Kartenstapel* target = (code == 2 || code == 3) && m_gameStatus == GAMESTATUS_OPEN ? foundStapel : source;
    if (!target) {
        endDrag(nullptr);
        return;
    }
    // Only a card of the target pile is a place to drop onto.
    Karte* onto = found && found->getStapel() == target ? found : nullptr;

    clearDropHighlights();
    refreshStates();
    Kartenstapel* rearrange = source;
    if (isTargetAllowed(onto, target)) {
        // A run the pile takes but then finds no room for is back on its source: it counts
        // as refused.
        if (target->acceptsRun(m_heldRun, onto) && dropRun(source, target, m_heldRun, m_heldKarte, onto)) {
            rearrange = target;
        } else if (target != source) {
            m_heldKarte->setSelectState(1, 1.0f);
            playGameSound(SOUND_ERROR_MOVE);
            raiseAchivement(L"KARTEN_MOVE_ERROR", 1.0f);
        }
    }
    endDrag(rearrange);
    lastInputTime = Platform::tickCountMs();
}

// [SECTION] Dragging

void Kartenmanager::startDrag(Karte* karte, Kartenstapel* stapel, const std::vector<RunEntry>& run,
                              const D3DXVECTOR2& cursor)
{
    clearDropHighlights();
    karte->setSelectState(0, -10.0f);
    m_heldKarte = karte;
    m_lastPressedKarte = karte;
    m_dragSourceStapel = stapel;
    m_heldRun = run;
    karte->getPosition(m_heldStartPosition, true);
    m_pressCursor = cursor;
    m_pressCameraPosition = m_camera ? m_camera->getPosition() : D3DXVECTOR2(0.0f, 0.0f);

    releaseDragPartikel();
    if (SolPartikel* partikel = spawnDragEffect(karte)) {
        partikel->setFinishOverride(-1);
        partikel->addRef();
        m_dragPartikel = partikel;
    }
    for (const RunEntry& entry : run)
        entry.first->updateLinkOffsets();
    karte->setRunHeldLevel(1, run);
}

void Kartenmanager::endDrag(Kartenstapel* rearrange)
{
    if (rearrange)
        rearrange->arrange(arrangeSpeed());
    if (m_heldKarte)
        m_heldKarte->setHeldLevel(0, true);
    m_dragSourceStapel = nullptr;
    m_heldKarte = nullptr;
    releaseDragPartikel();
}

// [SECTION] Armed click modes

void Kartenmanager::pressArmed(const D3DXVECTOR2& cursor)
{
    Karte* karte = nullptr;
    Kartenstapel* stapel = nullptr;
    pickAt(PickArea(m_camera, cursor), karte, stapel, {});
    if (!isTargetAllowed(karte, stapel))
        return;
    if (m_clickMode == CLICKMODE_SHOW)
        showCoveredKarte(karte, stapel);
    else if (m_clickMode == CLICKMODE_REMOVE)
        removeToZielstapel(karte, stapel);
}

bool Kartenmanager::showCoveredKarte(Karte* karte, Kartenstapel* stapel)
{
    if (!stapel || stapel->getStapelTyp() != m_showStapelTyp || !karte || karte->isVisible())
        return false;
    Style* style = currentStyle();
    karte->setVisible(true, style ? style->makeVisibleSpeed : 0.0f, 0.0f);
    setClickMode(CLICKMODE_NONE);
    refreshStates();
    playGameSound(SOUND_BONI_MAKE_VISIBLE);
    saveUndoStep();
    clickModeUsed.emit(CLICKMODE_SHOW);
    return true;
}

bool Kartenmanager::removeToZielstapel(Karte* karte, Kartenstapel* stapel)
{
    Kartenstapel* ziel = findStapel(m_removeZielstapelName);
    if (!stapel || stapel->getStapelTyp() != m_removeQuellstapelTyp || !karte || !karte->isVisible() || !ziel)
        return false;
    // A full goal would leave the card on no pile: the mode stays armed instead.
    if (!ziel->isPairs() && !ziel->hasRoomFor(1))
        return false;

    karte->detachLinks(true, true, true);
    stapel->removeKarte(karte, true);
    stapel->arrange(arrangeSpeed());
    if (!ziel->addKarte(karte, nullptr, true, false)) {
        stapel->addKarte(karte, nullptr, true, true);
        stapel->arrange(arrangeSpeed());
        Lanthorn::logMessage(1, 100, L"Kartenmanager: pile \"" + ziel->getName() + L"\" took no card; it went back");
        return false;
    }
    ziel->arrange(arrangeSpeed());
    setClickMode(CLICKMODE_NONE);
    refreshStates();
    playGameSound(SOUND_BONI_REMOVE);
    saveUndoStep();
    clickModeUsed.emit(CLICKMODE_REMOVE);
    return true;
}

// [SECTION] Click modes

bool Kartenmanager::setClickMode(const ClickMode& mode)
{
    switch (mode) {
    case CLICKMODE_SHOW: {
        std::vector<Karte*> covered;
        for (Kartenstapel* stapel : getStapelByTyp(m_showStapelTyp)) {
            stapel->getKarten(covered, true, false);
            if (!covered.empty()) {
                m_clickMode = CLICKMODE_SHOW;
                return true;
            }
        }
        m_clickMode = CLICKMODE_NONE;
        return false;
    }
    case CLICKMODE_SHUFFLE:
        m_clickMode = CLICKMODE_NONE;
        return shuffleCoveredKarten();
    case CLICKMODE_UNDO:
        if (undo(-1, true, false) != 0)
            clickModeUsed.emit(CLICKMODE_UNDO);
        m_clickMode = CLICKMODE_NONE;
        return true;
    default:
        m_clickMode = mode;
        return true;
    }
}

bool Kartenmanager::shuffleCoveredKarten()
{
    Kartenstapel* stapel = findStapel(m_shuffleStapelName);
    if (!stapel)
        return true;

    std::vector<Karte*> all;
    std::vector<Karte*> free;
    std::vector<Karte*> covered;
    // The cards of the pile that something lies on, in pile order.
    auto collect = [&]() {
        stapel->getKarten(all, true, true);
        stapel->getFreeKarten(free);
        covered.clear();
        for (Karte* karte : all)
            if (std::find(free.begin(), free.end(), karte) == free.end())
                covered.push_back(karte);
    };
    collect();
    if (covered.empty())
        return false;

    Kartenstapel* wildcardStapel = getWildcardStapel();
    Kartenstapel* jokerStapel = getJokerStapel();
    const MoveCandidateWeights weights;
    std::vector<MoveCandidate> scratch;
    const size_t attempts = 2 * all.size();
    for (size_t attempt = 0; attempt < attempts; ++attempt) {
        collect();
        dealShuffle(covered);
        for (size_t i = 0; i < free.size() && i < covered.size(); ++i)
            tradePlaces(free[i], covered[i]);

        // The shuffle is kept once some other pile can move onto the pile or take from it.
        scratch.clear();
        bool playable = false;
        const std::vector<Kartenstapel*> only = {stapel};
        for (Kartenstapel* other : m_stapel) {
            if (other == stapel || other == wildcardStapel || other == jokerStapel)
                continue;
            if (other->collectMoveCandidates(only, scratch, weights) >= 3 ||
                stapel->collectMoveCandidates({other}, scratch, weights) >= 3) {
                playable = true;
                break;
            }
        }
        if (playable)
            break;
    }

    stapel->arrange(arrangeSpeed());
    refreshStates();
    saveUndoStep();
    spawnFollowing(&Kartenset::shuffleEmitter, stapel);
    playGameSound(SOUND_BONI_SHUFFLE);
    clickModeUsed.emit(CLICKMODE_SHUFFLE);
    return true;
}

// [SECTION] Tutorial restriction and highlights

bool Kartenmanager::isKarteAllowed(Karte* karte) const
{
    return m_allowedKartenUsernames.empty() || !karte || isListed(m_allowedKartenUsernames, karte);
}

bool Kartenmanager::isStapelAllowed(Kartenstapel* stapel) const
{
    return m_allowedStapelUsernames.empty() || !stapel || isListed(m_allowedStapelUsernames, stapel);
}

bool Kartenmanager::isTargetAllowed(Karte* karte, Kartenstapel* stapel) const
{
    if (m_allowedKartenUsernames.empty() && m_allowedStapelUsernames.empty())
        return true;
    return isListed(m_allowedKartenUsernames, karte) || isListed(m_allowedStapelUsernames, stapel);
}

void Kartenmanager::clearDropHighlights()
{
    if (m_dropHighlightObjekt)
        m_dropHighlightObjekt->setSelectState(0, -10.0f);
    if (m_dropHighlightStapel)
        m_dropHighlightStapel->setSelectState(0, -10.0f);
    m_dropHighlightObjekt = nullptr;
    m_dropHighlightStapel = nullptr;
}

} // namespace Solitaire

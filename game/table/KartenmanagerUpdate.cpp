// The table's per-frame clock: scheduled sounds, piles and cards, the score displays and the
// time charge, hover and drag feedback, the camera's scroll limits, the delayed evaluation
// after a move and the piles pinned to the screen.
//
// The game's table screen calls Kartenmanager::update once per frame; the table's own
// operations (refreshStates, afterMove, saveUndoStep, the mouse handlers) call it with both
// time steps 0 to bring the states up to date.
//
// [SECTION] Update
// [SECTION] Score and time
// [SECTION] Hover and drag feedback
// [SECTION] Camera limits and pinned piles
// [SECTION] Delayed evaluation

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/RectF.h"
#include "platform/Clock.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

namespace {

// The hover handling waits this long after the last press, release or hover examination.
constexpr std::uint64_t HOVER_INTERVAL_MS = 100;

// How fast the score displays follow the score: this share of the gap per second.
constexpr double DISPLAY_EASING_PER_SECOND = 5.0;

// The style's "ANORDNENSPEED" (0 without a style: the cards jump).
float anordnenSpeed()
{
    Style* style = StyleManager::getInstance()->getStyle();
    return style ? style->anordnenSpeed : 0.0f;
}

// The language text that ends the drag tooltip: accepted or refused, one card or several.
std::wstring dragVerdictText(const bool& accepted, const size_t& runLength)
{
    const wchar_t* key = nullptr;
    if (accepted)
        key = runLength > 1 ? L"WIRD_AKZEPTIERT_STAPEL" : L"WIRD_AKZEPTIERT_KARTE";
    else
        key = runLength > 1 ? L"WIRD_NICHTAKZEPTIERT_STAPEL" : L"WIRD_NICHTAKZEPTIERT_KARTE";
    return tooltipString(key);
}

// One displayed value a step closer to its value. A long frame reaches the value and never
// swings past it; a step too small to change the float lands on the value, so the display
// ends on the score itself, never a hair below it (6484.9995 would show as 6484 points).
void easeTowards(float& displayed, const float& value, const double& frameStep)
{
    const double share = std::min(1.0, frameStep * DISPLAY_EASING_PER_SECOND);
    if (!(share > 0.0))
        return;
    const float next = float(displayed + (double(value) - displayed) * share);
    displayed = next == displayed ? value : next;
}

} // namespace

// [SECTION] Update

void Kartenmanager::update(const double& gameStep, const double& frameStep, const D3DXVECTOR2& cursor)
{
    if (!m_camera)
        return;

    playScheduledSounds(frameStep);

    // By index: a slot run from an update may not change the lists, but must not crash if it does.
    const float dt = float(frameStep);
    for (size_t i = 0; i < m_stapel.size(); ++i)
        m_stapel[i]->update(dt);
    for (size_t i = 0; i < m_karten.size(); ++i)
        m_karten[i]->update(dt);

    easeDisplayedValues(frameStep);

    if (m_gameStatus == GAMESTATUS_OPEN) {
        chargeTime(gameStep);
        // The table's own zero-step updates pass no cursor: only a frame looks under it.
        const bool frame = gameStep != 0.0 || frameStep != 0.0;
        if (frame && Platform::tickCountMs() - lastInputTime > HOVER_INTERVAL_MS)
            handleHover(cursor);
    } else {
        clearTooltip();
    }

    if (m_cameraLimitsDirty)
        recomputeCameraLimits();

    runPendingEvaluation(gameStep);

    placeDynamicStapel();
}

void Kartenmanager::scheduleSound(const float& delay, const std::wstring& name)
{
    m_scheduledSounds.emplace_back(delay, name);
}

void Kartenmanager::playScheduledSounds(const double& frameStep)
{
    size_t i = 0;
    while (i < m_scheduledSounds.size()) {
        m_scheduledSounds[i].first = float(m_scheduledSounds[i].first - frameStep);
        if (!(m_scheduledSounds[i].first < 0.0f)) {
            ++i;
            continue;
        }
        // Removed before it plays, so a sound scheduled while it plays keeps its place.
        const std::wstring name = m_scheduledSounds[i].second;
        m_scheduledSounds.erase(m_scheduledSounds.begin() + std::ptrdiff_t(i));
        playSound(name);
    }
}

// [SECTION] Score and time

void Kartenmanager::easeDisplayedValues(const double& frameStep)
{
    easeTowards(m_displayedScorePlus, m_scorePlus, frameStep);
    easeTowards(m_displayedScoreMinus, m_scoreMinus, frameStep);
    easeTowards(m_displayedPlayerPoints, m_playerPoints, frameStep);
}

void Kartenmanager::chargeTime(const double& gameStep)
{
    if (!(gameStep > 0.0))
        return;
    const double perSecond = m_gameStyle ? m_gameStyle->scoreDownMultiplier : 0.0;
    const double charge = perSecond * gameStep;
    m_scoreMinus = float(m_scoreMinus - charge);
    const double points = m_playerPoints - charge;
    m_playerPoints = points > 0.0 ? float(points) : 0.0f;
    m_time = float(m_time + gameStep);
    StatistikManager::getInstance()->addTime(float(gameStep));
}

int Kartenmanager::getCardHighlight(Karte* karte) const
{
    int state = SELECT_MOVEABLE;
    for (const MoveCandidate& candidate : m_moveCandidates) {
        if (candidate.karte != karte)
            continue;
        state = std::max(state, int(SELECT_HASLEGALMOVE));
        if (candidate.direction > 0)
            state = std::max(state, int(SELECT_HASGOALMOVE));
    }
    return state;
}

// [SECTION] Hover and drag feedback

void Kartenmanager::handleHover(const D3DXVECTOR2& cursor)
{
    if (m_heldKarte)
        hoverDuringDrag(cursor);
    else
        hoverWithoutDrag(cursor);
    lastInputTime = Platform::tickCountMs();
}

void Kartenmanager::hoverWithoutDrag(const D3DXVECTOR2& cursor)
{
    clearDropHighlights();

    Karte* karte = nullptr;
    Kartenstapel* stapel = nullptr;
    pickForDrop(PickArea(m_camera, cursor), karte, stapel, std::vector<RunEntry>());

    setHoveredKarte(karte, stapel);

    KartenObjekt* objekt = karte ? static_cast<KartenObjekt*>(karte) : static_cast<KartenObjekt*>(stapel);
    if (objekt)
        announceTooltip(objekt, std::wstring());
    else
        clearTooltip();
}

void Kartenmanager::setHoveredKarte(Karte* karte, Kartenstapel* stapel)
{
    if (karte && karte->isVisible()) {
        if (karte == m_hoveredKarte)
            return;
        const int state = stapel && stapel->canPickUp(karte) ? getCardHighlight(karte) : int(SELECT_NO_MOTION);
        karte->setSelectState(state, SELECT_TIME_UNLIMITED);
        if (m_hoveredKarte) {
            m_hoveredKarte->setSelectState(SELECT_NONE, SELECT_TIME_UNLIMITED);
            m_hoveredKarte->rearrange(anordnenSpeed());
        }
        karte->rearrange(anordnenSpeed());
        m_hoveredKarte = karte;
        return;
    }
    // A face-down card or nothing under the cursor: no hover highlight.
    if (m_hoveredKarte) {
        m_hoveredKarte->setSelectState(SELECT_NONE, SELECT_TIME_UNLIMITED);
        m_hoveredKarte->rearrange(anordnenSpeed());
    }
    m_hoveredKarte = nullptr;
}

void Kartenmanager::hoverDuringDrag(const D3DXVECTOR2& cursor)
{
    const std::vector<RunEntry> run = heldRunEntries();
    Karte* karte = nullptr;
    Kartenstapel* stapel = nullptr;
    const int code = pickForDrop(PickArea(m_camera, cursor), karte, stapel, run);
    if (code == 0 || code == 1 || !stapel) {
        clearTooltip();
        clearDropHighlights();
        return;
    }

    // Tooltip: what lies under the cursor and whether it would take the run. The held cards'
    // own pile says nothing unless it may take its own cards.
    Kartenstapel* heldStapel = m_heldKarte->getStapel();
    const bool ownPile = stapel == heldStapel && !stapel->getCanEigeneKartenAufSichSelbstLegen();
    const bool accepted = stapel->acceptsRun(run, karte);
    if (ownPile) {
        clearTooltip();
    } else {
        KartenObjekt* objekt = karte ? static_cast<KartenObjekt*>(karte) : static_cast<KartenObjekt*>(stapel);
        announceTooltip(objekt, dragVerdictText(accepted, run.size()));
    }

    // Drop highlight: the card under the cursor, else the pile's first free card, else the pile.
    KartenObjekt* target = karte;
    if (!target) {
        std::vector<Karte*> free;
        stapel->getFreeKarten(free);
        if (!free.empty())
            target = free.front();
    }
    if (stapel == m_dropHighlightStapel && target == m_dropHighlightObjekt)
        return;
    clearDropHighlights();
    m_dropHighlightStapel = stapel;
    m_dropHighlightObjekt = target;
    const int state = stapel == m_dragSourceStapel || accepted ? SELECT_ACCEPT : SELECT_NACCEPT;
    if (m_dropHighlightObjekt)
        m_dropHighlightObjekt->setSelectState(state, SELECT_TIME_UNLIMITED);
    else
        m_dropHighlightStapel->setSelectState(state, SELECT_TIME_UNLIMITED);
}

void Kartenmanager::announceTooltip(KartenObjekt* objekt, const std::wstring& suffix)
{
    if (objekt == m_tooltipObjekt && !objekt->isTooltipOutdated())
        return;
    m_tooltipObjekt = objekt;
    bool acceptsMore = true;
    m_tooltipText = objekt->getTooltipText(true, true, acceptsMore) + suffix;
    tooltipTextChanged.emit(m_tooltipText, true);
}

void Kartenmanager::clearTooltip()
{
    if (!m_tooltipObjekt)
        return;
    m_tooltipObjekt = nullptr;
    m_tooltipText.clear();
    tooltipTextChanged.emit(m_tooltipText, false);
}

std::vector<Kartenmanager::RunEntry> Kartenmanager::heldRunEntries() const
{
    if (!m_heldRun.empty())
        return m_heldRun;
    std::vector<RunEntry> run;
    if (m_heldKarte)
        run.emplace_back(m_heldKarte, 0);
    return run;
}

// [SECTION] Camera limits and pinned piles

D3DXVECTOR4 Kartenmanager::widenedTableBounds()
{
    const Lanthorn::RectF bounds = getLayoutRoom();
    const float width = bounds.right - bounds.left;
    const float height = bounds.bottom - bounds.top;
    return D3DXVECTOR4(bounds.left - m_extraSpace.x * width, bounds.top - m_extraSpace.y * height,
                       bounds.right + m_extraSpace.z * width, bounds.bottom + m_extraSpace.w * height);
}

void Kartenmanager::recomputeCameraLimits()
{
    m_cameraLimits = widenedTableBounds();
    m_camera->setLimits(m_cameraLimits);
    growCameraLimits();
    m_cameraLimitsDirty = false;
}

void Kartenmanager::growCameraLimits()
{
    if (!m_camera || !m_updateCamRect)
        return;
    // The limits only grow: from the larger of the stored limits and the camera's present ones
    // (a card that went far out and came back leaves them wide until the next recomputation).
    const D3DXVECTOR4& current = m_camera->getLimits();
    D3DXVECTOR4 limits(std::min(m_cameraLimits.x, current.x), std::min(m_cameraLimits.y, current.y),
                       std::max(m_cameraLimits.z, current.z), std::max(m_cameraLimits.w, current.w));
    D3DXVECTOR4 table;
    if (m_newBorderCalc) {
        table = widenedTableBounds();
    } else {
        const Lanthorn::RectF bounds = getTableBounds();
        table = D3DXVECTOR4(bounds.left, bounds.top, bounds.right, bounds.bottom);
    }
    limits.x = std::min(limits.x, table.x);
    limits.y = std::min(limits.y, table.y);
    limits.z = std::max(limits.z, table.z);
    limits.w = std::max(limits.w, table.w);
    if (limits != current)
        m_camera->setLimits(limits);
}

void Kartenmanager::placeDynamicStapel()
{
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    for (const StapelPos& pos : m_dynamicStapelPoses) {
        Kartenstapel* stapel = findStapel(pos.name);
        if (!stapel)
            continue;

        if (!pos.isEndSize) {
            stapel->setScale(pos.scale);
        } else if (kartenset && kartenset->cardSize.x > 0.0f) {
            // SCALE is a share of the card set's size range, for the table's screen height.
            const float minWidth = kartenset->sizeMin.x;
            const float width = (kartenset->sizeMax.x - minWidth) * pos.scale + minWidth;
            stapel->setScale(width / kartenset->cardSize.x * tableHeightFactor);
        }

        if (m_camera) {
            Lanthorn::RectF rect;
            stapel->getTableRect(rect, m_camera);
            const float height = rect.bottom - rect.top;
            D3DXVECTOR2 place;
            m_camera->relativeToTable(place, pos.positionRel, false);
            stapel->setPosition(D3DXVECTOR2(place.x, place.y - height * 0.5f));
        }

        stapel->setRenderIndex(pos.renderIndex);
    }
}

// [SECTION] Delayed evaluation

void Kartenmanager::runPendingEvaluation(const double& gameStep)
{
    if (!m_evaluationPending)
        return;
    if (m_evaluationCountdown > 0.0f)
        m_evaluationCountdown = float(m_evaluationCountdown - gameStep);
    if (m_evaluationCountdown > 0.0f)
        return;
    m_evaluationCountdown = -1.0f;
    m_evaluationPending = false;
    growCameraLimits();
    afterMove(true);
    findMoveCandidates();
    checkWin();
    if (m_autoCheckEnd)
        checkGameEnd();
}

} // namespace Solitaire

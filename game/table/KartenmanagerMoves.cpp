// Carrying moves out and settling what they cause: the dropped run of a drag, the automatic
// moves of clicks and of the automatic finish, the scheduling of the evaluation after every
// change, the evaluation pass itself (star cards, keys, locks, wildcards and jokers, cards
// arriving on goal piles), points, and the player's wildcards and jokers with the special pile.
//
// A move either lands whole or not at all: the cards of a run leave their source only for as
// long as it takes to place them, and a run whose cards do not all find a place on the target
// goes back to its source exactly as it lay.
//
// [SECTION] Helpers
// [SECTION] Putting a run on a pile
// [SECTION] Automatic moves
// [SECTION] The dropped run
// [SECTION] Scheduling the evaluation
// [SECTION] The evaluation after a move
// [SECTION] Points
// [SECTION] Extra cards
// [SECTION] Wildcards, jokers and the special pile

#include "game/table/Kartenmanager.h"

#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/app/DisplayPositions.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"

#include "engine/core/Logger.h"

#include <algorithm>
#include <utility>

namespace Solitaire {

// [SECTION] Helpers

namespace {

bool isWildcardKind(const StapelTyp& typ)
{
    return typ == STAPELTYP_WILDCARD || typ == STAPELTYP_WILDCARD_JOKER;
}

bool hasNonZero(const D3DXVECTOR4& v)
{
    return v.x != 0.0f || v.y != 0.0f || v.z != 0.0f || v.w != 0.0f;
}

// Whether a card on `stapel` is a wildcard or joker the evaluation sends to its pile. A card
// already lying on a wildcard or joker pile stays there, so a card that carries both marks is
// never passed between the two piles.
bool waitsForSpecialStapel(Karte* karte, Kartenstapel* stapel)
{
    if (!karte->isWildcard() && !karte->isJoker())
        return false;
    if (isSpecialKind(stapel->getStapelTyp()) || !karte->getKartenAbove().empty())
        return false;
    return stapel->canPickUp(karte);
}

// Where the cards of a pile lay, layout by layout, so that a move that cannot be completed
// can put them back exactly.
struct StapelSnapshot {
    Kartenstapel* stapel = nullptr;
    std::vector<std::pair<Kartenstapel::Anordnung*, std::vector<Karte*>>> layouts;

    explicit StapelSnapshot(Kartenstapel* s)
        : stapel(s)
    {
        if (!stapel)
            return;
        for (Kartenstapel::Anordnung* anordnung : stapel->getAnordnungen())
            layouts.emplace_back(anordnung, anordnung->getKarten());
    }

    // Every layout gets its recorded card list back, and the links are rebuilt.
    void restore() const
    {
        if (!stapel)
            return;
        for (const auto& [anordnung, karten] : layouts) {
            const std::vector<Karte*> now = anordnung->getKarten();
            for (Karte* karte : now)
                anordnung->removeKarte(karte);
        }
        for (const auto& [anordnung, karten] : layouts)
            for (Karte* karte : karten)
                anordnung->addKarte(karte);
        stapel->relink();
    }
};

} // namespace

void Kartenmanager::spawnFollowing(const std::wstring Kartenset::*emitter, KartenObjekt* objekt)
{
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    if (!kartenset)
        return;
    PartikelManager::getInstance()->spawnFollowing(kartenset->*emitter, objekt);
}

// [SECTION] Putting a run on a pile

bool Kartenmanager::placeRun(Kartenstapel* source, Kartenstapel* target, const std::vector<RunEntry>& run, Karte* onto,
                             const bool& individually)
{
    const StapelSnapshot before(source);
    for (const RunEntry& entry : run) {
        Karte* card = entry.first;
        if (source)
            source->removeKarte(card, false);
        card->unlinkByRun(run, true);
    }
    if (source)
        source->relink();

    bool placed = true;
    if (individually)
        addRunIndividually(target, run);
    else
        placed = target->addRun(run, onto);
    // A card of a pair pile may have paired away to the pair's goal: it still lies on a pile.
    for (const RunEntry& entry : run)
        if (!entry.first->getStapel())
            placed = false;
    if (placed)
        return true;

    // Not every card found a place: the whole run goes back.
    for (const RunEntry& entry : run) {
        Karte* card = entry.first;
        if (Kartenstapel* now = card->getStapel(); now && now != source)
            now->removeKarte(card, true);
    }
    before.restore();
    if (source)
        for (const RunEntry& entry : run)
            entry.first->setScale(source->getScale(), 0.0f, 0.0f);
    Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 10,
                         L"Pile \"" + target->getName() + L"\" had no place for the run of \"" +
                             run.front().first->getName() + L"\"; the run stays where it was");
    return false;
}

void Kartenmanager::addRunIndividually(Kartenstapel* target, const std::vector<RunEntry>& run)
{
    for (const RunEntry& entry : run) {
        Karte* card = entry.first;
        const Kartenstapel::Run single = {RunEntry(card, 0)};
        std::vector<Karte*> free;
        target->getFreeKarten(free);
        bool placed = false;
        for (Karte* onto : free) {
            if (onto == card || !target->acceptsRun(single, onto))
                continue;
            placed = target->addRun(single, onto);
            break;
        }
        // No card of the pile takes it: an empty pile may still take it by its rules for an
        // empty pile. Otherwise the card lies on no pile, and the caller takes the run back.
        if (!placed && target->acceptsRun(single, nullptr))
            target->addRun(single, nullptr);
    }
}

// [SECTION] Automatic moves

bool Kartenmanager::tryAutoMove(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run,
                                const unsigned& index, const bool& goalOnly, bool delayed, bool arrange)
{
    return autoMoveRun(karte, source, run, index, goalOnly ? AutoTargets::GOAL_ONLY : AutoTargets::GOAL_AND_PAIR,
                       delayed, arrange);
}

bool Kartenmanager::moveRunToAnyPile(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run, bool arrange)
{
    return autoMoveRun(karte, source, run, 0, AutoTargets::ANY, false, arrange);
}

bool Kartenmanager::autoMoveRun(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run,
                                const unsigned& index, const AutoTargets& targets, bool delayed, bool arrange)
{
    if (!karte || run.empty())
        return false;
    if (source && !source->canPickUp(karte))
        return false;
    Style* style = currentStyle();
    const float autoSpeed = style ? style->anordnenSpeedAuto : 0.0f;

    // A copy: a pair may send cards to a pile that the list walk must not see change.
    const std::vector<Kartenstapel*> stapel = m_stapel;
    for (Kartenstapel* target : stapel) {
        if (target == source && !target->getCanEigeneKartenAufSichSelbstLegen())
            continue;
        const bool goal = target->getIsZielStapel() == 1;
        if (targets == AutoTargets::GOAL_ONLY && !goal)
            continue;
        if (targets == AutoTargets::GOAL_AND_PAIR && !goal && !target->isPairs())
            continue;
        if (!target->acceptsRun(run, nullptr))
            continue;
        // A pile that accepts the run but has no room for it would lose the cards.
        if (!target->isPairs() && !target->hasRoomFor(unsigned(run.size())))
            continue;
        if (!placeRun(source, target, run, nullptr, target->getAddCardsIndividually()))
            continue;

        const bool wildcard = isWildcardKind(target->getStapelTyp());
        for (const RunEntry& entry : run) {
            if (delayed && style)
                entry.first->setDelay(float(index) * style->aufdeckenWaitTimer, DELAY_ALL);
            entry.first->setWildcard(wildcard);
        }
        if (source && arrange)
            source->arrange(autoSpeed);
        if (arrange)
            target->arrange(autoSpeed);
        return true;
    }
    return false;
}

bool Kartenmanager::autoMoveToZiel(Kartenstapel* only)
{
    std::vector<Kartenstapel*> sources;
    if (only) {
        sources.push_back(only);
    } else {
        for (Kartenstapel* stapel : m_stapel)
            if (!isSpecialKind(stapel->getStapelTyp()))
                sources.push_back(stapel);
    }

    // One move per pass; the undo step after each move re-evaluates the table, and the next
    // pass starts again from the first source.
    const int maxPasses = 1000;
    unsigned moved = 0;
    for (int pass = 0; pass < maxPasses; ++pass) {
        bool movedInPass = false;
        for (Kartenstapel* source : sources) {
            if (source->getIsZielStapel() == 1)
                continue;
            std::vector<Karte*> karten;
            source->getKarten(karten, false, true);
            for (Karte* karte : karten) {
                if (!karte->isVisible() || karte->isLocked())
                    continue;
                const std::vector<RunEntry> run = karte->getRun(false, 0, source->getMoveLimit());
                if (!tryAutoMove(karte, source, run, moved, false, true, true))
                    continue;
                StatistikManager::getInstance()->addMoved(int(run.size()));
                ++moved;
                m_autoFinishCount = int(moved);
                saveUndoStep();
                movedInPass = true;
                break;
            }
            if (movedInPass)
                break;
        }
        if (!movedInPass)
            break;
    }
    m_autoFinishCount = -1;
    return moved != 0;
}

// [SECTION] The dropped run

bool Kartenmanager::dropRun(Kartenstapel* source, Kartenstapel* target, const std::vector<RunEntry>& run,
                            Karte* heldKarte, Karte* onto)
{
    if (!target || run.empty())
        return false;
    Style* style = currentStyle();
    const float speed = style ? style->anordnenSpeed : 0.0f;

    if (target->isAccordion()) {
        // An accordion pile pairs the card itself; a card that finds no partner stays put.
        const bool paired = target->addRun(run, onto);
        if (source) {
            source->relink();
            source->arrange(speed);
        }
        if (!paired)
            return false;
    } else {
        // The room is asked before any card leaves its source; a pair pile needs none.
        const bool roomKnownMissing =
            target != source && !target->isPairs() && !target->hasRoomFor(unsigned(run.size()));
        if (roomKnownMissing || !placeRun(source, target, run, onto, false)) {
            if (source)
                source->arrange(speed);
            return false;
        }
        const bool wildcard = isWildcardKind(target->getStapelTyp());
        for (const RunEntry& entry : run)
            entry.first->setWildcard(wildcard);
        if (source)
            source->arrange(speed);
    }

    if (target != source) {
        StatistikManager::getInstance()->addMoved(int(run.size()));
        spawnFollowing(&Kartenset::movedEmitter, heldKarte ? heldKarte : run.front().first);
    }
    target->arrange(speed);
    saveUndoStep();
    raiseAchivement(L"KARTEN_MOVED", 1.0f);
    playGameSound(SOUND_MOVE);
    return true;
}

// [SECTION] Scheduling the evaluation

void Kartenmanager::refreshStates()
{
    update(0.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));

    bool extraFound = false;
    for (Kartenstapel* stapel : m_stapel) {
        if (stapel->findExtraCards(false)) {
            extraFound = true;
            break;
        }
    }

    bool specialWaiting = false;
    for (Karte* karte : m_karten) {
        Kartenstapel* stapel = karte->getStapel();
        if (stapel && waitsForSpecialStapel(karte, stapel)) {
            specialWaiting = true;
            break;
        }
    }

    m_evaluationPending = true;
    if (specialWaiting) {
        // Time to see the wildcard or joker before it flies to its pile.
        if (m_evaluationCountdown < 1.0f)
            m_evaluationCountdown = 2.0f;
    } else if (!extraFound) {
        Style* style = currentStyle();
        if (style && style->useAutoCheckAutoFinish && m_autoFinishCount != -1)
            m_evaluationCountdown = float(unsigned(m_autoFinishCount)) * style->aufdeckenWaitTimer;
        else
            m_evaluationCountdown = -1.0f;
    } else if (m_evaluationCountdown < 0.5f) {
        // Time to see the exposed star card.
        m_evaluationCountdown = 1.0f;
    }
}

// [SECTION] The evaluation after a move

void Kartenmanager::afterMove(const bool& countGoal)
{
    if (m_inAfterMove)
        return;
    m_inAfterMove = true;
    // Each repetition that changes something collected a star card, unlocked a card or moved a
    // wildcard or joker, and none of these happens twice to one card: the bound is a guard
    // that a sound table never reaches.
    const size_t maxRepetitions = 3 * m_karten.size() + 2;
    for (size_t repetition = 0; repetition < maxRepetitions; ++repetition) {
        bool changed = collectExposedExtraCards();
        if (spendKeysAndLowerLocks())
            changed = true;
        if (sendWildcardsAndJokers())
            changed = true;
        if (!changed)
            break;
        update(0.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    }
    countGoalArrivals(countGoal);
    m_inAfterMove = false;
}

bool Kartenmanager::collectExposedExtraCards()
{
    bool collected = false;
    const std::vector<Kartenstapel*> stapel = m_stapel;
    for (Kartenstapel* pile : stapel)
        if (pile->findExtraCards(true))
            collected = true;
    return collected;
}

bool Kartenmanager::spendKeysAndLowerLocks()
{
    Style* style = currentStyle();
    const float fadeSpeed = style ? style->fadeoutSpeed : 0.0f;
    const D3DXVECTOR4 zero(0.0f, 0.0f, 0.0f, 0.0f);

    // Keys on goal piles are spent.
    for (Karte* karte : m_karten) {
        Kartenstapel* stapel = karte->getStapel();
        if (!stapel || stapel->getIsZielStapel() == 0)
            continue;
        const D3DXVECTOR4 key = karte->key.end;
        if (hasNonZero(key)) {
            playGameSound(SOUND_UNKEYED);
            const float parts[4] = {key.x, key.y, key.z, key.w};
            for (int c = 0; c < 4; ++c)
                if (parts[c] != 0.0f)
                    playGameSound(GameSound(SOUND_UNKEYED1 + c));
        }
        karte->setKey(zero, fadeSpeed, 0.0f);
    }
    // The keys still in play set the limits of the locks.
    D3DXVECTOR4 keyMax = zero;
    for (Karte* karte : m_karten) {
        const D3DXVECTOR4 key = karte->key.end;
        keyMax = D3DXVECTOR4(std::max(keyMax.x, key.x), std::max(keyMax.y, key.y), std::max(keyMax.z, key.z),
                             std::max(keyMax.w, key.w));
    }

    bool unlocked = false;
    float lowered[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const float limits[4] = {keyMax.x, keyMax.y, keyMax.z, keyMax.w};
    for (Karte* karte : m_karten) {
        if (!karte->isLocked())
            continue;
        const D3DXVECTOR4 lock = karte->lock.end;
        float parts[4] = {lock.x, lock.y, lock.z, lock.w};
        for (int c = 0; c < 4; ++c) {
            if (parts[c] > limits[c]) {
                parts[c] = limits[c];
                lowered[c] = 1.0f;
            }
        }
        karte->setLock(D3DXVECTOR4(parts[0], parts[1], parts[2], parts[3]), fadeSpeed, 0.0f);
        if (!karte->isLocked())
            unlocked = true;
    }
    if (unlocked) {
        playGameSound(SOUND_UNLOCKED);
        for (int c = 0; c < 4; ++c)
            if (lowered[c] != 0.0f)
                playGameSound(GameSound(SOUND_UNLOCKED1 + c));
        cardsUnlocked.emit(D3DXVECTOR4(lowered[0], lowered[1], lowered[2], lowered[3]));
    }
    return unlocked;
}

bool Kartenmanager::sendWildcardsAndJokers()
{
    bool changed = false;
    Kartenstapel* wildcardStapel = getWildcardStapel();
    Kartenstapel* jokerStapel = getJokerStapel();
    const std::vector<Karte*> karten = m_karten;
    for (Karte* karte : karten) {
        Kartenstapel* stapel = karte->getStapel();
        if (!stapel)
            continue;
        const bool canPickUp = stapel->canPickUp(karte);
        if (waitsForSpecialStapel(karte, stapel)) {
            if (karte->isWildcard() && wildcardStapel && sendToSpecialStapel(karte, stapel, wildcardStapel)) {
                changed = true;
                playGameSound(SOUND_WILDCARD_FOUND);
                wildcardFound.emit(*karte);
            } else if (karte->isJoker() && jokerStapel && sendToSpecialStapel(karte, stapel, jokerStapel)) {
                changed = true;
                playGameSound(SOUND_JOKER_FOUND);
                jokerFound.emit(*karte);
            }
        }
        karte->setMovable(canPickUp);
    }
    return changed;
}

bool Kartenmanager::sendToSpecialStapel(Karte* karte, Kartenstapel* from, Kartenstapel* to)
{
    // A full pile leaves the card where it is.
    if (!to->hasRoomFor(1))
        return false;
    if (!from->removeKarte(karte, true))
        return false;
    if (!to->addKarte(karte, nullptr, true, true)) {
        from->addKarte(karte, nullptr, true, true);
        return false;
    }
    karte->updateLinkOffsets();
    Style* style = currentStyle();
    to->arrange(style ? style->anordnenSpeedAufdecken : 0.0f);
    return true;
}

void Kartenmanager::countGoalArrivals(const bool& countGoal)
{
    unsigned c1 = 0;
    unsigned c2 = 0;
    for (Karte* karte : m_karten) {
        Kartenstapel* stapel = karte->getStapel();
        if (!stapel)
            continue;
        const unsigned old = karte->getLastGoalKind();
        const unsigned kind = stapel->getIsZielStapel();
        karte->setLastGoalKind(kind);
        if (old != 1 && kind == 1 && countGoal && !isSpecialKind(stapel->getStapelTyp())) {
            spawnFollowing(&Kartenset::toZielEmitter, karte);
            D3DXVECTOR2 tablePos(0.0f, 0.0f);
            karte->getPosition(tablePos, true);
            D3DXVECTOR2 screenPos = tablePos;
            if (m_camera)
                m_camera->tableToScreen(screenPos, tablePos, false);
            if (Kartenset* kartenset = StyleManager::getInstance()->getKartenset())
                PartikelManager::getInstance()->spawnFromTo(kartenset->addPointsEmitter, screenPos, pointsDisplayPos,
                                                            0.25f, 2);
            karteArrivedOnZiel.emit(*karte);
        }
        if (kind == 1)
            ++c1;
        else if (kind == 2)
            ++c2;
    }

    const unsigned prev = m_kartenOnZiel;
    if (countGoal && c1 != prev && !m_endAnnounced && m_gameStyle) {
        if (c1 > prev) {
            const unsigned arrived = c1 - prev;
            playGameSound(SOUND_TO_ZIEL);
            // Each card scores with the multiplier reached before its own combo step.
            for (unsigned i = 0; i < arrived; ++i) {
                const float points = m_gameStyle->moveOnZiel * m_gameStyle->getMultiplier();
                if (m_gameStyle->autoMultiplier)
                    m_gameStyle->addCombo();
                addPoints(points);
            }
            cardsMovedToZiel.emit(arrived);
            raiseAchivement(L"KARTEN_MOVE_TO_ZIEL", float(arrived));
        } else {
            if (m_gameStyle->autoMultiplier)
                m_gameStyle->endCombo();
            chargePoints(float(prev - c1) * m_gameStyle->moveFromZielPenalty);
        }
    }
    m_kartenOnZiel = c1;
    m_kartenOnZiel2 = c2;
    m_kartenDone = c1 + c2;
}

// [SECTION] Points

void Kartenmanager::addPoints(const float& points)
{
    m_scorePlus = std::max(0.0f, m_scorePlus + points);
    m_playerPoints = std::max(0.0f, m_playerPoints + points);
    raiseAchivement(L"SCORE_CHANGED", points);
}

void Kartenmanager::chargePoints(const float& cost)
{
    if (cost == 0.0f)
        return;
    addPoints(cost);
    spawnAtDisplay(&Kartenset::removePointsEmitter, pointsDisplayPos);
}

// [SECTION] Extra cards

bool Kartenstapel::findExtraCards(bool collect)
{
    std::vector<Karte*> free;
    getFreeKarten(free);
    bool found = false;
    for (Karte* karte : free) {
        if (karte->getFarbe() != FARBE_EXTRA)
            continue;
        found = true;
        if (!collect)
            break;
        Kartenmanager::getInstance()->collectExtraCard(this, karte);
    }
    return found;
}

void Kartenmanager::collectExtraCard(Kartenstapel* stapel, Karte* karte)
{
    if (!karte || karte->getFarbe() != FARBE_EXTRA)
        return;
    if (stapel && !stapel->removeKarte(karte, true))
        return;
    karte->setTooltipOutdated();
    karte->setDelay(1.0f, DELAY_ALL);
    spawnFollowing(&Kartenset::extraCardExposedEmitter, karte);
    if (Style* style = currentStyle()) {
        karte->moveTo(extraCardTargetPos, style->fadeoutSpeed, 0.0f);
        karte->setAlpha(0.0f, style->makeAlpha0Speed, 0.0f);
        karte->rotateTo(style->fadeoutRotation, style->fadeoutSpeed, 0.0f, false);
        karte->setScale(style->fadeoutScale, style->fadeoutSpeed, 0.0f);
    }
    // It draws above the table's cards while it flies.
    karte->setSlotNumber(100000);
    ++m_extraCardsFound;
    extraCardFound.emit(*karte, m_extraCardsFound, m_anzahlSterne);
    playGameSound(SOUND_EXTRACARD);
}

// [SECTION] Wildcards, jokers and the special pile

Karte* Kartenmanager::addWildcard(const Farbe& farbe, const Wert& wert)
{
    return addOwnedKarte(getWildcardStapel(), farbe, wert, false);
}

Karte* Kartenmanager::addJoker(const Farbe& farbe, const Wert& wert)
{
    return addOwnedKarte(getJokerStapel(), farbe, wert, true);
}

Karte* Kartenmanager::addOwnedKarte(Kartenstapel* stapel, const Farbe& farbe, const Wert& wert, const bool& joker)
{
    const std::wstring kind = joker ? L"joker" : L"wildcard";
    // A pair outside the four suits and thirteen values names no card face: it is kept as
    // owned (so it goes back to the player) but no card is made of it.
    const bool validFace = int(farbe) >= 0 && int(farbe) <= 3 && int(wert) >= 0 && int(wert) <= 12;
    if (!validFace)
        Lanthorn::logMessage(1, 100, L"Kartenmanager: owned " + kind + L" (" + std::to_wstring(int(farbe)) + L", " +
                                         std::to_wstring(int(wert)) + L") is no card; it is kept but not dealt");
    Karte* karte = nullptr;
    if (stapel && validFace) {
        karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        if (stapel->addKarte(karte, nullptr, true, false)) {
            m_karten.push_back(karte);
            Style* style = currentStyle();
            stapel->arrange(style ? style->anordnenSpeed : 0.0f);
            stapel->relink();
            karte->setVisible(true, 0.0f, 0.0f);
            if (joker)
                karte->setJoker(true);
            else
                karte->setWildcard(true);
        } else {
            // The pile is full: the card is not made, the pair stays owned.
            Lanthorn::logMessage(1, 100, L"Kartenmanager: pile \"" + stapel->getName() + L"\" has no room for an owned " +
                                             kind + L"; it is kept but not dealt");
            karte->release();
            karte = nullptr;
        }
    }
    (joker ? m_jokers : m_wildcards).emplace_back(farbe, wert);
    ++m_anzahlKarten;
    return karte;
}

void Kartenmanager::checkSpecialStapel(const bool& notify)
{
    Kartenstapel* stapel = findStapel(m_specialStapel);
    if (!stapel) {
        specialStapelMissing.emit();
        return;
    }
    const bool empty = stapel->isEmpty();
    if (notify && empty != m_specialStapelEmpty) {
        if (empty)
            specialStapelEmptied.emit(*stapel);
        else
            specialStapelFilled.emit(*stapel);
    }
    m_specialStapelEmpty = empty;
}

} // namespace Solitaire

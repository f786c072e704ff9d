// What the start of a game needs of the card manager's moves, evaluation, special cards and
// undo: automatic moves of dealt cards to goal piles, the evaluation pass after a move (star
// cards, keys, locks, wildcards and jokers, cards arriving on goal piles), points, the
// player's wildcards and jokers, the special pile and the table snapshot. The mouse, the
// automatic finish and the undo step itself build on these.
//
// [SECTION] Automatic moves
// [SECTION] The evaluation after a move
// [SECTION] Points
// [SECTION] Wildcards, jokers and the special pile
// [SECTION] Moves of the player and the automatic finish

#include "game/table/Kartenmanager.h"

#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/app/DisplayPositions.h"
#include "game/progress/AchivementManager.h"

#include "engine/core/Logger.h"

#include <algorithm>

namespace Solitaire {

namespace {

Style* currentStyle()
{
    return StyleManager::getInstance()->getStyle();
}

bool isWildcardKind(const StapelTyp& typ)
{
    return typ == STAPELTYP_WILDCARD || typ == STAPELTYP_WILDCARD_JOKER;
}

bool isSpecialKind(const StapelTyp& typ)
{
    return typ == STAPELTYP_WILDCARD || typ == STAPELTYP_JOKER || typ == STAPELTYP_WILDCARD_JOKER;
}

// Raises the achievement of that name (or alias) by `amount`; a name no achievement carries
// is skipped.
void raiseAchivement(const std::wstring& name, const float& amount)
{
    if (Achivement* achivement = AchivementManager::getInstance()->findAchivement(name))
        achivement->setValue(achivement->value + amount);
}

} // namespace

// [SECTION] Automatic moves

bool Kartenmanager::tryAutoMove(Karte* karte, Kartenstapel* source, const std::vector<RunEntry>& run,
                                const unsigned& index, const bool& goalOnly, bool delayed, bool arrange)
{
    if (!karte || run.empty())
        return false;
    if (source && !source->canPickUp(karte))
        return false;
    Style* style = currentStyle();
    const float autoSpeed = style ? style->anordnenSpeedAuto : 0.0f;

    for (Kartenstapel* target : m_stapel) {
        if (target == source && !target->getCanEigeneKartenAufSichSelbstLegen())
            continue;
        if (target->getIsZielStapel() != 1 && (goalOnly || !target->isPairs()))
            continue;
        if (!target->acceptsRun(run, nullptr))
            continue;
        // A pile that accepts the run but has no room for it would lose the cards.
        if (!target->hasRoomFor(unsigned(run.size())))
            continue;

        for (const RunEntry& entry : run) {
            Karte* card = entry.first;
            if (source) {
                source->removeKarte(card, false);
                card->setTooltipOutdated();
            }
            card->unlinkByRun(run, true);
            if (delayed && style)
                card->setDelay(float(index) * style->aufdeckenWaitTimer, DELAY_ALL);
            card->setWildcard(isWildcardKind(target->getStapelTyp()));
        }
        if (source) {
            source->relink();
            if (arrange)
                source->arrange(autoSpeed);
        }
        if (target->getAddCardsIndividually())
            addRunIndividually(target, run);
        else if (!target->addRun(run, nullptr) && source)
            source->addRun(run, nullptr); // the cards go back rather than nowhere
        if (arrange)
            target->arrange(autoSpeed);
        return true;
    }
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
        // No free card takes it on its own: it joins the pile anywhere rather than nowhere.
        if (!placed)
            target->addRun(single, nullptr);
    }
}

// [SECTION] The evaluation after a move

void Kartenmanager::afterMove(const bool& countGoal)
{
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
    }
    countGoalArrivals(countGoal);
}

bool Kartenmanager::collectExposedExtraCards()
{
    bool collected = false;
    std::vector<Karte*> free;
    for (Kartenstapel* stapel : m_stapel) {
        stapel->getFreeKarten(free);
        for (Karte* karte : free) {
            if (karte->getFarbe() != FARBE_EXTRA)
                continue;
            collectExtraCard(stapel, karte);
            collected = true;
        }
    }
    return collected;
}

void Kartenmanager::collectExtraCard(Kartenstapel* stapel, Karte* karte)
{
    if (!karte || karte->getFarbe() != FARBE_EXTRA)
        return;
    if (stapel && !stapel->removeKarte(karte, true))
        return;
    karte->setTooltipOutdated();
    karte->setDelay(1.0f, DELAY_ALL);
    if (Style* style = currentStyle()) {
        karte->moveTo(extraCardTargetPos, style->fadeoutSpeed, 0.0f);
        karte->setAlpha(0.0f, style->makeAlpha0Speed, 0.0f);
        karte->rotateTo(style->fadeoutRotation, style->fadeoutSpeed, 0.0f, false);
        karte->setScale(style->fadeoutScale, style->fadeoutSpeed, 0.0f);
    }
    karte->setSlotNumber(100000);
    ++m_extraCardsFound;
    extraCardFound.emit(*karte, m_extraCardsFound, m_anzahlSterne);
    if (m_gameStyle)
        playSound(m_gameStyle->getSound(SOUND_EXTRACARD));
}

bool Kartenmanager::spendKeysAndLowerLocks()
{
    Style* style = currentStyle();
    const float fadeSpeed = style ? style->fadeoutSpeed : 0.0f;
    const D3DXVECTOR4 zero(0.0f, 0.0f, 0.0f, 0.0f);

    for (Karte* karte : m_karten) {
        Kartenstapel* stapel = karte->getStapel();
        if (!stapel || stapel->getIsZielStapel() == 0)
            continue;
        const D3DXVECTOR4 key = karte->key.end;
        if (key.x != 0.0f || key.y != 0.0f || key.z != 0.0f || key.w != 0.0f) {
            if (m_gameStyle) {
                playSound(m_gameStyle->getSound(SOUND_UNKEYED));
                const float parts[4] = {key.x, key.y, key.z, key.w};
                for (int c = 0; c < 4; ++c)
                    if (parts[c] != 0.0f)
                        playSound(m_gameStyle->getSound(GameSound(SOUND_UNKEYED1 + c)));
            }
        }
        karte->setKey(zero, fadeSpeed, 0.0f);
    }
    D3DXVECTOR4 keyMax = zero;
    for (Karte* karte : m_karten) {
        const D3DXVECTOR4 key = karte->key.end;
        keyMax = D3DXVECTOR4(std::max(keyMax.x, key.x), std::max(keyMax.y, key.y), std::max(keyMax.z, key.z),
                             std::max(keyMax.w, key.w));
    }

    bool unlocked = false;
    float lowered[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (Karte* karte : m_karten) {
        if (!karte->isLocked())
            continue;
        const D3DXVECTOR4 lock = karte->lock.end;
        float parts[4] = {lock.x, lock.y, lock.z, lock.w};
        const float limits[4] = {keyMax.x, keyMax.y, keyMax.z, keyMax.w};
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
        if (m_gameStyle) {
            playSound(m_gameStyle->getSound(SOUND_UNLOCKED));
            for (int c = 0; c < 4; ++c)
                if (lowered[c] != 0.0f)
                    playSound(m_gameStyle->getSound(GameSound(SOUND_UNLOCKED1 + c)));
        }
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
        const StapelTyp typ = stapel->getStapelTyp();
        const bool free = karte->getKartenAbove().empty();
        const bool canPickUp = stapel->canPickUp(karte);
        // A card already on a wildcard or joker pile stays there, so a card with both marks
        // is not passed between the two piles for ever.
        if (!isSpecialKind(typ) && free && canPickUp) {
            if (karte->isWildcard() && wildcardStapel && sendToSpecialStapel(karte, stapel, wildcardStapel)) {
                changed = true;
                if (m_gameStyle)
                    playSound(m_gameStyle->getSound(SOUND_WILDCARD_FOUND));
                wildcardFound.emit(*karte);
            } else if (karte->isJoker() && jokerStapel && sendToSpecialStapel(karte, stapel, jokerStapel)) {
                changed = true;
                if (m_gameStyle)
                    playSound(m_gameStyle->getSound(SOUND_JOKER_FOUND));
                jokerFound.emit(*karte);
            }
        }
        karte->setMovable(canPickUp);
    }
    return changed;
}

bool Kartenmanager::sendToSpecialStapel(Karte* karte, Kartenstapel* from, Kartenstapel* to)
{
    if (!to->hasRoomFor(1))
        return false;
    if (!from->removeKarte(karte, true))
        return false;
    karte->setTooltipOutdated();
    if (!to->addKarte(karte, nullptr, true, true)) {
        from->addKarte(karte, nullptr, true, true); // no room after all: back where it was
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
        if (old != 1 && kind == 1 && countGoal && !isSpecialKind(stapel->getStapelTyp()))
            karteArrivedOnZiel.emit(*karte);
        if (kind == 1)
            ++c1;
        else if (kind == 2)
            ++c2;
    }

    const unsigned prev = m_kartenOnZiel;
    if (countGoal && c1 != prev && !m_endAnnounced && m_gameStyle) {
        if (c1 > prev) {
            const unsigned arrived = c1 - prev;
            playSound(m_gameStyle->getSound(SOUND_TO_ZIEL));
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
            const float points = float(prev - c1) * m_gameStyle->moveFromZielPenalty;
            if (points != 0.0f)
                addPoints(points);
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
    // A pair outside the four suits and thirteen values names no card face: it is kept as
    // owned (so it goes back to the player) but no card is made of it.
    const bool validFace = int(farbe) >= 0 && int(farbe) <= 3 && int(wert) >= 0 && int(wert) <= 12;
    if (!validFace)
        Lanthorn::logMessage(1, 100, L"Kartenmanager: owned " + std::wstring(joker ? L"joker" : L"wildcard") + L" (" +
                             std::to_wstring(int(farbe)) + L", " + std::to_wstring(int(wert)) +
                             L") is no card; it is kept but not dealt");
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

// [SECTION] Moves of the player and the automatic finish

bool Kartenmanager::moveRunToAnyPile(Karte*, Kartenstapel*, const std::vector<RunEntry>&, bool)
{
    return false;
}

bool Kartenmanager::autoMoveToZiel(Kartenstapel*)
{
    return false;
}

void Kartenmanager::refreshStates() {}

bool Kartenmanager::dropRun(Kartenstapel*, Kartenstapel*, const std::vector<RunEntry>&, Karte*, Karte*)
{
    return false;
}

bool Kartenstapel::findExtraCards(bool)
{
    return false;
}

} // namespace Solitaire

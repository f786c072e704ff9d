// The end of a game: wins and losses decided and announced once, the end on the player's
// request, the jokers and wildcards handed back to the player, and the locks of a new table
// announced.
//
// [SECTION] Win and loss
// [SECTION] Jokers, wildcards and locks

#include "game/table/Kartenmanager.h"

#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"

#include <algorithm>

namespace Solitaire {

namespace {

// Whether the pair names one of the 52 card faces; the only pairs a card can be made of.
bool isCardFace(const FarbeWert& pair)
{
    return int(pair.first) >= 0 && int(pair.first) <= 3 && int(pair.second) >= 0 && int(pair.second) <= 12;
}

// Appends the owned pairs still left: those of the flagged cards on `stapel`, plus the
// recorded pairs that never became a card. Without the pile every recorded pair is left.
void appendLeftOver(Kartenstapel* stapel, const std::vector<FarbeWert>& recorded, bool (Karte::*flag)() const,
                    std::vector<FarbeWert>& out)
{
    if (!stapel) {
        out.insert(out.end(), recorded.begin(), recorded.end());
        return;
    }
    std::vector<Karte*> karten;
    stapel->getKarten(karten, true, true);
    for (Karte* karte : karten)
        if ((karte->*flag)())
            out.emplace_back(karte->getFarbe(), karte->getWert());
    for (const FarbeWert& pair : recorded)
        if (!isCardFace(pair))
            out.push_back(pair);
}

} // namespace

// [SECTION] Win and loss

bool Kartenmanager::checkWin()
{
    if (m_gameStatus != GAMESTATUS_OPEN)
        return true;

    unsigned offGoal = 0;
    unsigned onZiel2 = 0;
    bool countWin = false;
    for (Kartenstapel* stapel : m_stapel) {
        const unsigned count = stapel->getKartenCount();
        if (stapel->getIsZielStapel() == 0)
            offGoal += count;
        else if (stapel->getIsZielStapel() == 2)
            onZiel2 += count;
        if (stapel->getWinOnCardCount() < 0)
            continue;
        // The fold follows pile order: a pile without EXCL can only confirm an earlier match.
        const bool match = count == unsigned(stapel->getWinOnCardCount());
        if (stapel->getWinOnCardCountExcl())
            countWin = countWin || match;
        else
            countWin = countWin && match;
    }
    const bool offGoalWins = m_anzNotInGoal >= 0 && offGoal == unsigned(m_anzNotInGoal);
    if (!countWin && !offGoalWins)
        return false;

    playGameSound(SOUND_WIN);
    if (m_gameStyle) {
        // Cards on second goal piles score now, all with one multiplier.
        float points = m_gameStyle->moveOnZiel * m_gameStyle->getMultiplier();
        if (m_gameStyle->autoMultiplier)
            m_gameStyle->addCombo();
        addPoints(points * float(onZiel2));
        points = m_gameStyle->win * m_gameStyle->getMultiplier();
        if (m_gameStyle->autoMultiplier)
            m_gameStyle->addCombo();
        addPoints(points);
    }
    m_gameStatus = GAMESTATUS_WON;
    if (!m_endAnnounced)
        gameEnded.emit(true, m_scorePlus + m_scoreMinus, m_time, m_extraCardsFound, 0ul, 1.0f);
    m_endAnnounced = true;
    return true;
}

bool Kartenmanager::checkGameEnd()
{
    if (m_gameStatus == GAMESTATUS_OPEN) {
        checkWin();
        if (m_gameStatus == GAMESTATUS_OPEN && m_moveCandidates.empty()) {
            playGameSound(SOUND_END);
            m_gameStatus = GAMESTATUS_LOST;
            if (!m_endAnnounced)
                gameEnded.emit(false, m_scorePlus + m_scoreMinus, m_time, m_extraCardsFound,
                               getRemainingKartenCount(), getProgress());
            m_endAnnounced = true;
        }
    }
    return m_gameStatus != GAMESTATUS_OPEN;
}

void Kartenmanager::endGame()
{
    if (m_gameStatus != GAMESTATUS_OPEN) {
        if (!m_endAnnounced)
            gameEnded.emit(m_gameStatus == GAMESTATUS_WON, m_scorePlus + m_scoreMinus, m_time, m_extraCardsFound,
                           getRemainingKartenCount(), getProgress());
    } else {
        const bool decided = checkGameEnd();
        if (!decided && !m_endAnnounced)
            gameEnded.emit(false, m_scorePlus + m_scoreMinus, m_time, m_extraCardsFound, getRemainingKartenCount(),
                           getProgress());
    }
    m_endAnnounced = true;
}

// [SECTION] Jokers, wildcards and locks

void Kartenmanager::getJokers(std::vector<FarbeWert>& out) const
{
    appendLeftOver(getJokerStapel(), m_jokers, &Karte::isJoker, out);
}

void Kartenmanager::getWildcards(std::vector<FarbeWert>& out) const
{
    appendLeftOver(getWildcardStapel(), m_wildcards, &Karte::isWildcard, out);
}

void Kartenmanager::announceLocks()
{
    D3DXVECTOR4 highest(0.0f, 0.0f, 0.0f, 0.0f);
    bool found = false;
    for (Karte* karte : m_karten) {
        if (!karte->isLocked())
            continue;
        found = true;
        const D3DXVECTOR4& lock = karte->lock.end;
        highest = D3DXVECTOR4(std::max(highest.x, lock.x), std::max(highest.y, lock.y), std::max(highest.z, lock.z),
                              std::max(highest.w, lock.w));
    }
    if (found)
        locksFound.emit(highest);
}

} // namespace Solitaire

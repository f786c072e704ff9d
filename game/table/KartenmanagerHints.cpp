// Move candidates and hints: the list of every action the player could take now, rebuilt by
// the evaluation after a change, and the hint command that shows its entries.
//
// The per-frame update rebuilds the list after every change of the table; the end check
// declares the game lost when it is empty, the hover highlight marks the cards it names, and
// the game screen's hint buttons call showTipp. Each pile contributes its own share
// (KartenstapelCandidates.cpp).
//
// [SECTION] Move candidates
// [SECTION] Showing a candidate
// [SECTION] Hints

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/MoveCandidate.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include <algorithm>
#include <cmath>

namespace Solitaire {

// [SECTION] Move candidates

void Kartenmanager::findMoveCandidates()
{
    m_moveCandidates.clear();
    m_hintIndex = 0;
    const MoveCandidateWeights weights;
    for (Kartenstapel* stapel : m_stapel) {
        const StapelTyp typ = stapel->getStapelTyp();
        if (typ == STAPELTYP_WILDCARD || typ == STAPELTYP_JOKER || typ == STAPELTYP_WILDCARD_JOKER)
            continue;
        stapel->collectMoveCandidates(m_stapel, m_moveCandidates, weights);
    }
    // Stable, so that candidates of equal weight keep pile order and hints repeat game by game.
    std::stable_sort(m_moveCandidates.begin(), m_moveCandidates.end(),
                     [](const MoveCandidate& a, const MoveCandidate& b) { return a.weight > b.weight; });
}

// [SECTION] Showing a candidate

void MoveCandidate::show() const
{
    StyleManager* styles = StyleManager::getInstance();
    const Style* style = styles->getStyle();
    // Without a style the hint lasts as long as a new style's "TIP_DAUER".
    const float time = style ? style->tipDauer : 1.25f;
    const Kartenset* kartenset = styles->getKartenset();
    auto spawn = [kartenset](RenderObjekt* follow) {
        if (kartenset && follow)
            PartikelManager::getInstance()->spawnFollowing(kartenset->tipEmitter, follow);
    };

    if (clickOnLeer) {
        if (source) {
            source->setSelectState(SELECT_TIP_KARTE, time);
            spawn(source);
        }
        return;
    }
    if (!karte)
        return;
    if (clickOnVerdeckt) {
        karte->setSelectState(SELECT_TIP_ZIEL, time);
        spawn(karte);
        return;
    }
    if (!move)
        return;
    karte->setSelectState(SELECT_TIP_ZIEL, time);
    if (wholeRun) {
        for (const Karte::KarteDistance& entry : run) {
            if (entry.first)
                entry.first->setSelectState(SELECT_TIP_KARTE, time);
        }
        if (target)
            target->setSelectState(SELECT_TIP_ZIEL, time);
    } else if (targetKarte) {
        targetKarte->setSelectState(SELECT_TIP_ZIEL, time);
    }
    spawn(karte);
    spawn(target);
}

std::wstring MoveCandidate::describe() const
{
    const float rounded = std::round(weight);
    const std::wstring weightText =
        rounded == weight ? std::to_wstring(long(rounded)) : std::to_wstring(weight);
    const std::wstring sourceName = source ? source->getName() : L"(none)";
    if (clickOnLeer)
        return L"click empty " + sourceName + L" " + weightText;
    const std::wstring karteText = karte ? dumpKarte(*karte) : L"(none)";
    if (clickOnVerdeckt)
        return L"click " + sourceName + L" " + karteText + L" " + weightText;
    const std::wstring targetName = target ? target->getName() : L"(none)";
    const std::wstring ontoText = targetKarte ? dumpKarte(*targetKarte) : L"(empty)";
    return L"move " + sourceName + L" " + karteText + L" -> " + targetName + L" " + ontoText + L" " + weightText;
}

// [SECTION] Hints

namespace {

// Whether every card the candidate names is still one of the table's cards.
bool namesOnlyTableKarten(const MoveCandidate& candidate, const std::vector<Karte*>& karten)
{
    auto known = [&karten](const Karte* karte) {
        return !karte || std::find(karten.begin(), karten.end(), karte) != karten.end();
    };
    if (!known(candidate.karte) || !known(candidate.targetKarte))
        return false;
    for (const Karte::KarteDistance& entry : candidate.run) {
        if (!known(entry.first))
            return false;
    }
    return true;
}

} // namespace

void Kartenmanager::showTipp(const bool& best)
{
    if (m_gameStatus != GAMESTATUS_OPEN || m_moveCandidates.empty())
        return;
    // An undo may have taken bought cards off the table since the last rebuild; a list that
    // names such a card is rebuilt before anything of it is shown.
    for (const MoveCandidate& candidate : m_moveCandidates) {
        if (!namesOnlyTableKarten(candidate, m_karten)) {
            findMoveCandidates();
            if (m_moveCandidates.empty())
                return;
            break;
        }
    }

    if (best) {
        for (const MoveCandidate& candidate : m_moveCandidates) {
            if (candidate.direction > 0) {
                playGameSound(SOUND_TIPP);
                candidate.show();
                return;
            }
        }
        return;
    }

    playGameSound(SOUND_TIPP);
    if (m_hintIndex >= m_moveCandidates.size())
        m_hintIndex = 0;
    m_moveCandidates[m_hintIndex].show();
    m_hintIndex = unsigned((m_hintIndex + 1) % m_moveCandidates.size());
    StatistikManager::getInstance()->incTipps();
    if (!m_gameStyle)
        return;
    const float cost = m_gameStyle->tippPenalty;
    if (m_gameStyle->autoMultiplier)
        m_gameStyle->endCombo();
    chargePoints(cost);
}

} // namespace Solitaire

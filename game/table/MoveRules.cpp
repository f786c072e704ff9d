// The move rules of the table: which run travels with a card, whether a card is locked, how
// many cards a pile lets go at once, whether a card may be picked up, whether a pile takes a
// dropped run, and whether one card may lie on another under a rule pair.
//
// Mouse input, automatic moves, hints, the deal's wishes and the shuffle filter all ask these
// questions many times a frame; none of the answers changes anything, and each test stops at
// the first rule that fails. The rule codes themselves are judged in RuleCheck.
//
// [SECTION] Helpers
// [SECTION] Runs and locks (Karte)
// [SECTION] Move limit and pick-up
// [SECTION] Dropping a run
// [SECTION] One card on another

#include "game/table/Anordnung.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/RuleCheck.h"

#include "engine/core/Text.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <deque>

namespace Solitaire {

namespace {

// [SECTION] Helpers

using Run = Kartenstapel::Run;

// The entry of `karte` in the run, or null.
Karte::KarteDistance* findEntry(Run& run, Karte* karte)
{
    for (Karte::KarteDistance& entry : run) {
        if (entry.first == karte)
            return &entry;
    }
    return nullptr;
}

// Appends (karte, distance) unless the card is listed already, where the entry keeps the
// smaller distance. Returns whether the card was appended.
bool appendOnce(Run& run, Karte* karte, const int& distance)
{
    if (Karte::KarteDistance* entry = findEntry(run, karte)) {
        entry->second = std::min(entry->second, distance);
        return false;
    }
    run.emplace_back(karte, distance);
    return true;
}

// Walks one neighbour list of (card, distance): appends each card not yet listed at distance
// + 1 while the allowance lasts, and queues it when a queue is given.
void walkNeighbours(Run& run, const std::vector<Karte*>& neighbours, const int& distance, unsigned& allowance,
                    std::deque<Karte::KarteDistance>* queue)
{
    for (Karte* neighbour : neighbours) {
        if (allowance == 0)
            return;
        if (!neighbour || !appendOnce(run, neighbour, distance + 1))
            continue;
        if (allowance != Kartenstapel::UNLIMITED)
            --allowance;
        if (queue)
            queue->emplace_back(neighbour, distance + 1);
    }
}

// Whether a pile holds a card anywhere in its root layout's tree; a pile without root holds
// none.
bool holdsKarten(const Kartenstapel& stapel)
{
    const Kartenstapel::Anordnung* root = stapel.getRootAnordnung();
    return root && root->getKartenCount() > 0;
}

// How many places a card lies from the start of its chain: the largest distance among the
// cards below it.
int depthOf(Karte* karte)
{
    int depth = 0;
    for (const Karte::KarteDistance& entry : karte->getRun(false, Kartenstapel::UNLIMITED, 0))
        depth = std::max(depth, entry.second);
    return depth;
}

} // namespace

// [SECTION] Runs and locks (Karte)

std::vector<Karte::KarteDistance> Karte::getRun(const bool& joint, const unsigned& belowAllowance,
                                                const unsigned& aboveAllowance)
{
    Run run;
    run.emplace_back(this, 0);
    unsigned below = belowAllowance;
    unsigned above = aboveAllowance;

    if (joint) {
        // The list is its own queue; it grows while it is walked, so it is read by index.
        for (std::size_t i = 0; i < run.size(); ++i) {
            if (below == 0 && above == 0)
                break;
            Karte* karte = run[i].first;
            const int distance = run[i].second;
            walkNeighbours(run, karte->getKartenBelow(), distance, below, nullptr);
            walkNeighbours(run, karte->getKartenAbove(), distance, above, nullptr);
        }
        return run;
    }

    // Separate walks: the above walk and the below walk take turns, one card each.
    std::deque<KarteDistance> aboveQueue;
    std::deque<KarteDistance> belowQueue;
    if (above != 0)
        aboveQueue.emplace_back(this, 0);
    if (below != 0)
        belowQueue.emplace_back(this, 0);
    while (!aboveQueue.empty() || !belowQueue.empty()) {
        if (!aboveQueue.empty()) {
            const KarteDistance entry = aboveQueue.front();
            aboveQueue.pop_front();
            walkNeighbours(run, entry.first->getKartenAbove(), entry.second, above, &aboveQueue);
        }
        if (!belowQueue.empty()) {
            const KarteDistance entry = belowQueue.front();
            belowQueue.pop_front();
            walkNeighbours(run, entry.first->getKartenBelow(), entry.second, below, &belowQueue);
        }
    }
    return run;
}

bool Karte::isLocked() const
{
    const bool parked = (m_delayBits & DELAY_LOCK) && m_delayTimer > 0.0f;
    const D3DXVECTOR4& value = parked ? m_pendingLock : lock.end;
    const float length = std::sqrt(value.x * value.x + value.y * value.y + value.z * value.z + value.w * value.w);
    return length > 0.0f;
}

// [SECTION] Move limit and pick-up

unsigned Kartenstapel::getMoveLimit() const
{
    unsigned limit = m_moveStapelMaxSize;
    if (m_moveStapelMaxSizeAnzVerknLeer) {
        const Kartenmanager* manager = Kartenmanager::getInstance();
        unsigned emptyLinked = 0;
        for (const std::wstring& name : m_verknuepft) {
            const Kartenstapel* linked = manager->findStapel(name);
            if (linked && !holdsKarten(*linked))
                ++emptyLinked;
        }
        limit = std::min(emptyLinked, m_moveStapelMaxSize);
    }
    return m_moveStapel >= 1 ? limit : 0;
}

bool Kartenstapel::canPickUp(Karte* karte) const
{
    if (!karte || !m_canMoveStapel || karte->isLocked())
        return false;

    if (m_onlyActiveIfVerkLeer) {
        const Kartenmanager* manager = Kartenmanager::getInstance();
        for (const std::wstring& name : m_verknuepft) {
            const Kartenstapel* linked = manager->findStapel(name);
            if (linked && linked != this && holdsKarten(*linked))
                return false;
        }
    }

    if (!karte->isVisible())
        return false;

    if (m_moveStapel != 0 && m_moveStapel <= 1) {
        const unsigned limit = getMoveLimit();
        if (limit != UNLIMITED) {
            const std::size_t lyingOn = karte->getRun(false, 0, UNLIMITED).size() - 1;
            if (lyingOn > limit)
                return false;
        }
    }

    if (m_moveStapelCheck) {
        const Run run = karte->getRun(false, 0, m_moveStapelMaxSize);
        // The grabbed card counts: a minimum of 2 lets go of a card with one card on it.
        if (run.size() < m_moveStapelMinSize)
            return false;
        for (std::size_t i = 0; i + 1 < run.size(); ++i) {
            if (run[i].first->isLocked())
                return false;
            if (!matchesRule(run[i].first, run[i + 1].first, m_moveStapelFarbe, m_moveStapelWert, run))
                return false;
        }
    }
    return true;
}

// [SECTION] Dropping a run

bool Kartenstapel::acceptsRun(const Run& run, Karte* target) const
{
    const std::size_t n = run.size();
    if (n == 0 || !m_rootAnordnung || !run[0].first)
        return false;
    if (n > m_acceptStapelSize || n < m_minAcceptStapelSize)
        return false;

    Karte* first = run[0].first;
    const Kartenstapel* source = first->getStapel();
    bool checkNames = source != nullptr;
    if (source == this) {
        // A run dropped back on its own pile goes onto one of its cards or nowhere; only a pile
        // that lets its own cards back on itself checks its name lists then.
        if (!target)
            return false;
        checkNames = m_canEigeneKartenAufSichSelbstLegen;
    }
    if (checkNames) {
        if (!Lanthorn::contains(m_quellStapel, source->getName()) ||
            !Lanthorn::contains(source->getZielStapel(), getName()))
            return false;
        if (isSpecialKind(source->getStapelTyp()))
            return true;
    }

    if (!m_pairs && !hasRoomFor(unsigned(n)))
        return false;

    const bool pairWithTarget = m_acceptInnerhalbStapel && m_pairs;
    std::vector<Karte*> candidates;
    if (pairWithTarget && target) {
        // Only an uncovered card pairs (a pyramid's covered cards are out of play, face up or
        // not); the accordion pairs along its row, where every card lies on the one before.
        const bool accordion = m_acceptKartenFarbe == FARBE_PAIR_ACCORDION && m_acceptKartenWert == WERT_PAIR_ACCORDION;
        if (accordion || target->getKartenAbove().empty())
            candidates.push_back(target);
    } else
        getFreeKarten(candidates);
    const bool wasEmpty = candidates.empty();
    const bool anyFaceUp = std::any_of(candidates.begin(), candidates.end(), [](Karte* k) { return k->isVisible(); });

    if (m_canEigeneKartenAufSichSelbstLegen)
        candidates.erase(std::remove(candidates.begin(), candidates.end(), first), candidates.end());

    if (target) {
        if (!pairWithTarget)
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(), [target](Karte* k) { return k != target; }),
                             candidates.end());
        if (candidates.empty() || target == first)
            return false;
        if (target->isJoker())
            return true;
    }
    if (first->isJoker())
        return true;

    bool result = false;
    if (anyFaceUp) {
        if (std::any_of(candidates.begin(), candidates.end(), [](Karte* k) { return k->isJoker(); }))
            return true;
        for (Karte* candidate : candidates) {
            if (!candidate->isLocked() &&
                matchesRule(candidate, first, m_acceptKartenFarbe, m_acceptKartenWert, run)) {
                result = true;
                break;
            }
        }
    } else {
        if (!wasEmpty)
            return false;
        result = matchesRule(first, nullptr, m_acceptKartenFarbeLeer, m_acceptKartenWertLeer, run);
    }

    if (result && m_acceptStapelCheck) {
        for (std::size_t i = 0; i + 1 < n; ++i) {
            if (!run[i].first || !run[i + 1].first || run[i].first->isLocked())
                return false;
            if (!matchesRule(run[i].first, run[i + 1].first, m_acceptKartenFarbe, m_acceptKartenWert, run))
                return false;
        }
    }
    return result;
}

// [SECTION] One card on another

bool Kartenstapel::matchesRule(Karte* lower, Karte* upper, const Farbe& farbeRule, const Wert& wertRule,
                               const Run& run) const
{
    if (!lower)
        return false;
    const bool hasUpper = upper != nullptr;
    const Farbe fa = lower->getFarbe();
    const Wert wa = lower->getWert();
    const Farbe fb = hasUpper ? upper->getFarbe() : fa;
    const Wert wb = hasUpper ? upper->getWert() : wa;

    if (hasUpper && m_pairs && isAccordionRule(farbeRule, wertRule) &&
        !accordionPairs(fa, wa, depthOf(lower), fb, wb, depthOf(upper)))
        return false;
    if (!starCardsMatch(fa, fb))
        return false;
    if (!farbeRulePasses(farbeRule, fa, fb, hasUpper))
        return false;
    if (m_pairs)
        return pairRulePasses(wertRule, wa, wb, m_wrapRange);

    WertRuleExtras extras;
    if (hasUpper && wertRuleNeedsDepth(wertRule))
        extras.lowerDepth = depthOf(lower);
    if (wertRuleNeedsRun(wertRule)) {
        for (const Karte::KarteDistance& entry : run) {
            if (entry.first)
                extras.runWerte.push_back(entry.first->getWert());
        }
    }
    return wertRulePasses(wertRule, wa, wb, hasUpper, m_wrapRange, extras);
}

} // namespace Solitaire

// The pile's share of the move candidates: clicks on its face-down cards, moves of its cards
// onto other piles, accordion pairs and the click on the empty pile.
//
// The card manager asks every pile in turn after each change of the table (findMoveCandidates
// in KartenmanagerHints.cpp); the bonus click mode that shuffles one pile asks single piles
// against one other pile. Every move offered here passes the same pick-up and drop tests the
// mouse uses (MoveRules.cpp), so the list holds every legal move of the table and no other.
//
// [SECTION] Helpers
// [SECTION] Clicks on face-down cards
// [SECTION] Moves
// [SECTION] Accordion pairs
// [SECTION] Click on the empty pile
// [SECTION] collectMoveCandidates

#include "game/table/Kartenstapel.h"

#include "game/table/Kartenmanager.h"
#include "game/table/MoveCandidate.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace Solitaire {

namespace {

// [SECTION] Helpers

using Run = Kartenstapel::Run;

// Lists reused from one search to the next, so that a search allocates only for the candidates
// it appends. The table runs on one thread and a search never starts another one.
struct CandidateScratch {
    std::vector<Karte*> karten;                   // the searched pile's cards (or free cards)
    std::vector<std::vector<Karte*>> freeKarten;  // the free cards of each pile of the list
    std::vector<char> freeKnown;                  // whether freeKarten[i] was filled in this search
    std::vector<Karte*> targets;                  // the card entries one target pile offers
};

CandidateScratch& scratch()
{
    static CandidateScratch lists;
    return lists;
}

bool isGoal(const Kartenstapel& stapel)
{
    return stapel.getIsZielStapel() != 0;
}

bool runContains(const Run& run, const Karte* karte)
{
    for (const Karte::KarteDistance& entry : run) {
        if (entry.first == karte)
            return true;
    }
    return false;
}

// The free cards of pile `index` of the list, read once per search.
const std::vector<Karte*>& freeKartenOf(CandidateScratch& lists, const std::size_t& index, const Kartenstapel& stapel)
{
    if (!lists.freeKnown[index]) {
        stapel.getFreeKarten(lists.freeKarten[index]);
        lists.freeKnown[index] = 1;
    }
    return lists.freeKarten[index];
}

// The direction of a move from `source` onto `target`: towards a goal or pair pile 1, away
// from a goal pile -1, else 0.
int moveDirection(const Kartenstapel& source, const Kartenstapel& target)
{
    if ((!isGoal(source) && isGoal(target)) || target.isPairs())
        return 1;
    if (isGoal(source) && !isGoal(target))
        return -1;
    return 0;
}

// [SECTION] Clicks on face-down cards

// Appends a click for every free face-down card the pile's "CLICK_ON_VERDECKT" would act on;
// returns how many it appended.
unsigned collectVerdecktClicks(Kartenstapel& stapel, std::vector<Karte*>& free, std::vector<MoveCandidate>& out,
                               const MoveCandidateWeights& weights)
{
    if (stapel.getClickOnVerdeckt() == 0)
        return 0;
    stapel.getFreeKarten(free);
    unsigned appended = 0;
    for (Karte* karte : free) {
        if (karte->isVisible() && !stapel.getClickOnVerdecktIgnoreVerdeckt())
            continue;
        if (karte->isLocked())
            continue;
        MoveCandidate candidate;
        candidate.clickOnVerdeckt = true;
        candidate.wholeRun = true;
        candidate.source = &stapel;
        candidate.karte = karte;
        candidate.weight = stapel.getStapelTyp() == STAPELTYP_TABLEAU ? weights.clickTableau : weights.clickOther;
        out.push_back(std::move(candidate));
        ++appended;
    }
    return appended;
}

// [SECTION] Moves

// Whether `karte` already lies where the pile's accept rules would put it: on a card that
// takes it, or alone on the empty pile that takes it. Such a card gets the lowest move weight.
bool liesRight(const Kartenstapel& stapel, Karte* karte, const Run& run)
{
    const Run beneath = karte->getRun(false, 1, 0);
    if (beneath.size() == 2)
        return stapel.matchesRule(beneath[1].first, karte, stapel.getAcceptKartenFarbe(),
                                  stapel.getAcceptKartenWert(), run);
    return stapel.matchesRule(karte, nullptr, stapel.getAcceptKartenFarbeLeer(), stapel.getAcceptKartenWertLeer(),
                              run);
}

// Appends every move of a pickable card of the pile onto a pile of `stapelList`; returns how
// many it appended.
unsigned collectMoves(Kartenstapel& source, const std::vector<Kartenstapel*>& stapelList, CandidateScratch& lists,
                      std::vector<MoveCandidate>& out, const MoveCandidateWeights& weights)
{
    lists.freeKarten.resize(std::max(lists.freeKarten.size(), stapelList.size()));
    lists.freeKnown.assign(stapelList.size(), 0);
    source.getKarten(lists.karten, true, true);
    const unsigned moveLimit = source.getMoveLimit();
    const bool sourceGoal = isGoal(source);
    unsigned appended = 0;

    for (Karte* karte : lists.karten) {
        if (!source.canPickUp(karte))
            continue;
        const Run run = karte->getRun(false, 0, moveLimit);
        // Asked only for moves between two piles that are not goal piles.
        int inOrder = -1;

        for (std::size_t i = 0; i < stapelList.size(); ++i) {
            Kartenstapel* target = stapelList[i];
            if (!target || (target == &source && !source.getCanEigeneKartenAufSichSelbstLegen()))
                continue;
            const bool individually = target->getAddCardsIndividually();
            lists.targets = freeKartenOf(lists, i, *target);
            if (lists.targets.empty() && !individually)
                lists.targets.push_back(nullptr);

            for (Karte* onto : lists.targets) {
                // A run never goes onto one of its own cards (its first card included).
                if (onto && runContains(run, onto))
                    continue;
                if (!target->acceptsRun(run, onto))
                    continue;
                MoveCandidate candidate;
                candidate.move = true;
                candidate.wholeRun = !individually;
                candidate.source = &source;
                candidate.target = target;
                candidate.karte = karte;
                candidate.targetKarte = onto;
                candidate.run = run;
                candidate.direction = moveDirection(source, *target);
                const bool targetGoal = isGoal(*target);
                if (!sourceGoal && targetGoal) {
                    candidate.weight = weights.toZiel;
                } else if (sourceGoal && !targetGoal) {
                    candidate.weight = weights.fromZiel;
                } else if (sourceGoal && targetGoal) {
                    candidate.weight = weights.zielToZiel;
                } else {
                    if (inOrder < 0)
                        inOrder = liesRight(source, karte, run) ? 1 : 0;
                    candidate.weight = inOrder ? weights.otherInOrder : weights.other;
                }
                out.push_back(std::move(candidate));
                ++appended;
            }
        }
    }
    return appended;
}

// [SECTION] Accordion pairs

// Appends every pair of the accordion row(s): a card onto the card one or three places before
// it when they share suit or value. Returns how many it appended.
unsigned collectAccordionPairs(Kartenstapel& stapel, std::vector<Karte*>& free, std::vector<MoveCandidate>& out,
                               const MoveCandidateWeights& weights)
{
    if (!stapel.getAcceptInnerhalbStapel() || !stapel.isAccordion())
        return 0;
    stapel.getFreeKarten(free);
    unsigned appended = 0;
    for (Karte* last : free) {
        const Run row = last->getRun(false, Kartenstapel::UNLIMITED, 0);
        for (std::size_t i = 0; i < row.size(); ++i) {
            for (std::size_t j = i + 1; j < row.size(); ++j) {
                const int gap = std::abs(row[j].second - row[i].second);
                if (gap != 1 && gap != 3)
                    continue;
                Karte* moved = row[i].first;
                Karte* onto = row[j].first;
                if (moved->getFarbe() != onto->getFarbe() && moved->getWert() != onto->getWert())
                    continue;
                // A locked card can neither be picked up nor take a card.
                if (moved->isLocked() || onto->isLocked())
                    continue;
                MoveCandidate candidate;
                candidate.move = true;
                candidate.wholeRun = false;
                candidate.source = &stapel;
                candidate.target = &stapel;
                candidate.karte = moved;
                candidate.targetKarte = onto;
                candidate.run = row;
                candidate.weight = weights.pair;
                candidate.direction = 0;
                out.push_back(std::move(candidate));
                ++appended;
            }
        }
    }
    return appended;
}

// [SECTION] Click on the empty pile

// Whether a click on the empty pile would fetch at least one card: its "CLICK_ON_LEER" fetches,
// a "HOLEN_xMULT" pile still has fetches left, and some linked pile holds a card. Without a
// card to fetch the click changes nothing on the table, so it is no move.
bool emptyClickFetches(const Kartenstapel& stapel)
{
    const int bits = stapel.getClickOnLeer();
    const bool fetch = (bits & (CLICK_LEER_HOLEN_VERKN_VERDECKT | CLICK_LEER_HOLEN_VERKN_SICHTBAR)) != 0;
    if (!fetch)
        return false;
    if ((bits & CLICK_LEER_HOLEN_XMULT) && stapel.getRestCountHolen() == 0)
        return false;
    const Kartenmanager* manager = Kartenmanager::getInstance();
    for (const std::wstring& name : stapel.getVerknuepft()) {
        const Kartenstapel* linked = manager->findStapel(name);
        if (linked && !linked->isEmpty())
            return true;
    }
    return false;
}

} // namespace

// [SECTION] collectMoveCandidates

unsigned Kartenstapel::collectMoveCandidates(const std::vector<Kartenstapel*>& stapel, std::vector<MoveCandidate>& out,
                                             const MoveCandidateWeights& weights)
{
    if (!m_rootAnordnung)
        return 0;
    CandidateScratch& lists = scratch();

    if (collectVerdecktClicks(*this, lists.karten, out, weights) > 0)
        return 1;

    unsigned moves = collectMoves(*this, stapel, lists, out, weights);
    moves += collectAccordionPairs(*this, lists.karten, out, weights);
    if (moves > 0)
        return moves + 2;

    if (isEmpty() && emptyClickFetches(*this)) {
        MoveCandidate candidate;
        candidate.clickOnLeer = true;
        candidate.wholeRun = true;
        candidate.source = this;
        candidate.weight = weights.clickLeer;
        out.push_back(std::move(candidate));
        return 2;
    }
    return 0;
}

} // namespace Solitaire

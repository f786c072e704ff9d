// The move rules on real piles: runs gathered along the card links, locks, the move limit with
// empty linked piles, picking up (locks, face-down cards, move modes, run order and run
// length, linked piles that must be empty) and dropping (empty piles, source and target lists,
// own cards back on their pile, run sizes, room in layout graphs, jokers and wildcard piles,
// the dropped run in itself), pair piles and the accordion.

#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "tests/game/table/CardCodes.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace Solitaire;

namespace {

using KartenRun = Kartenstapel::Run;
// Given to getRun as the allowance below or above, it lets the walk follow the links to their end
// in that direction; an allowance of 0 keeps the walk from going that way.
constexpr unsigned UNLIMITED = Kartenstapel::UNLIMITED;

// Given as the layouts of a pile: a pile without any layout (and so without root).
const std::wstring NO_LAYOUT = L" ";

// A card to put on a pile: value, suit and whether it shows its face.
struct K {
    Wert wert;
    Farbe farbe;
    // The tests build K with braces in the order value, suit, face, and may leave the last out:
    // {NEUN, HERZ} lies face up, {NEUN, HERZ, false} face down. Reordering the fields would change
    // the meaning of those lists.
    bool faceUp = true;
};

// [SECTION] Fixture

// A fresh style manager (one style, one card set) and a fresh card manager into which each
// test loads the piles it needs; cards are made by the test, put on piles through the piles'
// own adding, and released at the end.
class MoveRulesTest : public ::testing::Test {
protected:
    // Both singletons are destroyed first, so nothing left by an earlier test in the same process
    // reaches this one.
    void SetUp() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::XMLNode styles;
        // A fatal failure here ends SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        ASSERT_TRUE(Lanthorn::readXML(styles,
                                      L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/>"
                                      L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/></STYLES>",
                                      1));
        StyleManager::getInstance()->load(styles);
    }

    void TearDown() override
    {
        // The order matters: the card manager goes while the cards still exist, then the cards are
        // released, and the style manager goes last. Releasing the cards first would leave loaded
        // piles pointing to cards the fixture has already given up.
        Kartenmanager::destroyInstance();
        for (Karte* karte : m_karten)
            karte->release();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // A "STAPEL" node with one unlimited layout (unless `layouts` gives others) and the given
    // attributes and child nodes.
    static std::wstring stapel(const std::wstring& name, const std::wstring& attributes,
                               const std::wstring& children = L"", const std::wstring& layouts = L"")
    {
        // Only an empty `layouts` brings in the default layout. NO_LAYOUT is a single blank, so it
        // gets past that test and leaves the node without an ANORDNUNG child. The attributes are
        // pasted in as they are, so callers must write them as finished XML.
        return L"<STAPEL NAME=\"" + name + L"\" " + attributes + L">" +
               (layouts.empty() ? L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/>" : layouts) + children + L"</STAPEL>";
    }

    // A name-list child ("QUELLSTAPEL", "ZIELSTAPEL", "VERKNÜPFT") holding the names.
    static std::wstring names(const std::wstring& key, const std::vector<std::wstring>& list)
    {
        // Each name is put between bars and quotes, so the key QUELLSTAPEL with the names S and T
        // gives <QUELLSTAPEL> "|S|" "|T|" </QUELLSTAPEL>.
        std::wstring text = L"<" + key + L">";
        for (const std::wstring& name : list)
            text += L" \"|" + name + L"|\"";
        return text + L" </" + key + L">";
    }

    // Loads the piles as the content of a variant file.
    static void load(const std::wstring& piles)
    {
        Lanthorn::XMLNode root;
        // ASSERT_TRUE needs a function returning void and leaves only load() when it fails; the
        // calling test goes on and then meets missing piles.
        ASSERT_TRUE(Lanthorn::readXML(root, L"<SOLITAIRE>" + piles + L"</SOLITAIRE>", 1));
        km()->load(root, L"rules.sol");
    }

    static Kartenstapel* pile(const std::wstring& name)
    {
        // The check is an EXPECT because a fatal assertion cannot be used in a function that
        // returns a value. A wrong name is therefore reported and null is returned, which the
        // callers here use without asking.
        Kartenstapel* stapel = km()->findStapel(name);
        EXPECT_NE(stapel, nullptr) << "no pile named in the fixture";
        return stapel;
    }

    // The fixture keeps the card in m_karten and TearDown releases it, so a test must not release
    // it itself, even after taking it off a pile or when it never lay on one.
    Karte* karte(const K& k)
    {
        // The last argument is the number of cards made so far (0 for the first, 1 for the
        // second), so two cards of the same value and suit in one test still differ in it.
        auto* karte = new Karte(k.wert, k.farbe, 0, unsigned(m_karten.size()));
        karte->setVisible(k.faceUp, 0.0f, 0.0f);
        m_karten.push_back(karte);
        return karte;
    }

    // Puts the cards on the pile, bottom first; returns them in the same order.
    std::vector<Karte*> put(const std::wstring& name, const std::vector<K>& cards)
    {
        std::vector<Karte*> placed;
        Kartenstapel* stapel = pile(name);
        for (const K& k : cards) {
            Karte* card = karte(k);
            // A card that finds no room is still added to the result, so the returned indexes stay
            // in step with the list the test wrote down.
            EXPECT_TRUE(stapel->addKarte(card, nullptr, true, true)) << "the fixture pile has no room";
            placed.push_back(card);
        }
        return placed;
    }

    // The run from a card to the top of its pile.
    static KartenRun runOf(Karte* karte) { return karte->getRun(false, 0, UNLIMITED); }

    // One component other than 0 is enough to lock a card, and with no delay the lock holds at
    // once.
    static void lock(Karte* karte) { karte->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f); }

    // Owns the cards of the test, on piles or loose, and its size supplies the running number for
    // the next card.
    std::vector<Karte*> m_karten;
};

// The cards of a run by their index in `cards`, with their distances.
std::vector<std::pair<int, int>> indexed(const KartenRun& run, const std::vector<Karte*>& cards)
{
    // The order of the run is kept, so a comparison with the result checks the order of the walk
    // as well as the cards and distances.
    std::vector<std::pair<int, int>> out;
    for (const Karte::KarteDistance& entry : run) {
        // -1 marks a card that is not in `cards`, so a stray card makes the comparison fail
        // instead of dropping out unseen.
        int index = -1;
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i] == entry.first)
                index = int(i);
        out.emplace_back(index, entry.second);
    }
    return out;
}

// [SECTION] Runs and locks

TEST_F(MoveRulesTest, RunsFollowTheLinksOfAColumn)
{
    // With one unlimited layout the four cards form a single chain: index 0 is the ten at the
    // bottom and index 3 the seven on top.
    load(stapel(L"T", L""));
    const std::vector<Karte*> c = put(L"T", {{ZEHN, PIK}, {NEUN, HERZ}, {ACHT, KREUZ}, {SIEBEN, KARO}});
    using P = std::vector<std::pair<int, int>>;
    struct Case {
        int start;
        bool joint;
        unsigned below;
        unsigned above;
        P expected;
        const char* why;
    };
    // Distances count links from the start card in either direction. From the nine (1), the ten
    // below and the eight above are both at 1, and the seven is at 2. The two last cases differ in
    // how equal distances are ordered: the joint walk from 1 names 0 before 2, the separate walks
    // from 2 name 3 before 1.
    const Case cases[] = {
        {1, false, 0, UNLIMITED, P{{1, 0}, {2, 1}, {3, 2}}, "from a card to the top of its pile"},
        {1, false, 0, 1, P{{1, 0}, {2, 1}}, "the above allowance limits the run"},
        {1, false, 0, 0, P{{1, 0}}, "no allowance: the card alone"},
        {3, false, UNLIMITED, 0, P{{3, 0}, {2, 1}, {1, 2}, {0, 3}}, "the cards under a card"},
        {1, true, UNLIMITED, UNLIMITED, P{{1, 0}, {0, 1}, {2, 1}, {3, 2}}, "joint: below list before above list"},
        {2, false, UNLIMITED, UNLIMITED, P{{2, 0}, {3, 1}, {1, 1}, {0, 2}}, "separate walks take turns, above first"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(indexed(c[k.start]->getRun(k.joint, k.below, k.above), c), k.expected) << k.why;
}

// A breadth-first order is expected: nearer cards come first, and a card that can be reached along
// two paths appears once, with its shortest distance.
TEST_F(MoveRulesTest, RunsMeetEachCardOnceInAGraph)
{
    // Two cards a and b with c lying on both, d on c, like a pyramid; then a link back from d
    // to a closes a cycle, which must not make the walk go round for ever.
    Karte* a = karte({ASS, HERZ});
    Karte* b = karte({ZWEI, HERZ});
    Karte* c = karte({DREI, HERZ});
    Karte* d = karte({VIER, HERZ});
    // linkAbove sets up both directions: the walks below also go down from c to a and b. As a is
    // linked before b, it comes first among the cards under c.
    a->linkAbove(c);
    b->linkAbove(c);
    c->linkAbove(d);
    const std::vector<Karte*> all{a, b, c, d};
    using P = std::vector<std::pair<int, int>>;
    EXPECT_EQ(indexed(d->getRun(false, UNLIMITED, 0), all), (P{{3, 0}, {2, 1}, {0, 2}, {1, 2}}));
    // The joint walk may turn round at each card: from a it goes up to c, and from c both down to
    // b and up to d. That is how b gets in at distance 2, ahead of d because the below list is
    // read first.
    EXPECT_EQ(indexed(a->getRun(true, UNLIMITED, UNLIMITED), all), (P{{0, 0}, {2, 1}, {1, 2}, {3, 2}}));
    // Going up only, a is not met, because it lies beside b and not on it.
    EXPECT_EQ(indexed(b->getRun(false, 0, UNLIMITED), all), (P{{1, 0}, {2, 1}, {3, 2}}));

    d->linkAbove(a);
    // The way up from b is now c, d, a. From a it leads to c again, which is already in the run,
    // so the walk ends with four cards.
    EXPECT_EQ(b->getRun(false, 0, UNLIMITED).size(), 4u);
    EXPECT_EQ(a->getRun(true, UNLIMITED, UNLIMITED).size(), 4u);
}

// isLocked is asked directly after the second setLock, with no time passing in between. The answer
// follows the value set last, even if its delay of 2 has not run out, so rules that ask for the
// lock do not depend on a running animation.
TEST_F(MoveRulesTest, LockCountsTheValueAboutToHold)
{
    struct Case {
        D3DXVECTOR4 first;
        D3DXVECTOR4 then;
        float delay;
        bool locked;
        const char* why;
    };
    const D3DXVECTOR4 open(0.0f, 0.0f, 0.0f, 0.0f);
    const Case cases[] = {
        {open, open, 0.0f, false, "no lock"},
        {open, D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.5f), 0.0f, true, "any component counts"},
        {open, D3DXVECTOR4(-1.0f, 0.0f, 0.0f, 0.0f), 0.0f, true, "a negative one too"},
        {open, D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 2.0f, true, "a lock waiting for its delay already counts"},
        {D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), open, 2.0f, false, "so does an unlock waiting for its delay"},
    };
    for (const Case& c : cases) {
        Karte* card = karte({ASS, HERZ});
        // Sets the starting state at once, so that the second call is a real change from locked to
        // open or the other way round.
        card->setLock(c.first, 0.0f, 0.0f);
        card->setLock(c.then, 1.0f, c.delay);
        EXPECT_EQ(card->isLocked(), c.locked) << c.why;
    }
}

// [SECTION] Move limit and pick-up

TEST_F(MoveRulesTest, MoveLimitCountsEmptyLinkedCells)
{
    // Four linked cells, two of them holding a card, a name without a pile, and a limit of 12.
    load(stapel(L"T", L"MOVE_STAPEL_MAX_SIZE=\"12\" MOVE_STAPEL_MAX_SIZE_ANZ_VERKN_LEER=\"1\"",
                names(L"VERKN\u00DCPFT", {L"C1", L"C2", L"C3", L"C4", L"NOWHERE"})) +
         stapel(L"C1", L"") + stapel(L"C2", L"") + stapel(L"C3", L"") + stapel(L"C4", L""));
    // C1 and C3 are now taken. Of the five linked names, C2 and C4 are left as empty piles and
    // NOWHERE adds nothing, which makes two; that is less than the maximum of 12, so the limit is
    // 2.
    put(L"C1", {{ASS, PIK}});
    put(L"C3", {{ZWEI, PIK}});
    const std::vector<Karte*> column =
        put(L"T", {{KOENIG, HERZ}, {BUBE, PIK}, {ZEHN, HERZ}, {NEUN, PIK}, {ACHT, HERZ}});

    EXPECT_EQ(pile(L"T")->getMoveLimit(), 2u);
    // The limit counts the cards lying on the grabbed one, not the grabbed card itself: with a
    // limit of 2, a run of three cards may go.
    EXPECT_FALSE(pile(L"T")->canPickUp(column[1])) << "three cards lie on it";
    EXPECT_TRUE(pile(L"T")->canPickUp(column[2])) << "two cards lie on it";

    pile(L"T")->setMoveStapelMaxSize(1);
    EXPECT_EQ(pile(L"T")->getMoveLimit(), 1u) << "the smaller of the two";
    pile(L"T")->setMoveStapelMaxSizeAnzVerknLeer(false);
    EXPECT_EQ(pile(L"T")->getMoveLimit(), 1u) << "the maximum alone";
    // The limit of 0 does not mean that canPickUp refuses cards with others on them in this mode:
    // PickUpFollowsTheMoveMode shows mode 0 letting the bottom card of three go.
    pile(L"T")->setMoveStapel(0);
    EXPECT_EQ(pile(L"T")->getMoveLimit(), 0u) << "MOVE_STAPEL below 1";
}

// canPickUp looks at the grabbed card and at the run above it. What lies below has no say, so the
// face-down nine at the bottom does not hold back the eight on it.
TEST_F(MoveRulesTest, PickUpNeedsAMovablePileAndAnOpenFaceUpCard)
{
    load(stapel(L"T", L""));
    const std::vector<Karte*> column = put(L"T", {{NEUN, HERZ, false}, {ACHT, PIK}, {SIEBEN, HERZ}, {SECHS, PIK}});
    Kartenstapel* t = pile(L"T");
    EXPECT_TRUE(t->canPickUp(column[1]));
    EXPECT_FALSE(t->canPickUp(column[0])) << "face down";
    EXPECT_FALSE(t->canPickUp(nullptr));

    // The run from column[1] passes through this card, while the run from column[3] begins above
    // it. One lock therefore blocks the first and leaves the second free.
    lock(column[2]);
    EXPECT_FALSE(t->canPickUp(column[2])) << "locked";
    EXPECT_FALSE(t->canPickUp(column[1])) << "a locked card with a card on it lies in the run";
    EXPECT_TRUE(t->canPickUp(column[3])) << "the card on the locked one";

    // column[3] could be picked up just before, so this flag alone makes the difference.
    t->setCanMoveStapel(false);
    EXPECT_FALSE(t->canPickUp(column[3])) << "CAN_MOVE_STAPEL off";
}

// The maximum of 1 stays set throughout, but it is mode 1 that applies it: the bottom card with
// two cards on it is refused there and allowed in modes 0 and 2. canPickUp moves nothing, so the
// cases can share one pile.
TEST_F(MoveRulesTest, PickUpFollowsTheMoveMode)
{
    load(stapel(L"T", L"MOVE_STAPEL_MAX_SIZE=\"1\""));
    const std::vector<Karte*> column = put(L"T", {{ZEHN, PIK}, {NEUN, HERZ}, {ACHT, PIK}});
    Kartenstapel* t = pile(L"T");
    struct Case {
        std::int16_t mode;
        int card;
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {1, 0, false, "two cards on it, one allowed"},
        {1, 1, true, "one card on it"},
        {0, 0, true, "mode 0 does not count the cards on it"},
        {-1, 1, false, "a negative mode lets only the top card go"},
        {-1, 2, true, "the top card"},
        {2, 0, true, "mode 2 does not count the cards on it"},
    };
    for (const Case& c : cases) {
        t->setMoveStapel(c.mode);
        EXPECT_EQ(t->canPickUp(column[c.card]), c.expected) << c.why;
    }
}

// The order is checked between neighbours from the grabbed card up to the top. From the ten,
// 10-9-8-7 falls by one in alternating colours, but the last step is a seven on a seven. A single
// card has no neighbour above it and passes.
TEST_F(MoveRulesTest, PickUpChecksTheRunOrderAndLength)
{
    load(stapel(L"T", L"MOVE_STAPEL_FARBE=\"ALLE_WECHSEL\" MOVE_STAPEL_WERT=\"VORHERIGE_MINUS\""));
    const std::vector<Karte*> column =
        put(L"T", {{ZEHN, PIK}, {NEUN, HERZ}, {ACHT, KREUZ}, {SIEBEN, KARO}, {SIEBEN, PIK}});
    Kartenstapel* t = pile(L"T");
    EXPECT_FALSE(t->canPickUp(column[0])) << "the two sevens break the run";
    EXPECT_TRUE(t->canPickUp(column[4])) << "the top card alone";
    EXPECT_FALSE(t->canPickUp(column[3])) << "a seven on a seven";

    t->setMoveStapelCheck(false);
    EXPECT_TRUE(t->canPickUp(column[0])) << "without the check any run goes";

    // A minimum run length: the grabbed card counts, and the order is still checked.
    t->setMoveStapelCheck(true);
    // The minimum counts the grabbed card, unlike the maximum, which counts the cards lying on it.
    // On this pile no run can pass now: those of three or more cards all contain the two sevens.
    t->setMoveStapelMinSize(3);
    EXPECT_FALSE(t->canPickUp(column[4])) << "one card is below the minimum";
    EXPECT_FALSE(t->canPickUp(column[3])) << "two cards are below the minimum";
    EXPECT_FALSE(t->canPickUp(column[2])) << "three cards, out of order";
    EXPECT_FALSE(t->canPickUp(column[0])) << "five cards, out of order";

    // A second pile is needed to show a run that has both the length and the order. The pointer t
    // and the cards in `column` belong to the first load and are not used after this one.
    load(stapel(L"U", L"MOVE_STAPEL_MIN_SIZE=\"3\" MOVE_STAPEL_FARBE=\"ALLE_WECHSEL\" MOVE_STAPEL_WERT=\"VORHERIGE_MINUS\""));
    const std::vector<Karte*> ordered = put(L"U", {{ZEHN, PIK}, {NEUN, HERZ}, {ACHT, KREUZ}});
    EXPECT_TRUE(pile(L"U")->canPickUp(ordered[0])) << "three cards in order";
    // Nine and eight are in order, but two cards are below the minimum of three.
    EXPECT_FALSE(pile(L"U")->canPickUp(ordered[1]));
}

// The linked list holds four kinds of entry: the pile itself, a name without a pile, an ordinary
// pile and one without layouts. T holds a card all the time, so if it counted itself, its card
// could not be picked up.
TEST_F(MoveRulesTest, PickUpWaitsForTheLinkedPilesToEmpty)
{
    load(stapel(L"T", L"ONLY_ACTIVE_IF_VERK_LEER=\"1\"",
                names(L"VERKN\u00DCPFT", {L"T", L"NOWHERE", L"R", L"W"})) +
         stapel(L"R", L"") + stapel(L"W", L"", L"", NO_LAYOUT));
    const std::vector<Karte*> column = put(L"T", {{ZEHN, PIK}});
    const std::vector<Karte*> reserve = put(L"R", {{ASS, PIK}});
    EXPECT_FALSE(pile(L"T")->canPickUp(column[0])) << "R still holds a card";
    // Fatal, because with the ace still on R the next expectation would fail for the wrong reason.
    // The card itself stays with the fixture until TearDown.
    ASSERT_TRUE(pile(L"R")->removeKarte(reserve[0], true));
    EXPECT_TRUE(pile(L"T")->canPickUp(column[0]))
        << "the pile itself, a missing pile and a pile without layouts do not count";
}

// [SECTION] Dropping a run

TEST_F(MoveRulesTest, FoundationTakesTheAceThenItsSuitInOrder)
{
    // A move needs both sides: the target must name S as source and S must name the target. With
    // both given, the refusals below come from the value and suit rules.
    const std::wstring lists = names(L"QUELLSTAPEL", {L"S"});
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"F", L"G"})) +
         stapel(L"F", L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"ASS\" "
                      L"ACCEPT_KARTEN_FARBE=\"VORHERIGE\" ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\"",
                lists) +
         stapel(L"G", L"ACCEPT_KARTEN_FARBE_LEER=\"HERZ\" ACCEPT_KARTEN_WERT_LEER=\"ASS\" "
                      L"ACCEPT_KARTEN_FARBE=\"HERZ\" ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\"",
                lists));
    // The cards all lie on S, one on the other, and are referred to by index. The runs below are
    // written by hand as a single card at distance 0, because runOf would also bring along the
    // cards on top.
    const std::vector<Karte*> offered =
        put(L"S", {{ASS, PIK}, {ZWEI, HERZ}, {ASS, HERZ}, {DREI, HERZ}, {ZWEI, PIK}});
    Kartenstapel* f = pile(L"F");
    struct Case {
        int card;
        bool expected;
        const char* why;
    };
    // While F is empty the rules ending in _LEER apply, and both suit and value must fit.
    const Case onEmpty[] = {
        {2, true, "the ace of hearts"},
        {0, false, "another ace"},
        {1, false, "a heart that is no ace"},
    };
    for (const Case& c : onEmpty)
        EXPECT_EQ(f->acceptsRun(KartenRun{{offered[c.card], 0}}, nullptr), c.expected) << c.why;

    put(L"F", {{ASS, HERZ}});
    // G has the same rules as F, except that its suit for a filled pile is the fixed HERZ instead
    // of VORHERIGE. That one difference decides about the two of spades.
    put(L"G", {{ASS, HERZ}});
    // With an ace lying there the other pair of rules takes over: the same suit and one value
    // higher, so the 2 fits and the 3 skips a step.
    const Case onAce[] = {
        {1, true, "the two of hearts"},
        {4, false, "the two of spades"},
        {3, false, "the three of hearts"},
    };
    for (const Case& c : onAce)
        EXPECT_EQ(f->acceptsRun(KartenRun{{offered[c.card], 0}}, nullptr), c.expected) << c.why;
    EXPECT_TRUE(pile(L"G")->acceptsRun(KartenRun{{offered[4], 0}}, nullptr))
        << "a fixed suit looks at the card lying there, so a spade passes";
}

// Both piles share the same two rules, and W adds only the wrap-around, which lets a king follow
// an ace as the next lower card.
TEST_F(MoveRulesTest, TableauTakesAlternateColoursDownwards)
{
    const std::wstring rules = L"ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\"";
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"T", L"W"})) +
         stapel(L"T", rules, names(L"QUELLSTAPEL", {L"S"})) +
         stapel(L"W", rules + L" WRAP_AROUND=\"1\"", names(L"QUELLSTAPEL", {L"S"})));
    const std::vector<Karte*> offered = put(L"S", {{NEUN, HERZ}, {NEUN, KREUZ}, {KOENIG, KARO}});
    Karte* ten = put(L"T", {{ZEHN, PIK}})[0];
    put(L"W", {{ASS, PIK}});
    // Without a target card the pile looks among its own free cards for one that takes the run;
    // naming the ten must lead to the same answer.
    EXPECT_TRUE(pile(L"T")->acceptsRun(KartenRun{{offered[0], 0}}, nullptr)) << "a red 9 on a black 10";
    EXPECT_TRUE(pile(L"T")->acceptsRun(KartenRun{{offered[0], 0}}, ten)) << "dropped on the 10";
    EXPECT_FALSE(pile(L"T")->acceptsRun(KartenRun{{offered[1], 0}}, nullptr)) << "a black 9";
    EXPECT_TRUE(pile(L"W")->acceptsRun(KartenRun{{offered[2], 0}}, nullptr)) << "a king on an ace, wrapping";
    EXPECT_FALSE(pile(L"T")->acceptsRun(KartenRun{{offered[2], 0}}, nullptr)) << "not without the wrap";
}

// Each refusing pair lacks one side: NOQUELL is named by S but names no source, and NOZIEL is
// named by T but names no target. The piles have no value or suit rules, so the lists alone
// decide.
TEST_F(MoveRulesTest, SourceAndTargetListsDecideWhereCardsGo)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"T", L"NOQUELL"})) + stapel(L"NOZIEL", L"") +
         stapel(L"T", L"", names(L"QUELLSTAPEL", {L"S", L"NOZIEL"})) + stapel(L"NOQUELL", L""));
    Karte* fromS = put(L"S", {{NEUN, HERZ}})[0];
    Karte* fromNoZiel = put(L"NOZIEL", {{NEUN, HERZ}})[0];
    EXPECT_TRUE(pile(L"T")->acceptsRun(runOf(fromS), nullptr));
    EXPECT_FALSE(pile(L"NOQUELL")->acceptsRun(runOf(fromS), nullptr)) << "an empty source list refuses";
    EXPECT_FALSE(pile(L"T")->acceptsRun(runOf(fromNoZiel), nullptr)) << "the source does not list the target";
    EXPECT_FALSE(pile(L"T")->acceptsRun(KartenRun{}, nullptr)) << "an empty run";

    // A run of no pile (a held run) skips the lists.
    Karte* loose = karte({NEUN, HERZ});
    // The same pile refused the nine of hearts from S. This card lies on no pile, so there is no
    // source to look up in the lists.
    EXPECT_TRUE(pile(L"NOQUELL")->acceptsRun(runOf(loose), nullptr));
}

// A pile with two free cards: a root card carrying two branches of its own.
const std::wstring TWO_BRANCHES = L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT> \"|A|\" \"|B|\" </NEXT></ANORDNUNG>"
                                  L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/><ANORDNUNG NAME=\"B\" MAX_CARDS=\"1\"/>";

// The card moved is always the third one, lying in its own branch on the ten. Without the flag the
// pile's lists are skipped for its own cards, but a free target card must be named; with the flag
// the pile is treated like any source and target and must name itself in both lists.
TEST_F(MoveRulesTest, OwnCardsBackOnTheirPile)
{
    load(stapel(L"T", L"", L"", TWO_BRANCHES) +
         stapel(L"E", L"CAN_EIGENE_KARTEN_AUF_SICH_SELBST_LEGEN=\"1\"", L"", TWO_BRANCHES) +
         stapel(L"L", L"CAN_EIGENE_KARTEN_AUF_SICH_SELBST_LEGEN=\"1\"",
                names(L"QUELLSTAPEL", {L"L"}) + names(L"ZIELSTAPEL", {L"L"}), TWO_BRANCHES));
    // In each pile: c0 at the root, c1 and c2 on it in the two branches (both free).
    struct Case {
        const wchar_t* pile;
        int target; // -1: no target card
        bool expected;
        const char* why;
    };
    const Case cases[] = {
        {L"T", 1, true, "onto the other branch: the empty lists are not asked"},
        {L"T", -1, false, "back on its own pile without a card to lie on"},
        {L"T", 2, false, "onto itself"},
        {L"T", 0, false, "onto a card that is not free"},
        {L"E", 1, false, "with the flag the pile must list itself as source and target"},
        {L"L", 1, true, "listing itself"},
        {L"L", 2, false, "its own first card is no card to lie on"},
    };
    for (const Case& c : cases) {
        const std::vector<Karte*> cards = put(c.pile, {{ZEHN, PIK}, {NEUN, HERZ}, {NEUN, KARO}});
        // Both nines must lie directly on the ten. If they formed a chain instead, the first nine
        // would not be free and the cases would test something else.
        ASSERT_EQ(cards[0]->getKartenAbove().size(), 2u) << "the fixture layout";
        Karte* target = c.target < 0 ? nullptr : cards[c.target];
        EXPECT_EQ(pile(c.pile)->acceptsRun(runOf(cards[2]), target), c.expected) << c.why;
        // Empties the pile so that the next case on it starts from the same layout; the cards
        // remain in m_karten.
        for (Karte* card : cards)
            pile(c.pile)->removeKarte(card, true);
    }
}

TEST_F(MoveRulesTest, RunSizeLimits)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"ONE", L"FULL"})) +
         stapel(L"ONE", L"ACCEPT_STAPEL_SIZE=\"1\"", names(L"QUELLSTAPEL", {L"S"})) +
         stapel(L"FULL", L"MIN_ACCEPT_STAPEL_SIZE=\"13\"", names(L"QUELLSTAPEL", {L"S"})));
    std::vector<K> suit;
    // The loop stops at the value below ASS, so Wert must be able to hold it. The king gets index
    // 0 and the ace index 12, and the run from index i has 13 - i cards: three from s[10], twelve
    // from s[1].
    for (Wert w = KOENIG; w >= ASS; --w)
        suit.push_back({w, PIK});
    const std::vector<Karte*> s = put(L"S", suit);
    EXPECT_FALSE(pile(L"ONE")->acceptsRun(runOf(s[10]), nullptr)) << "three cards, one allowed";
    EXPECT_TRUE(pile(L"ONE")->acceptsRun(runOf(s[12]), nullptr));
    EXPECT_TRUE(pile(L"FULL")->acceptsRun(runOf(s[0]), nullptr)) << "thirteen cards";
    EXPECT_FALSE(pile(L"FULL")->acceptsRun(runOf(s[1]), nullptr)) << "twelve cards";
}

// The room is the sum over the layouts that can be reached, with a layout shared by two branches
// entered once.
TEST_F(MoveRulesTest, RoomCountsEachLayoutOnce)
{
    // R holds one card; A and B hold none and both lead to C, which has room for one card.
    // Counted along both paths C would offer room for two.
    const std::wstring diamond =
        L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT> \"|A|\" \"|B|\" </NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"0\"><NEXT> \"|C|\" </NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"B\" MAX_CARDS=\"0\"><NEXT> \"|C|\" </NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"C\" MAX_CARDS=\"1\"/>";
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"P"})) + stapel(L"P", L"", names(L"QUELLSTAPEL", {L"S"}), diamond));
    // The king fills R, which leaves the one place in C. With R free as well there would be two
    // places, and the refusal below would no longer show how C is counted.
    put(L"P", {{KOENIG, HERZ}});
    const std::vector<Karte*> s = put(L"S", {{DREI, PIK}, {ZWEI, PIK}});
    EXPECT_FALSE(pile(L"P")->acceptsRun(runOf(s[0]), nullptr)) << "two cards, room for one";
    EXPECT_TRUE(pile(L"P")->acceptsRun(runOf(s[1]), nullptr));
}

// T and J refuse every suit and value, empty or not, so each acceptance here must come from an
// exception: a wildcard source, a joker lying there or a joker dropped.
TEST_F(MoveRulesTest, JokersAndWildcardPilesSkipTheRules)
{
    const std::wstring nothing = L"ACCEPT_KARTEN_FARBE=\"NICHTS\" ACCEPT_KARTEN_WERT=\"NICHTS\" "
                                 L"ACCEPT_KARTEN_FARBE_LEER=\"NICHTS\" ACCEPT_KARTEN_WERT_LEER=\"NICHTS\"";
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"T", L"J"})) +
         stapel(L"WILD", L"STAPELTYP=\"WILDCARD\"", names(L"ZIELSTAPEL", {L"T"})) +
         stapel(L"T", nothing, names(L"QUELLSTAPEL", {L"S", L"WILD"})) +
         stapel(L"J", nothing, names(L"QUELLSTAPEL", {L"S"})));
    const std::vector<Karte*> s = put(L"S", {{NEUN, HERZ}, {ACHT, HERZ}});
    Karte* wild = put(L"WILD", {{VIER, KREUZ}})[0];
    put(L"T", {{ZEHN, PIK}});
    Karte* jokerOnJ = put(L"J", {{ZEHN, PIK}})[0];
    jokerOnJ->setJoker(true);

    EXPECT_FALSE(pile(L"T")->acceptsRun(runOf(s[1]), nullptr)) << "the rules refuse everything";
    EXPECT_TRUE(pile(L"T")->acceptsRun(runOf(wild), nullptr)) << "from a wildcard pile";
    EXPECT_TRUE(pile(L"J")->acceptsRun(runOf(s[1]), nullptr)) << "onto a joker";
    EXPECT_TRUE(pile(L"J")->acceptsRun(runOf(s[1]), jokerOnJ)) << "dropped on a joker";
    // Comes after the checks with the plain eight, since a joker would pass on T and J by itself
    // and hide what those checks are about.
    s[1]->setJoker(true);
    EXPECT_TRUE(pile(L"T")->acceptsRun(runOf(s[1]), nullptr)) << "a joker dropped";
    // The lists are asked before the joker exception: S does not name WILD as a target, and WILD
    // names no source.
    EXPECT_FALSE(pile(L"WILD")->acceptsRun(runOf(s[1]), nullptr)) << "but not where the lists forbid it";
}

// Neither target has value or suit rules, and such a pile takes a nine on a nine in
// OwnCardsBackOnTheirPile, so the refusals come from the state of the card lying there. A pile
// whose one free card cannot be used is not treated as empty either.
TEST_F(MoveRulesTest, LockedOrFaceDownCardsTakeNothing)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"DOWN", L"LOCKED"})) +
         stapel(L"DOWN", L"", names(L"QUELLSTAPEL", {L"S"})) +
         stapel(L"LOCKED", L"", names(L"QUELLSTAPEL", {L"S"})));
    Karte* nine = put(L"S", {{NEUN, HERZ}})[0];
    put(L"DOWN", {{ZEHN, PIK, false}});
    Karte* locked = put(L"LOCKED", {{ZEHN, PIK}})[0];
    lock(locked);
    EXPECT_FALSE(pile(L"DOWN")->acceptsRun(runOf(nine), nullptr)) << "the only free card lies face down";
    EXPECT_FALSE(pile(L"LOCKED")->acceptsRun(runOf(nine), nullptr)) << "the only free card is locked";
    EXPECT_FALSE(pile(L"LOCKED")->acceptsRun(runOf(nine), locked)) << "dropped on the locked card";
}

// Both runs begin with a nine of hearts, which fits the ten of spades, so the answers differ
// because of the second card or the lock. The pile's accept rules are applied again to each step
// inside the run.
TEST_F(MoveRulesTest, TheDroppedRunIsCheckedInItself)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"T"})) + stapel(L"S2", L"", names(L"ZIELSTAPEL", {L"T"})) +
         stapel(L"T", L"ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\"",
                names(L"QUELLSTAPEL", {L"S", L"S2"})));
    const std::vector<Karte*> wrong = put(L"S", {{NEUN, HERZ}, {ACHT, KARO}});
    const std::vector<Karte*> right = put(L"S2", {{NEUN, HERZ}, {ACHT, KREUZ}});
    put(L"T", {{ZEHN, PIK}});
    Kartenstapel* t = pile(L"T");
    EXPECT_TRUE(t->acceptsRun(runOf(right[0]), nullptr));
    EXPECT_FALSE(t->acceptsRun(runOf(wrong[0]), nullptr)) << "a red 8 on a red 9";
    // Done after the accepting check, because the same run is used for both. The lock sits on the
    // nine, which carries the eight.
    lock(right[0]);
    EXPECT_FALSE(t->acceptsRun(runOf(right[0]), nullptr)) << "a locked card carries a card";

    t->setAcceptStapelCheck(false);
    EXPECT_TRUE(t->acceptsRun(runOf(wrong[0]), nullptr)) << "without the check only the first card counts";
}

// On an empty pile STAPEL_MINUS asks for a complete falling sequence from king to ace in one drop.
// The two refused runs each miss one part of that: the length or the ace at the end.
TEST_F(MoveRulesTest, WholeSuitOnAnEmptyFoundation)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"F"})) + stapel(L"S2", L"", names(L"ZIELSTAPEL", {L"F"})) +
         stapel(L"F", L"ACCEPT_KARTEN_WERT_LEER=\"STAPEL_MINUS\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" "
                      L"ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\"",
                names(L"QUELLSTAPEL", {L"S", L"S2"})));
    std::vector<K> suit;
    for (Wert w = KOENIG; w >= ASS; --w)
        suit.push_back({w, PIK});
    const std::vector<Karte*> whole = put(L"S", suit);
    // Changing the last entry keeps thirteen cards, so the length cannot be the reason for the
    // refusal. The run now ends 3, 2, 2.
    suit.back().wert = ZWEI; // the ace is missing, a second two in its place
    const std::vector<Karte*> broken = put(L"S2", suit);
    EXPECT_TRUE(pile(L"F")->acceptsRun(runOf(whole[0]), nullptr));
    EXPECT_FALSE(pile(L"F")->acceptsRun(runOf(whole[1]), nullptr)) << "twelve cards";
    EXPECT_FALSE(pile(L"F")->acceptsRun(runOf(broken[0]), nullptr)) << "no ace at the end";
}

// [SECTION] Pair piles and the value range

TEST_F(MoveRulesTest, PairPileAddsUpToThirteen)
{
    load(stapel(L"S", L"", names(L"ZIELSTAPEL", {L"P"})) +
         stapel(L"P", L"PAIRS=\"1\" ACCEPT_KARTEN_WERT=\"gK\u00D6NIG\" ACCEPT_KARTEN_WERT_LEER=\"gK\u00D6NIG\"",
                names(L"QUELLSTAPEL", {L"S"}), L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"/>"));
    Kartenstapel* p = pile(L"P");
    Karte* six = karte({SECHS, PIK});
    Karte* seven = karte({SIEBEN, HERZ});
    Karte* five = karte({FUENF, HERZ});
    Karte* king = karte({KOENIG, HERZ});
    Karte* otherKing = karte({KOENIG, KREUZ});
    // matchesRule takes a run as its last argument; it stays empty here, as the pair rule is asked
    // about two single cards.
    const KartenRun none;
    // The values must add up to 13: 6 + 7 does, 5 + 7 gives 12. A king is worth 13 alone, so it
    // passes with no partner and also with another king, but not with a 6. FARBE_ALLES keeps the
    // suits out of it.
    EXPECT_TRUE(p->matchesRule(six, seven, FARBE_ALLES, p->getAcceptKartenWert(), none)) << "6 + 7";
    EXPECT_FALSE(p->matchesRule(five, seven, FARBE_ALLES, p->getAcceptKartenWert(), none)) << "5 + 7";
    EXPECT_TRUE(p->matchesRule(king, otherKing, FARBE_ALLES, p->getAcceptKartenWert(), none)) << "two kings";
    EXPECT_TRUE(p->matchesRule(king, nullptr, FARBE_ALLES, p->getAcceptKartenWert(), none)) << "a king alone";
    EXPECT_FALSE(p->matchesRule(king, six, FARBE_ALLES, p->getAcceptKartenWert(), none)) << "a king and a 6";

    // A full pair pile still takes a partner: the pair leaves it.
    put(L"P", {{SIEBEN, KARO}});
    const std::vector<Karte*> s = put(L"S", {{SECHS, KREUZ}, {SIEBEN, PIK}});
    // 6 + 7 is 13, while 7 + 7 is 14. The run is written by hand because runOf(s[0]) would include
    // the seven lying on the six.
    EXPECT_TRUE(p->acceptsRun(KartenRun{{s[0], 0}}, nullptr)) << "a 6 for the 7";
    EXPECT_FALSE(p->acceptsRun(KartenRun{{s[1], 0}}, nullptr)) << "a 7 for the 7";
}

// The pile names no sources or targets; ACCEPT_INNERHALB_STAPEL allows the drop within it. Places
// are counted along the chain, so the distance is the difference of the indexes, and it must be 1
// or 3 before a shared suit or value helps.
TEST_F(MoveRulesTest, AccordionPairsOneOrThreePlacesToTheLeft)
{
    load(stapel(L"A", L"PAIRS=\"1\" ACCEPT_INNERHALB_STAPEL=\"1\" ACCEPT_KARTEN_FARBE=\"PAIR_ACCORDION\" "
                      L"ACCEPT_KARTEN_WERT=\"PAIR_ACCORDION\""));
    const std::vector<Karte*> row = put(L"A", {{NEUN, KARO}, {ZWEI, HERZ}, {NEUN, KREUZ}, {VIER, HERZ}, {NEUN, HERZ}});
    struct Case {
        int card;
        int target;
        bool expected;
        const char* why;
    };
    // From index 4, the targets 3 and 1 are one and three places away and are hearts too. The
    // targets 2 and 0 are nines like the card moved, but two and four places away. The four of
    // hearts on the nine of clubs has the right distance and no match.
    const Case cases[] = {
        {4, 3, true, "one place, the same suit"},
        {4, 2, false, "two places, although of the same value"},
        {4, 1, true, "three places, the same suit"},
        {4, 0, false, "four places, although of the same value"},
        {3, 2, false, "one place, nothing in common"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pile(L"A")->acceptsRun(KartenRun{{row[c.card], 0}}, row[c.target]), c.expected) << c.why;
}

// The direction depends on how many cards lie there, compared with the length of the range, which
// is 3. On UP the 2 is the second card, so a 3 must follow; on DOWN the 3 is the third, so the
// chain turns and a 2 must follow.
TEST_F(MoveRulesTest, UpThenDownTurnsByTheDepthOfTheCardLainOn)
{
    // The range ASS to 3: a chain runs A, 2, 3 up, then 2, A down.
    const std::wstring rules = L"WRAP_MODE=\"ASS 3\" ACCEPT_KARTEN_WERT=\"PLUS_THEN_MINUS\"";
    // Neither pile has source or target lists. That works because the cards dropped below are
    // loose, and a run of no pile skips the lists.
    load(stapel(L"UP", rules) + stapel(L"DOWN", rules));
    put(L"UP", {{ASS, PIK}, {ZWEI, PIK}});
    put(L"DOWN", {{ASS, PIK}, {ZWEI, PIK}, {DREI, PIK}});
    Karte* two = karte({ZWEI, HERZ});
    Karte* three = karte({DREI, HERZ});
    Karte* four = karte({VIER, HERZ});
    EXPECT_TRUE(pile(L"UP")->acceptsRun(runOf(three), nullptr)) << "rising while the 2 lies second";
    EXPECT_FALSE(pile(L"UP")->acceptsRun(runOf(two), nullptr));
    EXPECT_TRUE(pile(L"DOWN")->acceptsRun(runOf(two), nullptr)) << "falling after the top of the range";
    // A 4 would go on rising, but the chain already turned at the 3.
    EXPECT_FALSE(pile(L"DOWN")->acceptsRun(runOf(four), nullptr));
}

} // namespace

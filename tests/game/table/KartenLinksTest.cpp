// Card links and cards entering and leaving piles: the link operations keep the below and
// above lists symmetric (never a card on itself, never twice), cutting a card out closes the
// gap, a moved run keeps its inner links, a pile's relink makes each card lie on the one before
// it across chained and pyramid layouts with slot numbers running on, a full pile refuses a
// card and leaves it where it was, and pair piles send pairs to a goal pile or refuse the card.

#include "game/table/Anordnung.h"
#include "game/table/DealRandom.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"

#include "engine/core/CRandom.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// A fresh style manager (one style, one card set) and card manager; the cards a test makes
// are released at its end, the piles with the card manager.
class KartenLinksTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        Lanthorn::XMLNode styles;
        ASSERT_TRUE(Lanthorn::readXML(
            styles, L"<STYLES><STYLE NAME=\"S\"/><KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/></STYLES>", 1));
        StyleManager::getInstance()->load(styles);
        ASSERT_NE(StyleManager::getInstance()->getStyle(), nullptr);
        StyleManager::getInstance()->getStyle()->anordnenSpeed = 0.0f;
    }

    void TearDown() override
    {
        Kartenmanager::destroyInstance();
        for (Karte* karte : m_karten)
            karte->release();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Loads pile nodes as the content of a variant file.
    static void load(const std::wstring& piles)
    {
        Lanthorn::XMLNode root;
        ASSERT_TRUE(Lanthorn::readXML(root, L"<SOLITAIRE>" + piles + L"</SOLITAIRE>", 1));
        km()->load(root, L"links.sol");
    }

    static Kartenstapel* pile(const std::wstring& name)
    {
        Kartenstapel* stapel = km()->findStapel(name);
        EXPECT_NE(stapel, nullptr) << "no pile named in the fixture";
        return stapel;
    }

    // A face-up card of the given value and suit.
    Karte* karte(Wert wert = 0, Farbe farbe = FARBE_HERZ)
    {
        auto* karte = new Karte(wert, farbe, 0, unsigned(m_karten.size()));
        karte->setVisible(true, 0.0f, 0.0f);
        m_karten.push_back(karte);
        return karte;
    }

    // `count` cards (values 0, 1, 2, ...) added to the pile with relink, bottom first.
    std::vector<Karte*> fill(Kartenstapel* stapel, int count)
    {
        std::vector<Karte*> added;
        for (int i = 0; i < count; ++i) {
            added.push_back(karte(Wert(i % 13)));
            EXPECT_TRUE(stapel->addKarte(added.back(), nullptr, true, true)) << "card " << i;
        }
        return added;
    }

    std::vector<Karte*> m_karten;
};

bool holds(const std::vector<Karte*>& list, const Karte* karte)
{
    return std::find(list.begin(), list.end(), karte) != list.end();
}

// Every card of `karten` has a symmetric graph: x lies on y exactly when y carries x, no card
// is linked to itself, none twice.
void expectSymmetric(const std::vector<Karte*>& karten)
{
    for (Karte* karte : karten) {
        const std::wstring who = karte->getName();
        for (auto* list : {&karte->getKartenAbove(), &karte->getKartenBelow()}) {
            std::vector<Karte*> sorted = *list;
            std::sort(sorted.begin(), sorted.end());
            EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << who << " linked twice";
            EXPECT_FALSE(holds(*list, karte)) << who << " linked to itself";
        }
        for (Karte* above : karte->getKartenAbove())
            EXPECT_TRUE(holds(above->getKartenBelow(), karte)) << above->getName() << " does not list " << who;
        for (Karte* below : karte->getKartenBelow())
            EXPECT_TRUE(holds(below->getKartenAbove(), karte)) << below->getName() << " does not list " << who;
    }
}

// Asserts that the cards form one chain, each lying on the one before it and on nothing else.
void expectChain(const std::vector<Karte*>& karten)
{
    for (size_t i = 0; i < karten.size(); ++i) {
        const std::vector<Karte*> below = i == 0 ? std::vector<Karte*>{} : std::vector<Karte*>{karten[i - 1]};
        const std::vector<Karte*> above =
            i + 1 == karten.size() ? std::vector<Karte*>{} : std::vector<Karte*>{karten[i + 1]};
        EXPECT_EQ(karten[i]->getKartenBelow(), below) << "card " << i;
        EXPECT_EQ(karten[i]->getKartenAbove(), above) << "card " << i;
    }
}

std::vector<int> slotsOf(const std::vector<Karte*>& karten)
{
    std::vector<int> slots;
    for (Karte* karte : karten)
        slots.push_back(karte->getSlotNumber());
    return slots;
}

// The pile's cards, bottom first.
std::vector<Karte*> kartenOn(const Kartenstapel* stapel)
{
    std::vector<Karte*> karten;
    stapel->getKarten(karten, true, true);
    return karten;
}

// [SECTION] Links between cards

TEST_F(KartenLinksTest, LinkAndUnlinkKeepBothListsInStep)
{
    Karte* a = karte();
    Karte* b = karte();
    Karte* c = karte();

    a->linkAbove(b);
    a->linkAbove(b); // twice: still one entry
    b->linkBelow(a); // the mirror of the same link
    a->linkAbove(a); // a card never lies on itself
    c->linkBelow(a);
    EXPECT_EQ(a->getKartenAbove(), (std::vector<Karte*>{b, c}));
    EXPECT_EQ(b->getKartenBelow(), std::vector<Karte*>{a});
    EXPECT_EQ(c->getKartenBelow(), std::vector<Karte*>{a});
    expectSymmetric({a, b, c});

    a->unlinkAbove(b);
    c->unlinkBelow(a);
    for (Karte* k : {a, b, c}) {
        EXPECT_TRUE(k->getKartenAbove().empty());
        EXPECT_TRUE(k->getKartenBelow().empty());
    }
    a->unlinkAbove(b); // no such link: nothing happens
    EXPECT_TRUE(a->getKartenAbove().empty());
}

TEST_F(KartenLinksTest, UnlinkTakesTheOffsetOfThatLinkAlong)
{
    // A held card carrying two cards: after one goes, the other still follows at its own
    // offset, not at the offset of the card that went.
    Karte* held = karte();
    Karte* gone = karte();
    Karte* kept = karte();
    held->moveTo(D3DXVECTOR2(0.0f, 0.0f), 0.0f, 0.0f);
    gone->moveTo(D3DXVECTOR2(5.0f, 5.0f), 0.0f, 0.0f);
    kept->moveTo(D3DXVECTOR2(0.0f, 20.0f), 0.0f, 0.0f);
    held->linkAbove(gone);
    held->linkAbove(kept);
    held->updateLinkOffsets();
    kept->updateLinkOffsets();
    gone->updateLinkOffsets();

    held->unlinkAbove(gone);
    held->moveTo(D3DXVECTOR2(100.0f, 0.0f), 0.0f, 0.0f);
    held->rearrange(0.0f);
    D3DXVECTOR2 at;
    kept->getPosition(at, false);
    EXPECT_FLOAT_EQ(at.x, 100.0f);
    EXPECT_FLOAT_EQ(at.y, 20.0f);
}

TEST_F(KartenLinksTest, DetachWithBridgeClosesTheGap)
{
    // A column: the card under the removed one carries the card that lay on it.
    Karte* a = karte();
    Karte* b = karte();
    Karte* c = karte();
    a->linkAbove(b);
    b->linkAbove(c);
    b->detachLinks(true, true, true);
    EXPECT_TRUE(b->getKartenAbove().empty());
    EXPECT_TRUE(b->getKartenBelow().empty());
    EXPECT_EQ(a->getKartenAbove(), std::vector<Karte*>{c});
    EXPECT_EQ(c->getKartenBelow(), std::vector<Karte*>{a});

    // A pyramid: each card under the removed one carries each card that lay on it.
    Karte* x = karte();
    Karte* y = karte();
    Karte* m = karte();
    Karte* p = karte();
    Karte* q = karte();
    x->linkAbove(m);
    y->linkAbove(m);
    m->linkAbove(p);
    m->linkAbove(q);
    m->detachLinks(true, true, true);
    EXPECT_EQ(x->getKartenAbove(), (std::vector<Karte*>{p, q}));
    EXPECT_EQ(y->getKartenAbove(), (std::vector<Karte*>{p, q}));
    EXPECT_EQ(p->getKartenBelow(), (std::vector<Karte*>{x, y}));
    expectSymmetric({a, b, c, x, y, m, p, q});
}

TEST_F(KartenLinksTest, DetachWithoutBridgeCutsOnlyTheChosenSides)
{
    struct Case {
        bool below;
        bool above;
        bool aCarriesB; // after b is detached
        bool bCarriesC;
    };
    const Case cases[] = {
        {true, false, false, true},
        {false, true, true, false},
        {true, true, false, false},
        {false, false, true, true},
    };
    for (const Case& cut : cases) {
        Karte* a = karte();
        Karte* b = karte();
        Karte* c = karte();
        a->linkAbove(b);
        b->linkAbove(c);
        b->detachLinks(false, cut.below, cut.above);
        EXPECT_EQ(holds(a->getKartenAbove(), b), cut.aCarriesB) << cut.below << cut.above;
        EXPECT_EQ(holds(b->getKartenAbove(), c), cut.bCarriesC) << cut.below << cut.above;
        EXPECT_FALSE(holds(a->getKartenAbove(), c)) << "no bridge without the bridge flag";
        expectSymmetric({a, b, c});
    }
}

TEST_F(KartenLinksTest, UnlinkByRunKeepsOrDropsTheRunsOwnLinks)
{
    // t <- x <- y <- z: the run [x, y] leaves t and z behind.
    Karte* t = karte();
    Karte* x = karte();
    Karte* y = karte();
    Karte* z = karte();
    t->linkAbove(x);
    x->linkAbove(y);
    y->linkAbove(z);
    const std::vector<Karte::KarteDistance> run{{x, 0}, {y, 1}};

    x->unlinkByRun(run, true);
    y->unlinkByRun(run, true);
    EXPECT_TRUE(x->getKartenBelow().empty());
    EXPECT_EQ(x->getKartenAbove(), std::vector<Karte*>{y});
    EXPECT_TRUE(y->getKartenAbove().empty());
    EXPECT_TRUE(t->getKartenAbove().empty());
    EXPECT_TRUE(z->getKartenBelow().empty());

    x->linkBelow(t);
    x->unlinkByRun(run, false); // the links inside the run go, those outside stay
    EXPECT_EQ(x->getKartenBelow(), std::vector<Karte*>{t});
    EXPECT_TRUE(x->getKartenAbove().empty());
    expectSymmetric({t, x, y, z});
}

// [SECTION] Piles: adding, removing and relinking

TEST_F(KartenLinksTest, CardsAddedToAColumnLieEachOnThePrevious)
{
    load(L"<STAPEL NAME=\"T\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    Kartenstapel* t = pile(L"T");
    const std::vector<Karte*> added = fill(t, 4);

    EXPECT_EQ(kartenOn(t), added);
    expectChain(added);
    EXPECT_EQ(slotsOf(added), (std::vector<int>{0, 1, 2, 3}));
    for (Karte* k : added) {
        EXPECT_EQ(k->getStapel(), t);
        EXPECT_EQ(k->getStapelName(), L"T");
    }
}

TEST_F(KartenLinksTest, MovingARunOfThreeOntoAnotherPile)
{
    load(L"<STAPEL NAME=\"S\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"T\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    Kartenstapel* s = pile(L"S");
    Kartenstapel* t = pile(L"T");
    const std::vector<Karte*> source = fill(s, 5);
    const std::vector<Karte*> target = fill(t, 2);
    const std::vector<Karte::KarteDistance> run{{source[2], 0}, {source[3], 1}, {source[4], 2}};

    // A move: out of the source without relink, cut from what stays behind, onto the target.
    for (const Karte::KarteDistance& entry : run) {
        ASSERT_TRUE(s->removeKarte(entry.first, false));
        EXPECT_EQ(entry.first->getStapel(), nullptr);
        entry.first->unlinkByRun(run, true);
    }
    s->relink();
    ASSERT_TRUE(t->addRun(run, target[1]));

    const std::vector<Karte*> expected{target[0], target[1], source[2], source[3], source[4]};
    EXPECT_EQ(kartenOn(t), expected);
    expectChain(expected);
    EXPECT_EQ(slotsOf(expected), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(source[1]->getKartenAbove().empty()) << "the source's new top card is free";
    expectChain({source[0], source[1]});
    expectSymmetric(m_karten);
}

TEST_F(KartenLinksTest, RemovingACardThePileDoesNotHoldChangesNothing)
{
    load(L"<STAPEL NAME=\"A\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"B\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"NONE\"/>");
    Karte* onA = fill(pile(L"A"), 1).front();
    EXPECT_FALSE(pile(L"B")->removeKarte(onA, true));
    EXPECT_FALSE(pile(L"NONE")->removeKarte(onA, true));
    EXPECT_EQ(onA->getStapel(), pile(L"A"));
    EXPECT_EQ(kartenOn(pile(L"A")), std::vector<Karte*>{onA});
}

TEST_F(KartenLinksTest, CardsOutliveTheirPile)
{
    // The table is cleared piles first: the cards then lie on no pile and can still be laid out.
    load(L"<STAPEL NAME=\"T\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>");
    const std::vector<Karte*> added = fill(pile(L"T"), 2);
    km()->reset();
    for (Karte* k : added) {
        EXPECT_EQ(k->getStapel(), nullptr);
        k->rearrange(0.0f);
    }
}

TEST_F(KartenLinksTest, ChainedLayoutsContinueTheChainAndTheSlots)
{
    load(L"<STAPEL NAME=\"T\">"
         L"<ANORDNUNG NAME=\"L1\" MAX_CARDS=\"2\"><NEXT> \"|L2|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"L2\" MAX_CARDS=\"-1\"/></STAPEL>");
    Kartenstapel* t = pile(L"T");
    const std::vector<Karte*> added = fill(t, 4);

    Kartenstapel::Anordnung* second = t->findAnordnung(L"L2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getKarten(), (std::vector<Karte*>{added[2], added[3]}));
    expectChain(added); // the first card of L2 lies on the last card of L1
    EXPECT_EQ(slotsOf(added), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(KartenLinksTest, ACardPutOnACardGoesToThatCardsLayout)
{
    // R carries two branches A and B: a card put on B's card joins B, a card put on the pile
    // joins the branch with fewer cards.
    load(L"<STAPEL NAME=\"F\">"
         L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT> \"|A|\" \"|B|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/><ANORDNUNG NAME=\"B\" MAX_CARDS=\"-1\"/></STAPEL>");
    Kartenstapel* f = pile(L"F");
    const std::vector<Karte*> added = fill(f, 3); // R, A, B
    Karte* onB = karte();
    ASSERT_TRUE(f->addKarte(onB, added[2], true, true));
    EXPECT_EQ(f->findAnordnung(L"B")->getKarten(), (std::vector<Karte*>{added[2], onB}));
    EXPECT_EQ(onB->getKartenBelow(), std::vector<Karte*>{added[2]});

    Karte* anywhere = karte();
    ASSERT_TRUE(f->addKarte(anywhere, nullptr, true, true));
    EXPECT_EQ(f->findAnordnung(L"A")->getKarten(), (std::vector<Karte*>{added[1], anywhere}));
    EXPECT_EQ(added[0]->getKartenAbove(), (std::vector<Karte*>{added[1], added[2]}));
    expectSymmetric(m_karten);
}

TEST_F(KartenLinksTest, APyramidCardLiesOnBothCardsBeforeIt)
{
    // TOP carries LEFT and RIGHT, which both carry TIP: the tip card lies on two cards, and
    // the pile lists it once.
    load(L"<STAPEL NAME=\"P\" ROOT_ANORDNUNG=\"TOP\">"
         L"<ANORDNUNG NAME=\"TOP\" MAX_CARDS=\"1\"><NEXT> \"|LEFT|\" \"|RIGHT|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"LEFT\" MAX_CARDS=\"1\"><NEXT> \"|TIP|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"RIGHT\" MAX_CARDS=\"1\"><NEXT> \"|TIP|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"TIP\" MAX_CARDS=\"1\"/></STAPEL>");
    Kartenstapel* p = pile(L"P");
    const std::vector<Karte*> added = fill(p, 4);
    Karte* top = added[0];
    Karte* tip = added[3];

    EXPECT_EQ(p->getKartenCount(), 4u);
    EXPECT_EQ(top->getKartenAbove().size(), 2u);
    ASSERT_EQ(tip->getKartenBelow().size(), 2u);
    EXPECT_TRUE(holds(tip->getKartenBelow(), added[1]));
    EXPECT_TRUE(holds(tip->getKartenBelow(), added[2]));
    expectSymmetric(added);

    std::vector<Karte*> free;
    p->getFreeKarten(free);
    EXPECT_EQ(free, std::vector<Karte*>{tip});

    // The pile is full: a fifth card is refused and stays where it was.
    Karte* extra = karte();
    EXPECT_FALSE(p->hasRoomFor(1));
    EXPECT_FALSE(p->addKarte(extra, nullptr, true, false));
    EXPECT_EQ(extra->getStapel(), nullptr);
    EXPECT_TRUE(extra->getKartenBelow().empty());

    // Taking the tip out frees both cards it lay on.
    ASSERT_TRUE(p->removeKarte(tip, true));
    p->getFreeKarten(free);
    EXPECT_EQ(free, (std::vector<Karte*>{added[1], added[2]}));
    EXPECT_TRUE(added[1]->getKartenAbove().empty());
}

TEST_F(KartenLinksTest, AFullPileRefusesACardAndLeavesItOnItsPile)
{
    load(L"<STAPEL NAME=\"FULL\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"/></STAPEL>"
         L"<STAPEL NAME=\"HOME\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"NOLAYOUT\"/>");
    fill(pile(L"FULL"), 1);
    Karte* k = fill(pile(L"HOME"), 2).back();

    for (const wchar_t* name : {L"FULL", L"NOLAYOUT"}) {
        EXPECT_FALSE(pile(name)->hasRoomFor(1)) << name;
        EXPECT_FALSE(pile(name)->addKarte(k, nullptr, true, false)) << name;
        EXPECT_EQ(k->getStapel(), pile(L"HOME")) << name;
        EXPECT_EQ(kartenOn(pile(L"HOME")).back(), k) << name;
    }
    // A run larger than the room is refused before any card is touched.
    const std::vector<Karte::KarteDistance> run{{karte(), 0}, {karte(), 1}};
    EXPECT_FALSE(pile(L"FULL")->addRun(run, nullptr));
    EXPECT_FALSE(pile(L"NOLAYOUT")->addRun(run, nullptr));
    EXPECT_EQ(run[0].first->getStapel(), nullptr);
    EXPECT_EQ(pile(L"FULL")->getKartenCount(), 1u);
}

TEST_F(KartenLinksTest, SetAllVisibleTurnsEveryCardOfEveryLayout)
{
    load(L"<STAPEL NAME=\"T\">"
         L"<ANORDNUNG NAME=\"L1\" MAX_CARDS=\"1\"><NEXT> \"|L2|\" </NEXT></ANORDNUNG>"
         L"<ANORDNUNG NAME=\"L2\" MAX_CARDS=\"-1\"/></STAPEL>");
    Kartenstapel* t = pile(L"T");
    const std::vector<Karte*> added = fill(t, 3);
    t->setAllVisible(false, 0.0f);
    for (Karte* k : added)
        EXPECT_FALSE(k->isVisible());
    std::vector<Karte*> faceUp;
    t->getKarten(faceUp, false, true);
    EXPECT_TRUE(faceUp.empty());
}

// [SECTION] Pair piles

TEST_F(KartenLinksTest, APairGoesWithTheFirstFreeCardToAGoalThatTheGeneratorPicks)
{
    load(L"<STAPEL NAME=\"G1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"G2\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"P\" PAIRS=\"1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/>" +
         names(L"PAIR_GOAL", {L"G1", L"G2"}) + L"</STAPEL>");
    Kartenstapel* p = pile(L"P");
    for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Karte* first = karte(5);
        ASSERT_TRUE(p->addKarte(first, nullptr, true, true)); // no pairing: it just lies there
        Karte* second = karte(6);

        Lanthorn::crtSrand(seed);
        std::vector<std::wstring> order{L"G1", L"G2"};
        dealShuffle(order);
        Kartenstapel* expectedGoal = pile(order.front());
        const unsigned before = expectedGoal->getKartenCount();

        Lanthorn::crtSrand(seed);
        EXPECT_TRUE(p->addKarte(second, nullptr, true, false)) << seed;
        EXPECT_TRUE(p->isEmpty()) << seed;
        EXPECT_EQ(first->getStapel(), expectedGoal) << seed;
        EXPECT_EQ(second->getStapel(), expectedGoal) << seed;
        EXPECT_EQ(expectedGoal->getKartenCount(), before + 2) << seed;
    }
    expectSymmetric(m_karten);
}

TEST_F(KartenLinksTest, APairDropWithoutAnExistingGoalIsRefused)
{
    // Dropped on a card of its own pair pile whose goal names no pile: no pair forms, the card
    // lies nowhere new and the card dropped on stays.
    load(L"<STAPEL NAME=\"P\" PAIRS=\"1\" ACCEPT_INNERHALB_STAPEL=\"1\">"
         L"<ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/>" +
         names(L"PAIR_GOAL", {L"MISSING"}) + L"</STAPEL>");
    Kartenstapel* p = pile(L"P");
    Karte* onto = fill(p, 1).front();
    Karte* dropped = karte(7);
    EXPECT_FALSE(p->addKarte(dropped, onto, true, false));
    EXPECT_EQ(dropped->getStapel(), nullptr);
    EXPECT_EQ(onto->getStapel(), p);
    EXPECT_EQ(kartenOn(p), std::vector<Karte*>{onto});
}

TEST_F(KartenLinksTest, AFullPairPileWithoutPartnerOrGoalRefusesTheCard)
{
    load(L"<STAPEL NAME=\"G\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"EMPTYFULL\" PAIRS=\"1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"0\"/>" +
         names(L"PAIR_GOAL", {L"G"}) + L"</STAPEL>" +
         L"<STAPEL NAME=\"NOGOAL\" PAIRS=\"1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"/></STAPEL>");
    Karte* k = karte();
    EXPECT_FALSE(pile(L"EMPTYFULL")->addKarte(k, nullptr, true, false)) << "no partner";
    fill(pile(L"NOGOAL"), 1);
    EXPECT_FALSE(pile(L"NOGOAL")->addKarte(k, nullptr, true, false)) << "no goal";
    EXPECT_EQ(k->getStapel(), nullptr);
    EXPECT_EQ(pile(L"G")->getKartenCount(), 0u);
}

TEST_F(KartenLinksTest, APairPileWithoutRoomStillPairsTheCard)
{
    load(L"<STAPEL NAME=\"G\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"P\" PAIRS=\"1\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"1\"/>" +
         names(L"PAIR_GOAL", {L"G"}) + L"</STAPEL>");
    Karte* partner = fill(pile(L"P"), 1).front();
    Karte* k = karte(3);
    EXPECT_TRUE(pile(L"P")->addKarte(k, nullptr, true, false)) << "the card found a place: the goal";
    EXPECT_EQ(k->getStapel(), pile(L"G"));
    EXPECT_EQ(partner->getStapel(), pile(L"G"));
    EXPECT_TRUE(pile(L"P")->isEmpty());
}

TEST_F(KartenLinksTest, AnAccordionPairMovesOnlyOneCard)
{
    // A row of three; the third card dropped on the first: the card further along the row
    // goes to the goal, the other stays.
    load(L"<STAPEL NAME=\"G\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/></STAPEL>"
         L"<STAPEL NAME=\"ROW\" PAIRS=\"1\" ACCEPT_INNERHALB_STAPEL=\"1\" ACCEPT_KARTEN_FARBE=\"PAIR_ACCORDION\" "
         L"ACCEPT_KARTEN_WERT=\"PAIR_ACCORDION\"><ANORDNUNG NAME=\"L\" MAX_CARDS=\"-1\"/>" +
         names(L"PAIR_GOAL", {L"G"}) + L"</STAPEL>");
    Kartenstapel* row = pile(L"ROW");
    ASSERT_TRUE(row->isAccordion());
    const std::vector<Karte*> added = fill(row, 3);

    EXPECT_TRUE(row->addKarte(added[2], added[0], true, false));
    EXPECT_EQ(added[2]->getStapel(), pile(L"G"));
    EXPECT_EQ(added[0]->getStapel(), row);
    EXPECT_EQ(kartenOn(row), (std::vector<Karte*>{added[0], added[1]}));
    expectChain({added[0], added[1]});
    expectSymmetric(m_karten);
}

} // namespace

// The pile click actions: the click on a face-down card (turning it up, or dealing it onto the
// linked piles, staggered and repeated) and the click on the empty pile (fetching the linked
// piles' cards back), including the receivers that have no room left.

#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// A pile with one layout of `maxCards` cards (-1: no limit), the given attributes and the
// linked pile names.
std::wstring linkedPile(const std::wstring& name, const std::wstring& attributes,
                        const std::vector<std::wstring>& linked = {}, const std::wstring& maxCards = L"-1")
{
    std::wstring text = L"<STAPEL NAME=\"" + name + L"\" " + attributes + L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"" +
                        maxCards + L"\"/>";
    if (!linked.empty()) {
        text += L"<VERKNÜPFT>";
        for (const std::wstring& other : linked)
            text += L" \"|" + other + L"|\"";
        text += L" </VERKNÜPFT>";
    }
    return text + L"</STAPEL>";
}

// [SECTION] Fixture

// A clean table of 52 cards that deals nothing: the tests lay the cards they need by hand.
// Every sound handed to playSound is recorded; the game style's "MOVE" sound is "move".
class ClickActionsTest : public SoundTableTest {
protected:
    static Style* style() { return StyleManager::getInstance()->getStyle(); }

    // Loads the piles and starts a game in which every card still lies on no pile.
    void startTable(const std::wstring& piles)
    {
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(L"<VARIANT_FILE ANZAHL_KARTEN=\"52\">" + piles + L"</VARIANT_FILE>");
        km()->load(root, L"click-test.sol");
        km()->startGame(nullptr, L"1", true, {}, {}, 0.0f);
        ASSERT_NE(km()->getGameStyle(), nullptr);
        km()->getGameStyle()->sounds[SOUND_MOVE] = L"move";
        m_sounds.clear();
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // `count` face-down clubs from the ace up laid on the pile.
    static std::vector<Karte*> layFaceDown(const std::wstring& name, const unsigned& count)
    {
        std::vector<LaidKarte> clubs;
        for (unsigned i = 0; i < count; ++i)
            clubs.push_back({FARBE_KREUZ, Wert(i), false});
        return lay(name, clubs);
    }

    // The pile's cards bottom first: "[KREUZ ASS v] [KREUZ 2 ^]".
    static std::wstring dump(const std::wstring& name)
    {
        std::wstring text;
        for (Karte* karte : kartenOf(name))
            text += (text.empty() ? L"" : L" ") + dumpKarte(*karte);
        return text;
    }

    // Every card that lies on a pile must lie in exactly one layout of exactly that pile.
    static void expectEveryCardOnceWhereItSays()
    {
        std::map<Karte*, int> seen;
        for (Kartenstapel* each : km()->getStapel())
            for (Kartenstapel::Anordnung* layout : each->getAnordnungen())
                for (Karte* karte : layout->getKarten()) {
                    ++seen[karte];
                    EXPECT_EQ(karte->getStapel(), each) << "card " << karte->getIndex();
                    EXPECT_EQ(karte->getStapelName(), each->getName()) << "card " << karte->getIndex();
                }
        for (const auto& [karte, count] : seen)
            EXPECT_EQ(count, 1) << "card " << karte->getIndex() << " lies in more than one layout";
    }
};

// [SECTION] Click on a face-down card

struct RefusalCase {
    std::wstring attributes; // of the clicked pile P
    bool clickTop;           // the top card, else the card under it
    bool topFaceUp;
    bool topLocked;
    bool expected;
    bool topFaceUpAfter;
    const char* why;
};

TEST_F(ClickActionsTest, FaceDownClickTurnsTheFreeCardUpOrRefuses)
{
    const RefusalCase cases[] = {
        {L"", true, false, false, true, true, "default bits: a free face-down card turns up"},
        {L"", true, true, false, false, true, "a face-up card refuses"},
        {L"CLICK_ON_VERDECKT_IGNORE_VERDECKT=\"1\"", true, true, false, true, true, "unless face-up cards are let in"},
        {L"", false, false, false, false, false, "a covered card refuses"},
        {L"", true, false, true, false, false, "a locked card refuses"},
        {L"CLICK_ON_VERDECKT=\"\"", true, false, false, false, false, "no bits: nothing to do"},
    };
    for (const RefusalCase& c : cases) {
        startTable(linkedPile(L"P", c.attributes));
        std::vector<Karte*> karten = lay(L"P", {{FARBE_HERZ, 4, false}, {FARBE_PIK, 7, c.topFaceUp}});
        ASSERT_EQ(karten.size(), 2u);
        if (c.topLocked)
            karten[1]->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
        Karte* clicked = c.clickTop ? karten[1] : karten[0];
        EXPECT_EQ(stapel(L"P")->runClickOnVerdeckt(clicked), c.expected) << c.why;
        EXPECT_EQ(karten[1]->isVisible(), c.topFaceUpAfter) << c.why;
        EXPECT_FALSE(karten[0]->isVisible()) << c.why;
        EXPECT_EQ(kartenOf(L"P"), karten) << c.why;
    }
    startTable(linkedPile(L"P", L""));
    EXPECT_FALSE(stapel(L"P")->runClickOnVerdeckt(nullptr));
}

// Two repetitions over three linked piles: the cards go out top first, one per pile, each
// waiting one step more than the one before; the second round starts a step later.
TEST_F(ClickActionsTest, StaggeredDealAcrossThreeLinkedPilesTwice)
{
    style()->aufdeckenWaitTimer = 0.5f;
    style()->aufdeckenWaitTimer2 = 0.25f;
    startTable(linkedPile(L"P", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN xMULT\" ANZAHL_AUFDECKEN=\"2\"",
                    {L"L1", L"L2", L"L3"}) +
               linkedPile(L"L1", L"") + linkedPile(L"L2", L"") + linkedPile(L"L3", L""));
    const std::vector<Karte*> karten = layFaceDown(L"P", 8);

    ASSERT_TRUE(stapel(L"P")->runClickOnVerdeckt(karten[7]));

    // Top card first: 7 to L1, 6 to L2, 5 to L3, then 4 to L1, 3 to L2, 2 to L3.
    EXPECT_EQ(kartenOf(L"L1"), (std::vector<Karte*>{karten[7], karten[4]}));
    EXPECT_EQ(kartenOf(L"L2"), (std::vector<Karte*>{karten[6], karten[3]}));
    EXPECT_EQ(kartenOf(L"L3"), (std::vector<Karte*>{karten[5], karten[2]}));
    EXPECT_EQ(kartenOf(L"P"), (std::vector<Karte*>{karten[0], karten[1]}));

    struct Expected {
        Karte* karte;
        float steps; // waits in units of AUFDECKEN_WAITTIMER
    };
    const Expected expected[] = {{karten[7], 0}, {karten[6], 1}, {karten[5], 2},
                                 {karten[4], 1}, {karten[3], 2}, {karten[2], 3}};
    for (const Expected& e : expected) {
        const float wait = 0.5f * e.steps;
        EXPECT_FLOAT_EQ(e.karte->getWaitTimer(), wait) << "card " << e.karte->getIndex();
        EXPECT_FLOAT_EQ(e.karte->getReadyTimer(), wait + 0.25f) << "card " << e.karte->getIndex();
        EXPECT_FALSE(e.karte->isReady()) << "a dealt card waits for its ready timer";
        EXPECT_TRUE(e.karte->isVisible()) << "turned up, perhaps still waiting for its delay";
        if (wait > 0.0f) {
            EXPECT_FLOAT_EQ(e.karte->getDelayTimer(), wait) << "card " << e.karte->getIndex();
        }
    }
    EXPECT_FALSE(karten[1]->isVisible()) << "the cards left on the clicked pile stay face down";
    EXPECT_EQ(m_sounds, std::vector<std::wstring>{L"move"}) << "one sound for the whole click";
    expectEveryCardOnceWhereItSays();
}

// With no second wait a card dealt without delay is ready at once; the others wait.
TEST_F(ClickActionsTest, CardDealtWithoutWaitIsReadyAtOnce)
{
    style()->aufdeckenWaitTimer = 0.5f;
    startTable(linkedPile(L"P", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL\"", {L"L1", L"L2"}) + linkedPile(L"L1", L"") +
               linkedPile(L"L2", L""));
    const std::vector<Karte*> karten = layFaceDown(L"P", 3);
    ASSERT_TRUE(stapel(L"P")->runClickOnVerdeckt(karten[2]));
    EXPECT_TRUE(karten[2]->isReady());
    EXPECT_FALSE(karten[1]->isReady());
    EXPECT_FALSE(karten[2]->isVisible()) << "without AUFDECKEN the dealt cards keep their face";
    karten[1]->update(0.6f);
    EXPECT_TRUE(karten[1]->isReady()) << "ready once the timer has run out";
}

TEST_F(ClickActionsTest, DealingStopsWhenTheClickedPileRunsOut)
{
    startTable(linkedPile(L"P", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN\"", {L"L1", L"L2", L"L3"}) +
               linkedPile(L"L1", L"") + linkedPile(L"L2", L"") + linkedPile(L"L3", L""));
    const std::vector<Karte*> karten = layFaceDown(L"P", 2);
    ASSERT_TRUE(stapel(L"P")->runClickOnVerdeckt(karten[1]));
    EXPECT_EQ(kartenOf(L"L1"), std::vector<Karte*>{karten[1]});
    EXPECT_EQ(kartenOf(L"L2"), std::vector<Karte*>{karten[0]});
    EXPECT_TRUE(kartenOf(L"L3").empty());
    EXPECT_TRUE(kartenOf(L"P").empty());
}

// Linked piles turned face down first, then the dealt card turns up on top of them.
TEST_F(ClickActionsTest, LinkedPilesTurnDownBeforeTheDeal)
{
    startTable(linkedPile(L"P", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN VERKN_VERDECKEN\"", {L"W"}) +
               linkedPile(L"W", L""));
    lay(L"W", {{FARBE_HERZ, 1, true}, {FARBE_HERZ, 2, true}});
    const std::vector<Karte*> onP = layFaceDown(L"P", 1);
    ASSERT_TRUE(stapel(L"P")->runClickOnVerdeckt(onP[0]));
    EXPECT_EQ(dump(L"W"), L"[HERZ 2 v] [HERZ 3 v] [KREUZ ASS ^]");
}

// A receiver without room never takes a card: the card stays where it lay, the dealing stops,
// and the piles that did take cards are laid out.
TEST_F(ClickActionsTest, FullReceiverStopsTheDealWithoutLosingTheCard)
{
    struct FullCase {
        std::vector<std::wstring> linked;
        bool expected;
        unsigned leftOnP;
        const char* why;
    };
    const FullCase cases[] = {
        {{L"FULL"}, false, 3, "the first receiver is full: nothing happens"},
        {{L"L1", L"FULL", L"L2"}, true, 2, "L1 takes its card, the full pile stops the rest"},
    };
    for (const FullCase& c : cases) {
        LogCapture log;
        startTable(linkedPile(L"P", L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN\"", c.linked) + linkedPile(L"L1", L"") +
                   linkedPile(L"L2", L"") + linkedPile(L"FULL", L"", {}, L"1"));
        lay(L"FULL", {{FARBE_PIK, 12, true}});
        const std::vector<Karte*> karten = layFaceDown(L"P", 3);
        EXPECT_EQ(stapel(L"P")->runClickOnVerdeckt(karten[2]), c.expected) << c.why;
        const std::vector<Karte*> left = kartenOf(L"P");
        EXPECT_EQ(left, std::vector<Karte*>(karten.begin(), karten.begin() + c.leftOnP)) << c.why;
        EXPECT_FALSE(left.back()->isVisible()) << "the card that could not go stays face down; " << c.why;
        EXPECT_EQ(dump(L"FULL"), L"[PIK KÖNIG ^]") << c.why;
        EXPECT_TRUE(kartenOf(L"L2").empty()) << c.why;
        expectEveryCardOnceWhereItSays();
        EXPECT_NE(log.text.find("no room"), std::string::npos) << log.text;
    }
}

// [SECTION] Click on the empty pile

struct FetchCase {
    std::wstring bits;
    std::wstring expected; // the clicked pile afterwards, bottom first
    const char* why;
};

TEST_F(ClickActionsTest, EmptyPileFetchesTheLinkedCardsInReverse)
{
    const FetchCase cases[] = {
        {L"HOLEN_VERKN_VERDECKT", L"[KREUZ 5 ^] [KREUZ 4 v] [KREUZ 3 ^] [KREUZ 2 v] [KREUZ ASS v]",
         "either fetch bit takes every card, faces unchanged"},
        {L"HOLEN_VERKN_VERDECKT STAPEL_SICHTBAR STAPEL_VERDECKEN",
         L"[KREUZ 5 ^] [KREUZ 4 ^] [KREUZ 3 ^] [KREUZ 2 ^] [KREUZ ASS ^]", "turning up wins over turning down"},
        {L"HOLEN_VERKN_ALLE STAPEL_VERDECKEN", L"[KREUZ 5 v] [KREUZ 4 v] [KREUZ 3 v] [KREUZ 2 v] [KREUZ ASS v]",
         "turned face down"},
    };
    for (const FetchCase& c : cases) {
        startTable(linkedPile(L"P", L"CLICK_ON_LEER=\"" + c.bits + L"\"", {L"NONE_OF_THAT_NAME", L"W"}) + linkedPile(L"W", L""));
        lay(L"W", {{FARBE_KREUZ, 0, false},
                   {FARBE_KREUZ, 1, false},
                   {FARBE_KREUZ, 2, true},
                   {FARBE_KREUZ, 3, false},
                   {FARBE_KREUZ, 4, true}});
        EXPECT_TRUE(stapel(L"P")->runClickOnLeer()) << c.why;
        EXPECT_EQ(dump(L"P"), c.expected) << c.why;
        EXPECT_TRUE(kartenOf(L"W").empty()) << c.why;
        expectEveryCardOnceWhereItSays();
    }
}

TEST_F(ClickActionsTest, LimitedFetchesRunOut)
{
    startTable(linkedPile(L"P", L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE HOLEN_xMULT\" REST_COUNT_HOLEN=\"2\"", {L"W"}) +
               linkedPile(L"W", L""));
    const std::vector<Karte*> karten = layFaceDown(L"W", 3);
    for (int click = 1; click <= 2; ++click) {
        EXPECT_TRUE(stapel(L"P")->runClickOnLeer()) << "click " << click;
        EXPECT_EQ(kartenOf(L"P").size(), 3u) << "click " << click;
        // Back to W for the next click.
        for (Karte* karte : kartenOf(L"P")) {
            ASSERT_TRUE(stapel(L"P")->removeKarte(karte, true));
            ASSERT_TRUE(stapel(L"W")->addKarte(karte, nullptr, true, true));
        }
    }
    EXPECT_EQ(stapel(L"P")->getRestCountHolen(), 0u);
    EXPECT_FALSE(stapel(L"P")->runClickOnLeer()) << "the third click finds no fetch left";
    EXPECT_EQ(kartenOf(L"W").size(), 3u) << "and changes nothing";
    EXPECT_TRUE(kartenOf(L"P").empty());
}

TEST_F(ClickActionsTest, FetchRefusedWhenTheClickedPileCannotHoldEverything)
{
    LogCapture log;
    startTable(linkedPile(L"P", L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE HOLEN_xMULT\" REST_COUNT_HOLEN=\"2\"", {L"W"}, L"3") +
               linkedPile(L"W", L""));
    const std::vector<Karte*> karten = layFaceDown(L"W", 5);
    EXPECT_FALSE(stapel(L"P")->runClickOnLeer());
    EXPECT_EQ(kartenOf(L"W"), karten) << "no card leaves";
    EXPECT_TRUE(kartenOf(L"P").empty());
    EXPECT_EQ(stapel(L"P")->getRestCountHolen(), 2u) << "a refused click costs no fetch";
    EXPECT_NE(log.text.find("no room"), std::string::npos) << log.text;
    expectEveryCardOnceWhereItSays();
}

// A stock that fetches the waste back and deals its first card again in the same click.
TEST_F(ClickActionsTest, FetchThenDealAgain)
{
    startTable(linkedPile(L"P",
                    L"CLICK_ON_LEER=\"HOLEN_VERKN_ALLE STAPEL_VERDECKEN DO_KOVA\" "
                    L"CLICK_ON_VERDECKT=\"MOVE_VERKN_STAPEL AUFDECKEN\"",
                    {L"W"}) +
               linkedPile(L"W", L""));
    lay(L"W", {{FARBE_KARO, 0, true}, {FARBE_KARO, 1, true}, {FARBE_KARO, 2, true}});
    ASSERT_TRUE(stapel(L"P")->runClickOnLeer());
    EXPECT_EQ(dump(L"P"), L"[KARO 3 v] [KARO 2 v]");
    EXPECT_EQ(dump(L"W"), L"[KARO ASS ^]");
}

} // namespace

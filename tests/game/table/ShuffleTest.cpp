// The shuffle command and its parts: which cards a pile offers, two cards trading places, and
// the whole shuffle with its price, its undo step and its count. A shuffle never loses or
// duplicates a card, and the face, lock and key of every place stay where they were.

#include "game/app/DisplayPositions.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// What a place on the table shows, whichever card lies there.
struct PlaceState {
    bool faceUp;
    D3DXVECTOR4 lock;
    D3DXVECTOR4 key;
};

// [SECTION] Fixture

// A clean table of 52 cards and one star card that deals nothing; the tests lay the cards.
// The game starts with 1000 player points, so that a charge shows.
class ShuffleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        resetDisplayPositions();
    }

    void TearDown() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Loads the piles and starts game `gameName` (which seeds the shuffle) with every card
    // still on no pile.
    static void startTable(const std::wstring& piles, const std::wstring& gameName = L"1")
    {
        km()->reset();
        Lanthorn::XMLNode root =
            parseTableText(L"<VARIANT_FILE ANZAHL_KARTEN=\"52\" ANZAHL_STERNE=\"1\">" + piles + L"</VARIANT_FILE>");
        km()->load(root, L"shuffle-test.sol");
        km()->startGame(nullptr, gameName, true, {}, {}, 1000.0f);
        PartikelManager::getInstance()->clearSpawnRecords();
        StatistikManager::getInstance()->reset();
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // `count` cards of one suit from the ace up, all face up or all face down.
    static std::vector<Karte*> laySuit(const std::wstring& name, const Farbe& farbe, const unsigned& count,
                                       const bool& faceUp)
    {
        std::vector<LaidKarte> suit;
        for (unsigned i = 0; i < count; ++i)
            suit.push_back({farbe, Wert(i), faceUp});
        return lay(name, suit);
    }

    // Every pile's cards in pile order.
    static std::map<std::wstring, std::vector<Karte*>> table()
    {
        std::map<std::wstring, std::vector<Karte*>> piles;
        for (Kartenstapel* each : km()->getStapel())
            piles[each->getName()] = kartenOf(each->getName());
        return piles;
    }

    // What each place shows: pile name and position in the pile to face, lock and key.
    static std::map<std::pair<std::wstring, size_t>, PlaceState> places()
    {
        std::map<std::pair<std::wstring, size_t>, PlaceState> states;
        for (const auto& [name, karten] : table())
            for (size_t i = 0; i < karten.size(); ++i)
                states[{name, i}] = {karten[i]->isVisible(), karten[i]->lock.end, karten[i]->key.end};
        return states;
    }

    // Every card of `before` lies in exactly one layout of exactly one pile afterwards, the pile
    // it names, and no card joined or left the table.
    static void expectNoCardLostOrDoubled(const std::map<std::wstring, std::vector<Karte*>>& before)
    {
        std::map<Karte*, int> expected;
        for (const auto& [name, karten] : before)
            for (Karte* karte : karten)
                expected[karte] = 0;
        std::map<Karte*, int> seen;
        for (Kartenstapel* each : km()->getStapel())
            for (Kartenstapel::Anordnung* layout : each->getAnordnungen())
                for (Karte* karte : layout->getKarten()) {
                    ++seen[karte];
                    EXPECT_EQ(karte->getStapel(), each) << "card " << karte->getIndex();
                    EXPECT_EQ(karte->getStapelName(), each->getName()) << "card " << karte->getIndex();
                }
        EXPECT_EQ(seen.size(), expected.size()) << "the cards on the table are the ones that were there";
        for (const auto& [karte, count] : seen) {
            EXPECT_EQ(count, 1) << "card " << karte->getIndex();
            EXPECT_TRUE(expected.count(karte)) << "card " << karte->getIndex() << " joined the table";
        }
        for (const auto& [name, karten] : before)
            EXPECT_EQ(kartenOf(name).size(), karten.size()) << "pile " << name;
    }

    static unsigned mixCount() { return StatistikManager::getInstance()->getDefaultStatistik()->mix; }
};

// [SECTION] Shuffle selection

struct SelectionCase {
    std::wstring mode;
    std::vector<size_t> expected; // positions in the pile, bottom first
    const char* why;
};

// The pile, bottom first: PIK 10 face down, then HERZ 9, KREUZ 8, KARO 3, PIK 2 face up,
// built down in alternating colours: only KARO 3 and PIK 2 lie in order.
TEST_F(ShuffleTest, ModeSelectsByFaceMobilityAndOrder)
{
    const SelectionCase cases[] = {
        {L"VERDECKT", {0}, "face-down cards"},
        {L"SICHTBAR", {1, 2, 3, 4}, "face-up cards"},
        {L"VERDECKT SICHTBAR", {0, 1, 2, 3, 4}, "both, in pile order"},
        {L"SICHTBAR ACCEPTED", {3, 4}, "face-up cards in order with the cards on them or under them"},
        {L"SICHTBAR NICHT_ACCEPTED", {1, 2}, "face-up cards out of order"},
        {L"SICHTBAR ACCEPTED NICHT_ACCEPTED", {1, 2, 3, 4}, "both order bits: no filter"},
        {L"VERDECKT SICHTBAR VERSCHIEBBAR", {3, 4}, "cards that can be picked up"},
        {L"VERDECKT SICHTBAR NICHT_VERSCHIEBBAR", {0, 1, 2}, "cards that cannot"},
        {L"NONE", {}, "nothing"},
    };
    for (const SelectionCase& c : cases) {
        startTable(pile(L"P", L"MISCHEN_MODE=\"" + c.mode +
                                  L"\" ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
                                  L"MOVE_STAPEL_FARBE=\"ALLE_WECHSEL\" MOVE_STAPEL_WERT=\"VORHERIGE_MINUS\""));
        const std::vector<Karte*> karten =
            lay(L"P", {{FARBE_PIK, 9, false}, {FARBE_HERZ, 8, true}, {FARBE_KREUZ, 7, true}, {FARBE_KARO, 2, true},
                       {FARBE_PIK, 1, true}});
        std::vector<Karte*> expected;
        for (size_t i : c.expected)
            expected.push_back(karten[i]);
        std::vector<Karte*> offered{karten[0]}; // filled anew by the call
        EXPECT_EQ(stapel(L"P")->getMischenKarten(offered), expected) << c.why;
    }
}

TEST_F(ShuffleTest, LoneTopCardIsNotInOrder)
{
    startTable(pile(L"P", L"MISCHEN_MODE=\"SICHTBAR ACCEPTED\""));
    const std::vector<Karte*> karten = lay(L"P", {{FARBE_HERZ, 4, true}});
    EXPECT_FALSE(stapel(L"P")->liesInOrder(karten[0])) << "a card that lies on nothing";
    std::vector<Karte*> offered;
    EXPECT_TRUE(stapel(L"P")->getMischenKarten(offered).empty());
}

// [SECTION] Trading places

TEST_F(ShuffleTest, TradeSwapsPlacesAndKeepsThePlaceState)
{
    startTable(pile(L"P", L"") + pile(L"Q", L""));
    const std::vector<Karte*> onP = lay(L"P", {{FARBE_HERZ, 0, false}, {FARBE_HERZ, 1, true}, {FARBE_HERZ, 2, false}});
    const std::vector<Karte*> onQ = lay(L"Q", {{FARBE_PIK, 0, true}});
    onP[0]->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    Kartenstapel::Anordnung* layoutP = stapel(L"P")->findAnordnungOfKarte(onP[0]);
    Kartenstapel::Anordnung* layoutQ = stapel(L"Q")->findAnordnungOfKarte(onQ[0]);
    ASSERT_NE(layoutP, nullptr);
    ASSERT_NE(layoutQ, nullptr);
    EXPECT_EQ(stapel(L"P")->findAnordnungOfKarte(onQ[0]), nullptr);

    // Within one layout the two cards exchange positions; the face and the lock stay.
    ASSERT_TRUE(tradeKarten(onP[0], layoutP, onP[2], layoutP));
    EXPECT_EQ(kartenOf(L"P"), (std::vector<Karte*>{onP[2], onP[1], onP[0]}));
    EXPECT_TRUE(onP[2]->isLocked()) << "the lock belongs to the bottom place";
    EXPECT_FALSE(onP[0]->isLocked());
    EXPECT_EQ(onP[2]->getSlotNumber(), 0);
    EXPECT_EQ(onP[2]->getKartenAbove(), std::vector<Karte*>{onP[1]}) << "the layout is linked anew";

    // Across piles: the face of each place stays, the pile follows the place.
    ASSERT_TRUE(tradeKarten(onQ[0], layoutQ, onP[0], layoutP));
    EXPECT_EQ(kartenOf(L"Q"), std::vector<Karte*>{onP[0]});
    EXPECT_EQ(kartenOf(L"P"), (std::vector<Karte*>{onP[2], onP[1], onQ[0]}));
    EXPECT_EQ(onP[0]->getStapel(), stapel(L"Q"));
    EXPECT_EQ(onQ[0]->getStapel(), stapel(L"P"));
    EXPECT_TRUE(onP[0]->isVisible()) << "the face-down card took the face-up place";
    EXPECT_FALSE(onQ[0]->isVisible());

    // A card outside the layout named for it, a wildcard, a joker and a star card never trade.
    const std::map<std::wstring, std::vector<Karte*>> before = table();
    EXPECT_FALSE(tradeKarten(onP[1], layoutQ, onP[0], layoutQ)) << "not in that layout";
    onP[1]->setWildcard(true);
    EXPECT_FALSE(tradeKarten(onP[1], layoutP, onP[0], layoutQ)) << "wildcard";
    onP[1]->setWildcard(false);
    onP[0]->setJoker(true);
    EXPECT_FALSE(tradeKarten(onP[1], layoutP, onP[0], layoutQ)) << "joker";
    onP[0]->setJoker(false);
    Karte* star = lay(L"Q", {{FARBE_EXTRA, 0, false}}).front();
    EXPECT_FALSE(tradeKarten(onP[1], layoutP, star, layoutQ)) << "star card";
    EXPECT_EQ(kartenOf(L"P"), before.at(L"P"));
    EXPECT_TRUE(onP[1]->isVisible() && !star->isVisible()) << "refused trades change no face";
}

// [SECTION] Shuffle command

TEST_F(ShuffleTest, FewerThanTwoCardsChangeNothing)
{
    const std::wstring tables[] = {
        pile(L"P", L"MISCHEN_MODE=\"NONE\""),                         // no card offered
        pile(L"P", L"") + pile(L"Q", L"MISCHEN_MODE=\"SICHTBAR\""), // P's one face-down card only
    };
    for (const std::wstring& piles : tables) {
        startTable(piles);
        lay(L"P", {{FARBE_HERZ, 0, false}, {FARBE_HERZ, 1, true}});
        const std::map<std::wstring, std::vector<Karte*>> before = table();
        const int undoSteps = km()->getUndoStepCount();
        km()->shuffleKarten();
        EXPECT_EQ(table(), before);
        EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 1000.0f) << "no charge";
        EXPECT_EQ(km()->getUndoStepCount(), undoSteps) << "no undo step";
        EXPECT_EQ(mixCount(), 0u) << "not counted";
        EXPECT_TRUE(PartikelManager::getInstance()->getSpawnRecords().empty());
    }
}

// Over several seeds: every card stays on exactly one pile, pile sizes hold, every place keeps
// its face, lock and key, goal piles (mode 0) keep their cards, and cards do change places.
TEST_F(ShuffleTest, ShuffleKeepsEveryCardAndEveryPlaceState)
{
    bool anyCardMoved = false;
    for (const wchar_t* gameName : {L"1", L"2", L"3", L"77", L"4711"}) {
        startTable(pile(L"A", L"MISCHEN_MODE=\"VERDECKT SICHTBAR\"") + pile(L"B", L"MISCHEN_MODE=\"SICHTBAR\"") +
                       pile(L"C", L"") + pile(L"G", L"IS_ZIELSTAPEL=\"1\""),
                   gameName);
        laySuit(L"A", FARBE_KREUZ, 5, false);
        lay(L"A", {{FARBE_KREUZ, 5, true}, {FARBE_KREUZ, 6, true}});
        laySuit(L"B", FARBE_HERZ, 3, true);
        laySuit(L"C", FARBE_PIK, 4, false);
        laySuit(L"G", FARBE_KARO, 2, true);
        kartenOf(L"A")[2]->setLock(D3DXVECTOR4(0.0f, 2.0f, 0.0f, 0.0f), 0.0f, 0.0f);
        kartenOf(L"B")[0]->setKey(D3DXVECTOR4(0.0f, 0.0f, 1.0f, 0.0f), 0.0f, 0.0f);

        const auto before = table();
        const auto statesBefore = places();
        km()->shuffleKarten();

        expectNoCardLostOrDoubled(before);
        const auto statesAfter = places();
        for (const auto& [place, state] : statesBefore) {
            const PlaceState& now = statesAfter.at(place);
            EXPECT_EQ(now.faceUp, state.faceUp) << "face of a place, game " << gameName;
            EXPECT_TRUE(now.lock == state.lock) << "lock of a place, game " << gameName;
            EXPECT_TRUE(now.key == state.key) << "key of a place, game " << gameName;
        }
        EXPECT_EQ(table().at(L"G"), before.at(L"G")) << "a goal pile offers nothing";
        anyCardMoved = anyCardMoved || table() != before;
    }
    EXPECT_TRUE(anyCardMoved) << "the shuffle moved no card in any game";
}

TEST_F(ShuffleTest, SpecialCardsNeverChangePlace)
{
    for (const wchar_t* gameName : {L"1", L"2", L"3", L"4", L"5", L"6"}) {
        startTable(pile(L"A", L"MISCHEN_MODE=\"VERDECKT SICHTBAR\"") + pile(L"B", L"MISCHEN_MODE=\"VERDECKT SICHTBAR\""),
                   gameName);
        laySuit(L"A", FARBE_KREUZ, 5, false);
        lay(L"A", {{FARBE_EXTRA, 0, false}});
        laySuit(L"B", FARBE_HERZ, 4, true);
        kartenOf(L"A")[1]->setWildcard(true);
        kartenOf(L"B")[2]->setJoker(true);
        const auto before = table();
        km()->shuffleKarten();
        expectNoCardLostOrDoubled(before);
        EXPECT_EQ(kartenOf(L"A")[1], before.at(L"A")[1]) << "wildcard, game " << gameName;
        EXPECT_EQ(kartenOf(L"A")[5], before.at(L"A")[5]) << "star card, game " << gameName;
        EXPECT_EQ(kartenOf(L"B")[2], before.at(L"B")[2]) << "joker, game " << gameName;
    }
}

struct PriceCase {
    float penalty;
    bool autoMultiplier;
    float pointsAfter;
    bool particles;
    unsigned comboAfter;
    const char* why;
};

TEST_F(ShuffleTest, ShuffleIsChargedCountedAndOneUndoStep)
{
    const PriceCase cases[] = {
        {-500.0f, true, 500.0f, true, 0, "the charge, with the particles at the points display; the combo ends"},
        {0.0f, true, 1000.0f, false, 0, "a free shuffle shows no particles"},
        {-500.0f, false, 500.0f, true, 3, "without AUTO_MULTIPLIER the combo goes on"},
    };
    for (const PriceCase& c : cases) {
        startTable(pile(L"A", L"MISCHEN_MODE=\"VERDECKT SICHTBAR\""));
        laySuit(L"A", FARBE_KREUZ, 6, false);
        GameStyle* gameStyle = km()->getGameStyle();
        ASSERT_NE(gameStyle, nullptr);
        gameStyle->mischenPenalty = c.penalty;
        gameStyle->autoMultiplier = c.autoMultiplier;
        for (int i = 0; i < 3; ++i)
            gameStyle->addCombo();
        const int undoSteps = km()->getUndoStepCount();

        km()->shuffleKarten();

        EXPECT_FLOAT_EQ(km()->getPlayerPoints(), c.pointsAfter) << c.why;
        EXPECT_EQ(gameStyle->getComboCount(), c.comboAfter) << c.why;
        EXPECT_EQ(km()->getUndoStepCount(), undoSteps + 1) << c.why;
        EXPECT_EQ(mixCount(), 1u) << c.why;
        bool found = false;
        for (const PartikelSpawnRecord& record : PartikelManager::getInstance()->getSpawnRecords()) {
            if (record.templateName != L"REMOVEPOINTS_EMITTER")
                continue;
            found = true;
            EXPECT_EQ(record.kind, PartikelSpawnRecord::FROM_TO);
            EXPECT_TRUE(record.from == pointsDisplayPos && record.to == pointsDisplayPos);
            EXPECT_FLOAT_EQ(record.amplitude, 0.25f);
            EXPECT_EQ(record.halfWaves, 2u);
        }
        EXPECT_EQ(found, c.particles) << c.why;
    }
}

} // namespace

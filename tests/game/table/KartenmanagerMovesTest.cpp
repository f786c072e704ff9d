// Moves and their consequences: the dropped run of a drag (also onto a pile that has no room,
// where the run must come back unchanged), the automatic moves of clicks and of the automatic
// finish (with its staggering and the pile that adds a run card by card), the scheduling of the
// evaluation, the evaluation itself (extra cards, keys and locks, wildcards and jokers, cards
// arriving on goal piles) and the points it gives and takes.
//
// Every table starts from a full deck dealt face up onto "DECK"; a test then lays the cards it
// needs onto the piles it names, without the move rules, and calls the operation under test.

#include "game/table/Kartenmanager.h"

#include "game/app/DisplayPositions.h"
#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "tests/engine/core/LogCapture.h"
#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// Records the manager's signals about the evaluation.
struct SignalLog : public Lanthorn::has_slots {
    std::vector<D3DXVECTOR4> unlocked;
    std::vector<unsigned long> movedToZiel;
    int arrived = 0;
    int wildcards = 0;
    int jokers = 0;
    void onUnlocked(const D3DXVECTOR4& lowered) { unlocked.push_back(lowered); }
    void onMovedToZiel(const unsigned long& count) { movedToZiel.push_back(count); }
    void onArrived(Karte&) { ++arrived; }
    void onWildcard(Karte&) { ++wildcards; }
    void onJoker(Karte&) { ++jokers; }

    void connect(Kartenmanager* km)
    {
        km->cardsUnlocked.connect(this, &SignalLog::onUnlocked);
        km->cardsMovedToZiel.connect(this, &SignalLog::onMovedToZiel);
        km->karteArrivedOnZiel.connect(this, &SignalLog::onArrived);
        km->wildcardFound.connect(this, &SignalLog::onWildcard);
        km->jokerFound.connect(this, &SignalLog::onJoker);
    }
};

class MovesTest : public SoundTableTest {
protected:
    void SetUp() override
    {
        SoundTableTest::SetUp();
        resetDisplayPositions();
        for (const wchar_t* name : {L"KARTEN_MOVED", L"SCORE_CHANGED", L"KARTEN_MOVE_TO_ZIEL"})
            AchivementManager::getInstance()->addAchivement(new Achivement(name, 1e9f, 1e9f, 1e9f, true));
    }
    static GameStyle* gameStyle() { return km()->getGameStyle(); }

    // Loads a variant of the deck pile and `piles`, deals it at once and forgets what the
    // start played and spawned.
    void start(const std::wstring& piles, const std::wstring& attributes = L"ANZAHL_KARTEN=\"52\"",
               const unsigned& deckCards = 52, SolitaireCamera* camera = nullptr)
    {
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(
            L"<VARIANT_FILE " + attributes + L">" +
            pile(L"DECK", L"INIT_KARTEN_SICHTBAR=\"" + std::to_wstring(deckCards) + L"\"") + piles + L"</VARIANT_FILE>");
        km()->load(root, L"moves-test.sol");
        km()->startGame(camera, L"1", true, {}, {}, 0.0f);
        ASSERT_NE(gameStyle(), nullptr);
        m_sounds.clear();
        PartikelManager::getInstance()->clearSpawnRecords();
    }

    // A pile with one layout (MAX_CARDS `maxCards`) that takes runs from the piles named in
    // `from` and sends runs to those named in `to` (names separated by blanks).
    static std::wstring pile(const std::wstring& name, const std::wstring& attributes, const std::wstring& from = L"",
                             const std::wstring& to = L"", const std::wstring& maxCards = L"-1")
    {
        return L"<STAPEL NAME=\"" + name + L"\" " + attributes + L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"" + maxCards +
               L"\"/>" + nameList(L"QUELLSTAPEL", from) + nameList(L"ZIELSTAPEL", to) + L"</STAPEL>";
    }

    static std::wstring nameList(const std::wstring& key, const std::wstring& names)
    {
        std::wstring values;
        std::wstring word;
        for (size_t i = 0; i <= names.size(); ++i) {
            if (i < names.size() && names[i] != L' ') {
                word += names[i];
                continue;
            }
            if (!word.empty())
                values += L" \"|" + word + L"|\"";
            word.clear();
        }
        return L"<" + key + L">" + values + L"</" + key + L">";
    }

    // A pile dealt with the star card at the bottom and one card on it.
    static std::wstring starHolder()
    {
        return L"<STAPEL NAME=\"HOLD\" INIT_KARTEN_SICHTBAR=\"2\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\">"
               L"<WUENSCHE><WUNSCH FARBE=\"EXTRA\"/></WUENSCHE></ANORDNUNG></STAPEL>";
    }

    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // The deck's one card of that suit and value.
    static Karte* card(const Farbe& farbe, const Wert& wert)
    {
        for (Karte* karte : km()->getKarten())
            if (karte->getFarbe() == farbe && karte->getWert() == wert)
                return karte;
        ADD_FAILURE() << "no card " << int(farbe) << " " << int(wert);
        return nullptr;
    }

    // Lays the cards, in order, onto the pile, outside the move rules.
    static void put(const std::wstring& name, const std::vector<Karte*>& karten)
    {
        Kartenstapel* target = stapel(name);
        ASSERT_NE(target, nullptr) << "no pile " << std::string(name.begin(), name.end());
        for (Karte* karte : karten) {
            ASSERT_NE(karte, nullptr);
            if (Kartenstapel* from = karte->getStapel())
                from->removeKarte(karte, true);
            ASSERT_TRUE(target->addKarte(karte, nullptr, true, true));
        }
    }

    // The cards of a pile, bottom first, as "[HERZ 9 ^][PIK 8 ^]".
    static std::wstring cardsOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        stapel(name)->getKarten(karten, true, true);
        std::wstring text;
        for (Karte* karte : karten)
            text += dumpKarte(*karte);
        return text;
    }

    // Every card's pile, slot and the cards it lies on: what a move that did not happen must
    // leave exactly as it was.
    static std::wstring tableState()
    {
        std::wstring text = dumpTable(*km()) + L"\n";
        for (Karte* karte : km()->getKarten()) {
            text += karte->getName() + L"@" + karte->getStapelName() + L"#" + std::to_wstring(karte->getSlotNumber());
            for (Karte* below : karte->getKartenBelow())
                text += L" on " + below->getName();
            text += L"\n";
        }
        return text;
    }

    static float achivement(const std::wstring& name)
    {
        return AchivementManager::getInstance()->findAchivement(name)->value;
    }

    static unsigned movedStatistic() { return StatistikManager::getInstance()->getDefaultStatistik()->moved; }

    static bool spawned(const std::wstring& templ, const PartikelSpawnRecord::Kind& kind)
    {
        const std::vector<PartikelSpawnRecord>& records = PartikelManager::getInstance()->getSpawnRecords();
        return std::any_of(records.begin(), records.end(), [&](const PartikelSpawnRecord& record) {
            return record.templateName == templ && record.kind == kind;
        });
    }

    bool heard(const GameSound& sound) const
    {
        const std::wstring& name = gameStyle()->getSound(sound);
        return std::find(m_sounds.begin(), m_sounds.end(), name) != m_sounds.end();
    }
};

// [SECTION] The dropped run

TEST_F(MovesTest, DroppedRunLandsOnTheTargetAndCounts)
{
    start(pile(L"T1", L"", L"T2 W", L"T2 W") + pile(L"T2", L"", L"T1 W", L"T1 W") +
          pile(L"W", L"STAPELTYP=\"WILDCARD\"", L"T1 T2", L"T1 T2"));
    Karte* nine = card(FARBE_HERZ, 8);
    Karte* eight = card(FARBE_PIK, 7);
    put(L"T1", {nine, eight});

    // A run dropped on a wildcard pile becomes wildcards; dropped elsewhere it loses the mark.
    struct Step {
        const wchar_t* from;
        const wchar_t* to;
        bool wildcard;
    };
    const Step steps[] = {{L"T1", L"T2", false}, {L"T2", L"W", true}, {L"W", L"T1", false}};
    unsigned moves = 0;
    for (const Step& step : steps) {
        const std::vector<Kartenmanager::RunEntry> run = nine->getRun(false, 0, Kartenstapel::UNLIMITED);
        ASSERT_EQ(run.size(), 2u);
        m_sounds.clear();
        EXPECT_TRUE(km()->dropRun(stapel(step.from), stapel(step.to), run, nine, nullptr));
        ++moves;
        EXPECT_EQ(cardsOf(step.to), step.wildcard ? L"[HERZ 9 ^ W][PIK 8 ^ W]" : L"[HERZ 9 ^][PIK 8 ^]");
        EXPECT_EQ(cardsOf(step.from), L"");
        EXPECT_EQ(eight->getKartenBelow(), std::vector<Karte*>{nine}) << "the run keeps its inner link";
        EXPECT_FLOAT_EQ(achivement(L"KARTEN_MOVED"), float(moves));
        EXPECT_EQ(movedStatistic(), 2 * moves) << "the run's length";
        EXPECT_TRUE(heard(SOUND_MOVE));
    }
    EXPECT_TRUE(spawned(L"MOVED_EMITTER", PartikelSpawnRecord::FOLLOWING));
}

// A drop on a pile that cannot take the run leaves every card where it was: no card lost,
// no count, no sound.
TEST_F(MovesTest, DropWithoutRoomLeavesTheRunOnItsSource)
{
    start(pile(L"T1", L"", L"FULL BARE", L"FULL BARE") + pile(L"FULL", L"", L"T1", L"T1", L"1") +
          L"<STAPEL NAME=\"BARE\"><QUELLSTAPEL>\"|T1|\"</QUELLSTAPEL></STAPEL>");
    Karte* nine = card(FARBE_HERZ, 8);
    put(L"T1", {card(FARBE_KREUZ, 2), nine, card(FARBE_PIK, 7)});
    put(L"FULL", {card(FARBE_KARO, 4)});

    for (const wchar_t* target : {L"FULL", L"BARE"}) {
        const std::wstring before = tableState();
        const int undoBefore = km()->getUndoPosition();
        const std::vector<Kartenmanager::RunEntry> run = nine->getRun(false, 0, Kartenstapel::UNLIMITED);
        EXPECT_FALSE(km()->dropRun(stapel(L"T1"), stapel(target), run, nine, nullptr));
        EXPECT_EQ(tableState(), before) << "target " << std::string(target, target + wcslen(target));
        EXPECT_EQ(km()->getUndoPosition(), undoBefore) << "no undo step";
    }
    EXPECT_FLOAT_EQ(achivement(L"KARTEN_MOVED"), 0.0f);
    EXPECT_EQ(movedStatistic(), 0u);
    EXPECT_FALSE(heard(SOUND_MOVE));
}

// [SECTION] Automatic moves

TEST_F(MovesTest, AutomaticMovesChooseTheirTargets)
{
    // T2 comes first in pile order and takes anything; F1 is a goal pile.
    const std::wstring piles = pile(L"T1", L"", L"", L"T2 F1") + pile(L"T2", L"", L"T1") +
                               pile(L"F1", L"IS_ZIELSTAPEL=\"1\"", L"T1");
    struct Case {
        const wchar_t* how;
        const wchar_t* expectedOn; // the pile the card ends on
        bool moved;
    };
    const Case cases[] = {
        {L"goal only", L"F1", true},
        {L"any pile", L"T2", true},
        {L"goal only, F1 refuses", L"T1", false},
    };
    for (const Case& c : cases) {
        start(piles);
        Karte* ace = card(FARBE_HERZ, WERT_ASS);
        put(L"T1", {ace});
        if (std::wstring(c.how) == L"goal only, F1 refuses") {
            put(L"F1", {card(FARBE_KREUZ, 0)});
            stapel(L"F1")->getRootAnordnung()->setMaxCards(1); // full
        }
        const std::vector<Kartenmanager::RunEntry> run = ace->getRun(false, 0, Kartenstapel::UNLIMITED);
        const bool moved = std::wstring(c.how) == L"any pile"
                               ? km()->moveRunToAnyPile(ace, stapel(L"T1"), run, true)
                               : km()->tryAutoMove(ace, stapel(L"T1"), run, 0, true, false, true);
        EXPECT_EQ(moved, c.moved) << std::string(c.how, c.how + wcslen(c.how));
        EXPECT_EQ(ace->getStapelName(), c.expectedOn) << std::string(c.how, c.how + wcslen(c.how));
        EXPECT_FALSE(heard(SOUND_MOVE)) << "automatic moves leave the sound to their callers";
    }
}

// The pile that adds a run card by card: each card goes onto the first free card that takes
// it alone. A run whose last card finds no such card does not move at all.
TEST_F(MovesTest, CardByCardPileTakesARunOnlyWhenEveryCardFits)
{
    // G: a king, then two columns side by side; a card goes on the next lower card of its suit.
    const std::wstring g =
        L"<STAPEL NAME=\"G\" IS_ZIELSTAPEL=\"1\" ADD_CARDS_INDUVIDUALLY=\"1\" ACCEPT_STAPEL_CHECK=\"0\" "
        L"ACCEPT_KARTEN_FARBE=\"VORHERIGE\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\">"
        L"<ANORDNUNG NAME=\"R\" MAX_CARDS=\"1\"><NEXT>\"|L1|\" \"|L2|\"</NEXT></ANORDNUNG>"
        L"<ANORDNUNG NAME=\"L1\" MAX_CARDS=\"-1\"/>"
        L"<ANORDNUNG NAME=\"L2\" MAX_CARDS=\"-1\"/><QUELLSTAPEL>\"|T1|\"</QUELLSTAPEL></STAPEL>";
    struct Case {
        Farbe second; // the card lying on PIK 8 in T1
        bool moves;
        const wchar_t* why;
    };
    const Case cases[] = {
        {FARBE_HERZ, true, L"PIK 8 goes on PIK 9, HERZ 8 on HERZ 9"},
        {FARBE_KARO, false, L"no card of G takes KARO 8: nothing leaves T1"},
    };
    for (const Case& c : cases) {
        start(pile(L"T1", L"", L"", L"G") + g);
        put(L"G", {card(FARBE_KREUZ, WERT_KOENIG), card(FARBE_HERZ, 8), card(FARBE_PIK, 8)});
        Karte* pik8 = card(FARBE_PIK, 7);
        Karte* second = card(c.second, 7);
        put(L"T1", {card(FARBE_KREUZ, 3), pik8, second});
        const std::wstring before = tableState();
        LogCapture log;

        const std::vector<Kartenmanager::RunEntry> run = pik8->getRun(false, 0, Kartenstapel::UNLIMITED);
        ASSERT_EQ(run.size(), 2u);
        EXPECT_EQ(km()->tryAutoMove(pik8, stapel(L"T1"), run, 0, true, false, true), c.moves)
            << std::string(c.why, c.why + wcslen(c.why));
        if (c.moves) {
            EXPECT_EQ(cardsOf(L"T1"), L"[KREUZ 4 ^]");
            EXPECT_EQ(pik8->getKartenBelow(), std::vector<Karte*>{card(FARBE_PIK, 8)});
            EXPECT_EQ(second->getKartenBelow(), std::vector<Karte*>{card(FARBE_HERZ, 8)});
        } else {
            EXPECT_EQ(tableState(), before) << std::string(c.why, c.why + wcslen(c.why));
            EXPECT_NE(log.text.find("had no place"), std::string::npos) << log.text;
        }
    }
}

// The right double click: every card that can go to a goal pile goes, one move per pass, each
// waiting one "AUFDECKEN_WAITTIMER" longer than the one before.
TEST_F(MovesTest, AutomaticFinishStaggersTheCards)
{
    StyleManager::getInstance()->getStyle()->aufdeckenWaitTimer = 0.75f;
    StyleManager::getInstance()->getStyle()->useAutoCheckAutoFinish = true;
    start(pile(L"T1", L"", L"", L"F1") +
          pile(L"F1", L"IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_WERT_LEER=\"ASS\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" "
                      L"ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\" ACCEPT_STAPEL_SIZE=\"1\"",
                L"T1"));
    std::vector<Karte*> column;
    for (int wert = 4; wert >= 0; --wert)
        column.push_back(card(FARBE_HERZ, Wert(wert)));
    put(L"T1", column); // the ace on top

    EXPECT_TRUE(km()->autoMoveToZiel(nullptr));
    EXPECT_EQ(cardsOf(L"T1"), L"");
    EXPECT_EQ(cardsOf(L"F1"), L"[HERZ ASS ^][HERZ 2 ^][HERZ 3 ^][HERZ 4 ^][HERZ 5 ^]");
    std::vector<Karte*> f1;
    stapel(L"F1")->getKarten(f1, true, true);
    for (size_t i = 0; i < f1.size(); ++i)
        EXPECT_FLOAT_EQ(f1[i]->getDelayTimer(), 0.75f * float(i)) << "card " << i;
    EXPECT_EQ(km()->getAutoFinishCount(), -1);
    EXPECT_EQ(movedStatistic(), 5u);
    // The undo step after the last move scheduled the evaluation after all five cards.
    EXPECT_TRUE(km()->isEvaluationPending());
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 5 * 0.75f);

    EXPECT_FALSE(km()->autoMoveToZiel(nullptr)) << "nothing is left to move";
}

// [SECTION] Scheduling the evaluation

TEST_F(MovesTest, EvaluationWaitsForWhatThePlayerShouldSee)
{
    start(pile(L"T1", L"") + pile(L"W", L"STAPELTYP=\"WILDCARD\"") + starHolder(), L"ANZAHL_KARTEN=\"52\" ANZAHL_STERNE=\"1\"",
          51);
    Karte* star = card(FARBE_EXTRA, 0);
    ASSERT_NE(star->getStapel(), nullptr) << "the star card lies covered";
    Karte* wildcard = card(FARBE_HERZ, 6);
    put(L"T1", {star, card(FARBE_KREUZ, 2), wildcard}); // the star card covered

    km()->refreshStates();
    EXPECT_TRUE(km()->isEvaluationPending());
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), -1.0f) << "nothing to see: the next update";

    wildcard->setWildcard(true);
    km()->refreshStates();
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 2.0f) << "an exposed wildcard is shown for 2 s";
    km()->refreshStates();
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 2.0f) << "a running wait is not restarted";

    wildcard->setWildcard(false);
    put(L"T1", {star});
    EXPECT_TRUE(stapel(L"T1")->findExtraCards(false));
    EXPECT_EQ(star->getStapel(), stapel(L"T1")) << "asking does not collect";
    km()->refreshStates();
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 2.0f) << "a longer wait is kept";
    km()->afterMove(true);
    km()->refreshStates();
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), -1.0f);
}

// The per-frame update runs the evaluation once the wait has passed: the wildcard stays in
// view for two seconds, then flies to its pile.
TEST_F(MovesTest, ExposedWildcardFliesAfterItsWait)
{
    SolitaireCamera camera;
    start(pile(L"T1", L"") + pile(L"W", L"STAPELTYP=\"WILDCARD\""), L"ANZAHL_KARTEN=\"52\"", 52, &camera);
    km()->update(0.1, 0.1, D3DXVECTOR2(0.0f, 0.0f)); // the evaluation of the deal
    ASSERT_FALSE(km()->isEvaluationPending());
    SignalLog signals;
    signals.connect(km());
    Karte* wildcard = card(FARBE_HERZ, 6);
    put(L"T1", {card(FARBE_KREUZ, 2), wildcard});
    wildcard->setWildcard(true);

    km()->refreshStates();
    km()->update(1.5, 1.5, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(wildcard->getStapelName(), L"T1") << "still in view after 1.5 s";
    EXPECT_EQ(signals.wildcards, 0);
    km()->update(1.0, 1.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(wildcard->getStapelName(), L"W");
    EXPECT_EQ(signals.wildcards, 1);
    EXPECT_TRUE(heard(SOUND_WILDCARD_FOUND));
}

// [SECTION] The evaluation

TEST_F(MovesTest, ExposedStarCardIsCollected)
{
    start(pile(L"T1", L"") + starHolder(), L"ANZAHL_KARTEN=\"52\" ANZAHL_STERNE=\"1\"", 51);
    Karte* star = card(FARBE_EXTRA, 0);
    ASSERT_NE(star->getStapel(), nullptr) << "the star card lies covered";
    put(L"T1", {card(FARBE_KREUZ, 2), star});
    km()->refreshStates();
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 1.0f) << "an exposed star card is shown for 1 s";

    km()->afterMove(true);
    EXPECT_EQ(star->getStapel(), nullptr);
    EXPECT_EQ(cardsOf(L"T1"), L"[KREUZ 3 ^]");
    EXPECT_EQ(km()->getExtraCardsFound(), 1u);
    EXPECT_EQ(star->getSlotNumber(), 100000) << "it draws above the table while it flies";
    EXPECT_TRUE(heard(SOUND_EXTRACARD));
    EXPECT_TRUE(spawned(L"EXTRACARD_EXPOSED_EMITTER", PartikelSpawnRecord::FOLLOWING));
}

TEST_F(MovesTest, ArrivalsScoreWithTheGrowingMultiplier)
{
    SignalLog signals;
    start(pile(L"T1", L"") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\""));
    signals.connect(km());
    gameStyle()->moveOnZiel = 100.0f;
    gameStyle()->moveFromZielPenalty = -150.0f;
    gameStyle()->multiplierBonus = 0.1f;
    gameStyle()->minMultipliersForBonus = 0;
    gameStyle()->autoMultiplier = true;
    const float start = km()->getScorePlus();
    const float changedBefore = achivement(L"SCORE_CHANGED");

    Karte* first = card(FARBE_HERZ, 0);
    Karte* second = card(FARBE_HERZ, 1);
    put(L"F1", {first, second});
    km()->afterMove(true);
    EXPECT_FLOAT_EQ(km()->getScorePlus() - start, 100.0f + 110.0f) << "the second card scores with 1.1";
    EXPECT_EQ(signals.movedToZiel, std::vector<unsigned long>{2});
    EXPECT_EQ(signals.arrived, 2);
    EXPECT_FLOAT_EQ(achivement(L"KARTEN_MOVE_TO_ZIEL"), 2.0f);
    EXPECT_FLOAT_EQ(achivement(L"SCORE_CHANGED") - changedBefore, 210.0f);
    EXPECT_TRUE(heard(SOUND_TO_ZIEL));
    EXPECT_TRUE(spawned(L"TO_ZIEL_EMITTER", PartikelSpawnRecord::FOLLOWING));
    EXPECT_TRUE(spawned(L"ADDPOINTS_EMITTER", PartikelSpawnRecord::FROM_TO));
    EXPECT_EQ(km()->getKartenOnZiel(), 2u);

    km()->afterMove(true);
    EXPECT_FLOAT_EQ(km()->getScorePlus() - start, 210.0f) << "nothing new arrived";

    put(L"T1", {second});
    km()->afterMove(true);
    EXPECT_FLOAT_EQ(km()->getScorePlus() - start, 210.0f - 150.0f) << "taking a card off is charged once";
    EXPECT_FLOAT_EQ(gameStyle()->getMultiplier(), 1.0f) << "and ends the combo";
    EXPECT_TRUE(spawned(L"REMOVEPOINTS_EMITTER", PartikelSpawnRecord::FROM_TO));

    put(L"F1", {second});
    km()->afterMove(true);
    EXPECT_FLOAT_EQ(km()->getScorePlus() - start, 160.0f) << "putting it back scores again";

    // Without countGoal (undo, restore) the counts are re-based silently.
    put(L"T1", {first, second});
    km()->afterMove(false);
    EXPECT_FLOAT_EQ(km()->getScorePlus() - start, 160.0f);
    EXPECT_EQ(km()->getKartenOnZiel(), 0u);
}

TEST_F(MovesTest, PointsNeverFallBelowZero)
{
    start(pile(L"T1", L""));
    km()->setPlayerPoints(20.0f, true);
    km()->addPoints(50.0f - km()->getScorePlus()); // SCORE_PLUS 50
    ASSERT_FLOAT_EQ(km()->getScorePlus(), 50.0f);
    const float changedBefore = achivement(L"SCORE_CHANGED");
    km()->addPoints(-150.0f);
    EXPECT_FLOAT_EQ(km()->getScorePlus(), 0.0f);
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 0.0f);
    EXPECT_FLOAT_EQ(achivement(L"SCORE_CHANGED") - changedBefore, -150.0f) << "the charge counts in full";
}

TEST_F(MovesTest, KeySpentOnAGoalPileOpensItsLocks)
{
    SignalLog signals;
    start(pile(L"T1", L"") + pile(L"F1", L"IS_ZIELSTAPEL=\"1\""));
    signals.connect(km());
    const D3DXVECTOR4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    Karte* key = card(FARBE_HERZ, 0);
    Karte* locked = card(FARBE_PIK, 5);
    Karte* deeper = card(FARBE_PIK, 6);
    put(L"T1", {key, locked, deeper});
    key->setKey(D3DXVECTOR4(0.0f, 2.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    locked->setLock(D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    deeper->setLock(D3DXVECTOR4(0.0f, 3.0f, 0.0f, 0.0f), 0.0f, 0.0f);

    km()->afterMove(true);
    EXPECT_TRUE(locked->isLocked()) << "held by the key still in play";
    EXPECT_FLOAT_EQ(deeper->lock.end.y, 2.0f) << "no lock stays above the largest key of its kind";
    EXPECT_TRUE(signals.unlocked.empty());

    put(L"F1", {key});
    m_sounds.clear();
    km()->afterMove(true);
    EXPECT_EQ(key->key.end, zero) << "a key on a goal pile is spent";
    EXPECT_FALSE(locked->isLocked());
    EXPECT_FALSE(deeper->isLocked());
    ASSERT_EQ(signals.unlocked.size(), 1u);
    EXPECT_EQ(signals.unlocked[0], D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f)) << "the lock kind lowered";
    const std::vector<std::wstring> expected = {
        gameStyle()->getSound(SOUND_UNKEYED), gameStyle()->getSound(SOUND_UNKEYED2),
        gameStyle()->getSound(SOUND_UNLOCKED), gameStyle()->getSound(SOUND_UNLOCKED2)};
    std::vector<std::wstring> heardInOrder;
    for (const std::wstring& name : m_sounds)
        if (std::find(expected.begin(), expected.end(), name) != expected.end())
            heardInOrder.push_back(name);
    EXPECT_EQ(heardInOrder, expected);
}

TEST_F(MovesTest, LocksWithoutAnyKeyFallAtOnce)
{
    start(pile(L"T1", L""));
    Karte* locked = card(FARBE_PIK, 5);
    put(L"T1", {locked});
    locked->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 4.0f), 0.0f, 0.0f);
    km()->afterMove(false);
    EXPECT_FALSE(locked->isLocked());
}

TEST_F(MovesTest, FreeWildcardsAndJokersGoToTheirPiles)
{
    struct Case {
        bool wildcard;
        bool joker;
        const wchar_t* piles; // the special piles of the table
        const wchar_t* expectedOn;
        const wchar_t* why;
    };
    const Case cases[] = {
        {true, false, L"W J", L"W", L"a wildcard goes to the wildcard pile"},
        {false, true, L"W J", L"J", L"a joker goes to the joker pile"},
        {true, false, L"J", L"T1", L"without a wildcard pile it stays"},
        {true, true, L"W J", L"W", L"a card with both marks stops on the first pile it reaches"},
    };
    for (const Case& c : cases) {
        SignalLog signals;
        std::wstring piles = pile(L"T1", L"");
        if (std::wstring(c.piles).find(L'W') != std::wstring::npos)
            piles += pile(L"W", L"STAPELTYP=\"WILDCARD\"");
        if (std::wstring(c.piles).find(L'J') != std::wstring::npos)
            piles += pile(L"J", L"STAPELTYP=\"JOKER\"");
        start(piles);
        signals.connect(km());
        Karte* special = card(FARBE_KARO, 3);
        put(L"T1", {card(FARBE_KREUZ, 2), special});
        special->setWildcard(c.wildcard);
        special->setJoker(c.joker);
        km()->afterMove(true);
        const std::string why(c.why, c.why + wcslen(c.why));
        EXPECT_EQ(special->getStapelName(), c.expectedOn) << why;
        EXPECT_EQ(signals.wildcards + signals.jokers, std::wstring(c.expectedOn) == L"T1" ? 0 : 1) << why;
        EXPECT_TRUE(card(FARBE_KREUZ, 2)->isMovable()) << why;
    }
}

} // namespace

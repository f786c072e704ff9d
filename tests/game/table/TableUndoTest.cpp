// Undo and redo of the whole table: moves made through the pile operations and recorded with
// the manager's table snapshot come back card by card and pile by pile, in single steps and in
// jumps; the undo penalty, its cost check and the free and charged bonus undo; the redeals of
// a recycled stock; a joker bought during the game; delayed card changes at snapshot and
// restore time.

#include "game/particles/PartikelManager.h"
#include "game/progress/StatistikManager.h"
#include "game/table/Anordnung.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/TableDump.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// Ten cards: three columns (T1 two face down under one face up, T2 one under one, T3 one face
// up), a stock S of four face-down cards that may be fetched twice more, an empty waste W and
// an empty joker pile J.
const wchar_t* const VARIANT =
    L"<VARIANT_FILE ANZAHL_KARTEN=\"10\">"
    L"<STAPEL NAME=\"T1\" POSITION=\"0 0\" INIT_KARTEN_VERDECKT=\"2\" INIT_KARTEN_SICHTBAR=\"1\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"T2\" POSITION=\"2 0\" INIT_KARTEN_VERDECKT=\"1\" INIT_KARTEN_SICHTBAR=\"1\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"T3\" POSITION=\"4 0\" INIT_KARTEN_SICHTBAR=\"1\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"S\" POSITION=\"0 3\" INIT_KARTEN_VERDECKT=\"4\" REST_COUNT_HOLEN=\"2\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0 0\" DELTA_INVISIBLE=\"0 0\"/></STAPEL>"
    L"<STAPEL NAME=\"W\" POSITION=\"2 3\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"<STAPEL NAME=\"J\" POSITION=\"4 3\" STAPELTYP=\"JOKER\">"
    L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
    L"</VARIANT_FILE>";

class TableUndoTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    // A clean table with the game style's extra attributes, the variant dealt at once.
    // Without a table camera the per-frame update rests, so the tests settle the evaluation
    // themselves (finishAction) and nothing decides the game behind their backs.
    void start(const std::wstring& gameStyleAttributes = L"", float playerPoints = 0.0f,
               const std::wstring& variant = VARIANT)
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\" " + gameStyleAttributes +
                            L"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(variant);
        km()->load(root, L"undo-test.sol");
        km()->startGame(nullptr, L"4711", true, {}, {}, playerPoints);
        ASSERT_EQ(km()->getUndoPosition(), 0) << "the deal is the first step";
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    static std::vector<Karte*> kartenOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        stapel(name)->getKarten(karten, true, true);
        return karten;
    }

    // Moves the top `count` cards of `from` onto `to` through the pile operations and turns
    // the card left on top of `from` face up when `turnUp`.
    static void shift(const std::wstring& from, const std::wstring& to, size_t count, bool turnUp)
    {
        Kartenstapel* source = stapel(from);
        Kartenstapel* target = stapel(to);
        const std::vector<Karte*> karten = kartenOf(from);
        ASSERT_GE(karten.size(), count) << "the fixture moves only cards that are there";
        Kartenstapel::Run run;
        for (size_t i = karten.size() - count; i < karten.size(); ++i)
            run.emplace_back(karten[i], int(i - (karten.size() - count)));
        for (const Karte::KarteDistance& entry : run) {
            ASSERT_TRUE(source->removeKarte(entry.first, false));
            entry.first->unlinkByRun(run, true);
        }
        source->relink();
        ASSERT_TRUE(target->addRun(run, nullptr));
        const std::vector<Karte*> left = kartenOf(from);
        if (turnUp && !left.empty())
            left.back()->setVisible(true, 0.0f, 0.0f);
        source->arrange(0.0f);
        target->arrange(0.0f);
    }

    // One completed move: the shift, the evaluation and the table snapshot.
    static void move(const std::wstring& from, const std::wstring& to, size_t count, bool turnUp)
    {
        shift(from, to, count, turnUp);
        finishAction();
    }

    // The end of every action: the evaluation, then the table snapshot.
    static void finishAction()
    {
        km()->afterMove(false);
        km()->saveUndoStep();
    }

    // Everything a table snapshot puts back, one line per card, pile and layout, cards named
    // by their index in the card list: a change anywhere shows as a differing line.
    static std::wstring tableState()
    {
        std::wostringstream out;
        out << std::fixed << std::setprecision(3);
        const auto names = [&](const std::vector<Karte*>& karten) {
            std::wstring text = L"[";
            for (Karte* karte : karten)
                text += std::to_wstring(karte ? int(karte->getIndex()) : -1) + L" ";
            return text + L"]";
        };
        Kartenmanager* m = km();
        out << L"manager points=" << m->getPlayerPoints() << L" extra=" << m->getExtraCardsFound()
            << L" ziel=" << m->getKartenOnZiel() << L"/" << m->getKartenOnZiel2() << L" done=" << m->getKartenDone()
            << L" anzahl=" << m->getAnzahlKarten() << L" jokers=" << m->getJokers().size()
            << L" wildcards=" << m->getWildcards().size() << L" karten=" << names(m->getKarten()) << L"\n";
        for (Karte* k : m->getKarten()) {
            out << k->getIndex() << L" " << dumpKarte(*k) << L" on " << k->getStapelName()
                << (k->getStapel() ? L"" : L"(no pile)") << L" slot " << k->getSlotNumber() << L" at ("
                << k->position.end.x << L"," << k->position.end.y << L") rot " << k->rotation.end << L" alpha "
                << k->alpha.end << L" scale " << k->scale.end << L" lock " << k->lock.end.x << L" key "
                << k->key.end.x << L" ready " << k->isReady() << L" movable " << k->isMovable() << L" goal "
                << k->getLastGoalKind() << L" below " << names(k->getKartenBelow()) << L" above "
                << names(k->getKartenAbove()) << L"\n";
        }
        for (Kartenstapel* s : m->getStapel()) {
            out << s->getName() << L" rel (" << s->getRelativePosition().x << L"," << s->getRelativePosition().y
                << L") scale " << s->getScale() << L" redeals " << s->getRestCountHolen() << L"\n";
            for (Kartenstapel::Anordnung* a : s->getAnordnungen())
                out << L"  " << a->getName() << L" " << names(a->getKarten()) << L" fill " << a->getFillRatio()
                    << L"\n";
        }
        return out.str();
    }

    // How many charges the points display showed since the spawn record had `first` entries:
    // the card set's remove-points effect from the points display to itself.
    static unsigned chargeShownSince(size_t first)
    {
        const auto& spawns = PartikelManager::getInstance()->getSpawnRecords();
        unsigned shown = 0;
        for (size_t i = first; i < spawns.size(); ++i) {
            const PartikelSpawnRecord& spawn = spawns[i];
            if (spawn.templateName != L"REMOVEPOINTS_EMITTER")
                continue;
            EXPECT_EQ(spawn.kind, PartikelSpawnRecord::FROM_TO);
            EXPECT_FLOAT_EQ(spawn.amplitude, 0.25f);
            EXPECT_EQ(spawn.halfWaves, 2u);
            EXPECT_FLOAT_EQ(spawn.from.x, spawn.to.x);
            EXPECT_FLOAT_EQ(spawn.from.y, spawn.to.y);
            ++shown;
        }
        return shown;
    }

    static unsigned undosCounted() { return StatistikManager::getInstance()->getDefaultStatistik()->undos; }
};

// [SECTION] Restoring the table

// Five moves of different kinds, then every step back and forth, singly and in jumps: each
// step shows exactly the table recorded at that step.
TEST_F(TableUndoTest, EveryStepComesBackExactly)
{
    start();
    std::vector<std::wstring> states{tableState()};
    struct Step {
        const wchar_t* from;
        const wchar_t* to;
        size_t count;
        bool turnUp;
    };
    const Step steps[] = {
        {L"T1", L"T3", 1, true},  // a card leaves, the one below turns face up
        {L"S", L"W", 1, false},   // the stock deals one face down onto the waste
        {L"T3", L"T2", 2, false}, // a run of two
        {L"T2", L"J", 1, false},  // onto a special pile
        {L"W", L"T1", 1, false},  // the waste card back onto a column
    };
    for (const Step& step : steps) {
        move(step.from, step.to, step.count, step.turnUp);
        states.push_back(tableState());
        ASSERT_NE(states.back(), states[states.size() - 2]) << "each fixture move changes the table";
    }
    const int last = int(states.size()) - 1;
    ASSERT_EQ(km()->getUndoPosition(), last);

    for (int i = last; i > 0; --i) {
        EXPECT_EQ(km()->undo(-1, true, false), -1);
        EXPECT_EQ(tableState(), states[size_t(i - 1)]) << "after stepping back to " << i - 1;
    }
    for (int i = 1; i <= last; ++i) {
        EXPECT_EQ(km()->undo(1, true, false), 1);
        EXPECT_EQ(tableState(), states[size_t(i)]) << "after stepping forth to " << i;
    }
    EXPECT_EQ(km()->undo(-last, true, false), -last);
    EXPECT_EQ(tableState(), states[0]) << "one jump back to the deal";
    EXPECT_EQ(km()->undo(3, true, false), 3);
    EXPECT_EQ(tableState(), states[3]) << "one jump forth";
    EXPECT_EQ(km()->undo(100, true, false), last - 3) << "a jump beyond the newest step stops there";
    EXPECT_EQ(tableState(), states[size_t(last)]);
}

// The undo animates at the style's undo speeds: the card flies back at the undo arrange
// speed (at speed 0 it jumps), the card it uncovered turns face down at the undo turn speed.
TEST_F(TableUndoTest, UndoAnimatesAtTheStyleUndoSpeeds)
{
    for (float arrangeSpeed : {0.0f, 2.0f}) {
        start();
        Style* style = StyleManager::getInstance()->getStyle();
        style->anordnenSpeedUndo = arrangeSpeed;
        style->undoVisibilitySpeed = 7.0f;
        const D3DXVECTOR2 home = kartenOf(L"T1").back()->position.end;
        move(L"T1", L"T3", 1, true);
        Karte* moved = kartenOf(L"T3").back();
        Karte* uncovered = kartenOf(L"T1").back();
        ASSERT_TRUE(uncovered->isVisible());

        EXPECT_EQ(km()->undo(-1, true, false), -1);
        EXPECT_FLOAT_EQ(moved->position.end.x, home.x);
        EXPECT_FLOAT_EQ(moved->position.end.y, home.y);
        const bool arrived = moved->position.current.x == home.x && moved->position.current.y == home.y;
        EXPECT_EQ(arrived, arrangeSpeed == 0.0f) << "undo arrange speed " << arrangeSpeed;
        EXPECT_FALSE(uncovered->isVisible());
        EXPECT_FLOAT_EQ(uncovered->turn.speed, 7.0f);
        EXPECT_GT(uncovered->turn.current, 0.5f) << "still turning";
    }
}

// A new action after stepping back drops the steps ahead: redo then has nothing to do.
TEST_F(TableUndoTest, NewActionDropsTheStepsAhead)
{
    start();
    move(L"T1", L"T3", 1, true);
    move(L"S", L"W", 1, false);
    move(L"T2", L"W", 1, true);
    EXPECT_EQ(km()->undo(-2, true, false), -2);
    move(L"T3", L"T2", 1, false);
    const std::wstring after = tableState();
    EXPECT_EQ(km()->getUndoPosition(), 2);
    EXPECT_EQ(km()->getUndoStepCount(), 3);
    EXPECT_EQ(km()->undo(1, true, false), 0) << "nothing ahead to redo";
    EXPECT_EQ(tableState(), after);
}

// The snapshot records where a card is going: a change still parked behind the delay timer
// counts with its waiting value, and a change parked when the undo comes is applied first, so
// it cannot overwrite the restored card later.
TEST_F(TableUndoTest, DelayedChangesAreRecordedAndSettledByTheRestore)
{
    start();
    // A card on no pile, so that no layout places it.
    Karte* karte = kartenOf(L"T3").back();
    ASSERT_TRUE(stapel(L"T3")->removeKarte(karte, true));
    const D3DXVECTOR2 waiting(500.0f, 40.0f);
    karte->moveTo(waiting, 1.0f, 5.0f);
    karte->setScale(1.5f, 1.0f, 5.0f);
    karte->setVisible(false, 1.0f, 5.0f);
    km()->saveUndoStep();

    karte->setDelay(0.0f, 0); // the parked changes happen
    karte->moveTo(D3DXVECTOR2(-300.0f, 0.0f), 0.0f, 0.0f);
    karte->setScale(1.0f, 0.0f, 0.0f);
    karte->setVisible(true, 0.0f, 0.0f);
    km()->saveUndoStep();

    // A new change parked after the last snapshot, then the undo.
    karte->moveTo(D3DXVECTOR2(900.0f, 900.0f), 0.0f, 3.0f);
    EXPECT_EQ(km()->undo(-1, true, false), -1);
    // At once, and long after the parked change would have ended.
    for (float later : {0.0f, 10.0f}) {
        karte->update(later);
        EXPECT_EQ(karte->getDelayBits(), 0) << "nothing waits any more";
        EXPECT_FLOAT_EQ(karte->position.end.x, waiting.x) << later;
        EXPECT_FLOAT_EQ(karte->position.end.y, waiting.y) << later;
        EXPECT_FLOAT_EQ(karte->scale.end, 1.5f) << later;
        EXPECT_FALSE(karte->isVisible()) << later;
    }
}

// The card's own snapshot, stepped alone: every recorded field comes back, the evaluation's
// flags included; the ready flag waits while a staggered action still holds the card.
TEST_F(TableUndoTest, CardSnapshotPutsEveryFieldBack)
{
    start();
    Karte* karte = kartenOf(L"T2").back();
    Karte* below = kartenOf(L"T2").front();
    karte->setMovable(true);
    karte->setLastGoalKind(2);
    karte->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    karte->setKey(D3DXVECTOR4(0.0f, 2.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    karte->setAlpha(0.5f, 0.0f, 0.0f);
    // A staggered action has the card in flight: it becomes ready when the action ends.
    karte->setReady(false);
    karte->setReadyAfter(1.0f, true);
    karte->saveUndoStep();
    const int last = karte->getUndoPosition();
    karte->update(2.0f);

    karte->setMovable(false);
    karte->setLastGoalKind(0);
    karte->setWildcard(true);
    karte->setJoker(true);
    karte->setSlotNumber(9);
    karte->setLock(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    karte->setKey(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    karte->setAlpha(1.0f, 0.0f, 0.0f);
    karte->setVisible(false, 0.0f, 0.0f);
    karte->setStapel(stapel(L"W"));
    karte->unlinkBelow(below);
    karte->setWaitTimer(2.0f);
    karte->setReadyAfter(0.0f, false);

    EXPECT_EQ(karte->stepUndo(0), 0);
    EXPECT_EQ(karte->getUndoPosition(), last);
    EXPECT_TRUE(karte->isMovable());
    EXPECT_EQ(karte->getLastGoalKind(), 2u);
    EXPECT_FALSE(karte->isWildcard());
    EXPECT_FALSE(karte->isJoker());
    EXPECT_EQ(karte->getSlotNumber(), 1);
    EXPECT_FLOAT_EQ(karte->lock.end.x, 1.0f);
    EXPECT_FLOAT_EQ(karte->key.end.y, 2.0f);
    EXPECT_FLOAT_EQ(karte->alpha.end, 0.5f);
    EXPECT_TRUE(karte->isVisible());
    EXPECT_EQ(karte->getStapel(), stapel(L"T2"));
    EXPECT_EQ(karte->getStapelName(), L"T2");
    EXPECT_EQ(karte->getKartenBelow(), std::vector<Karte*>{below});
    EXPECT_EQ(karte->getOffsetsBelow().size(), 1u) << "every link has its offset";
    EXPECT_FLOAT_EQ(karte->getWaitTimer(), -1.0f);
    EXPECT_TRUE(karte->isTooltipOutdated());
    EXPECT_TRUE(karte->isReady()) << "recorded in flight, the card counts with the flag it was to get";

    // Restored while another action has the card in flight: that action hands it the
    // recorded flag when it ends.
    karte->setReadyAfter(5.0f, false);
    karte->setReady(false);
    karte->stepUndo(0);
    EXPECT_FALSE(karte->isReady());
    karte->update(6.0f);
    EXPECT_TRUE(karte->isReady());
}

// A pile placed anew (as the screen-pinned piles are) moves back to its recorded place.
TEST_F(TableUndoTest, PilePlacementComesBack)
{
    start();
    Kartenstapel* w = stapel(L"W");
    const D3DXVECTOR2 before = w->getRelativePosition();
    w->setRelativePosition(D3DXVECTOR2(7.0f, 1.5f));
    finishAction();
    EXPECT_EQ(km()->undo(-1, true, false), -1);
    EXPECT_FLOAT_EQ(w->getRelativePosition().x, before.x);
    EXPECT_FLOAT_EQ(w->getRelativePosition().y, before.y);
    EXPECT_EQ(km()->undo(1, true, false), 1);
    EXPECT_FLOAT_EQ(w->getRelativePosition().x, 7.0f);
}

// [SECTION] The undo penalty

struct PenaltyCase {
    int delta;
    bool free;
    bool charge;
    int expectedReturn;
    float expectedScore;
    unsigned expectedUndos;
    bool comboEnds;
    const char* why;
};

// Three moves at score 250 with the default penalty of -100 points per step.
TEST_F(TableUndoTest, PenaltyIsCheckedChargedAndCounted)
{
    const PenaltyCase cases[] = {
        {-1, false, false, -1, 150.0f, 1, true, "one step costs 100 and ends the combo"},
        {-3, false, false, 0, 250.0f, 0, false, "300 is more than the score can pay: refused"},
        {-2, false, false, -2, 50.0f, 2, true, "200 the score can still pay"},
        {-3, true, false, -3, 250.0f, 0, false, "free: no check, no charge, no count, the combo runs on"},
        {-1, true, true, -1, 150.0f, 1, true, "free but charged: no check, charged and counted"},
        {-3, true, true, -3, 0.0f, 3, true, "charged beyond the score: the score stops at 0"},
        {-9, false, false, 0, 250.0f, 0, false, "-9 is clamped to the three steps there are: 300, refused"},
    };
    for (const PenaltyCase& c : cases) {
        start();
        move(L"T1", L"T3", 1, true);
        move(L"S", L"W", 1, false);
        move(L"T2", L"W", 1, true);
        km()->addPoints(250.0f - km()->getScore());
        ASSERT_FLOAT_EQ(km()->getScore(), 250.0f);
        GameStyle* gameStyle = km()->getGameStyle();
        ASSERT_NE(gameStyle, nullptr);
        gameStyle->addCombo();
        gameStyle->addCombo();
        const size_t spawnsBefore = PartikelManager::getInstance()->getSpawnRecords().size();

        const int result = km()->undo(c.delta, c.free, c.charge);

        EXPECT_EQ(result, c.expectedReturn) << c.why;
        EXPECT_EQ(km()->getUndoPosition(), 3 + c.expectedReturn) << c.why;
        EXPECT_FLOAT_EQ(km()->getScore(), c.expectedScore) << c.why;
        EXPECT_EQ(undosCounted(), c.expectedUndos) << c.why;
        EXPECT_EQ(gameStyle->getComboCount(), c.comboEnds ? 0u : 2u) << c.why;
        EXPECT_EQ(chargeShownSince(spawnsBefore), c.expectedScore != 250.0f ? 1u : 0u)
            << c.why << ": the points display shows each charge";
    }
}

// A redo is never charged, though it is counted like an undo.
TEST_F(TableUndoTest, RedoIsCountedButNotCharged)
{
    start();
    move(L"T1", L"T3", 1, true);
    move(L"S", L"W", 1, false);
    ASSERT_EQ(km()->undo(-2, true, false), -2);
    const float score = km()->getScore();
    EXPECT_EQ(km()->undo(2, false, false), 2);
    EXPECT_FLOAT_EQ(km()->getScore(), score);
    EXPECT_EQ(undosCounted(), 2u);
}

// A game style without undo penalty lets every undo through, even at score 0, at no cost.
TEST_F(TableUndoTest, StyleWithoutPenaltyUndoesForNothing)
{
    start(L"UNDO_PENALTY=\"0\"");
    move(L"T1", L"T3", 1, true);
    move(L"S", L"W", 1, false);
    move(L"T2", L"W", 1, true);
    km()->addPoints(-km()->getScore());
    ASSERT_FLOAT_EQ(km()->getScore(), 0.0f);
    const size_t spawnsBefore = PartikelManager::getInstance()->getSpawnRecords().size();
    EXPECT_EQ(km()->undo(-3, false, false), -3);
    EXPECT_FLOAT_EQ(km()->getScore(), 0.0f);
    EXPECT_EQ(undosCounted(), 3u);
    EXPECT_EQ(chargeShownSince(spawnsBefore), 0u) << "nothing charged, nothing shown";
}

// Without AUTO_MULTIPLIER the penalty leaves the combo alone; an undo that is not free still
// ends it, a free one (charged or not) does not.
TEST_F(TableUndoTest, ComboEndsWithEveryUndoThatIsNotFree)
{
    const struct {
        bool free;
        bool charge;
        bool comboEnds;
    } cases[] = {{false, false, true}, {true, true, false}, {true, false, false}};
    for (const auto& c : cases) {
        start(L"AUTO_MULTIPLIER=\"0\"");
        move(L"T1", L"T3", 1, true);
        GameStyle* gameStyle = km()->getGameStyle();
        gameStyle->addCombo();
        EXPECT_EQ(km()->undo(-1, c.free, c.charge), -1);
        EXPECT_EQ(gameStyle->getComboCount(), c.comboEnds ? 0u : 1u) << "free " << c.free << " charge " << c.charge;
    }
}

// At the deal there is nothing to undo: nothing is charged or counted, but the recorded table
// is put back (a card pushed aside returns to its place).
TEST_F(TableUndoTest, UndoAtTheFirstStepOnlyTidiesTheTable)
{
    start();
    const std::wstring dealt = tableState();
    const float score = km()->getScore();
    Karte* karte = kartenOf(L"T1").back();
    karte->moveTo(D3DXVECTOR2(999.0f, 999.0f), 0.0f, 0.0f);
    EXPECT_EQ(km()->undo(-1, false, false), 0);
    EXPECT_FLOAT_EQ(km()->getScore(), score);
    EXPECT_EQ(undosCounted(), 0u);
    EXPECT_EQ(tableState(), dealt);
}

// A decided game is no longer undone or redone.
TEST_F(TableUndoTest, DecidedGameRefusesUndo)
{
    start(L"", 0.0f,
          L"<VARIANT_FILE ANZAHL_KARTEN=\"2\">"
          L"<STAPEL NAME=\"F\" IS_ZIELSTAPEL=\"1\" INIT_KARTEN_SICHTBAR=\"2\">"
          L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
          L"<STAPEL NAME=\"T\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
          L"</VARIANT_FILE>");
    move(L"F", L"T", 1, false);
    move(L"T", L"F", 1, false);
    ASSERT_TRUE(km()->checkWin());
    ASSERT_EQ(km()->getGameStatus(), GAMESTATUS_WON);
    const std::wstring won = tableState();
    const float score = km()->getScore();
    EXPECT_EQ(km()->undo(-1, false, false), 0);
    EXPECT_EQ(km()->undo(-1, true, true), 0);
    EXPECT_EQ(km()->getUndoPosition(), 2);
    EXPECT_EQ(tableState(), won);
    EXPECT_FLOAT_EQ(km()->getScore(), score);
    EXPECT_EQ(undosCounted(), 0u);
}

// Before any game was dealt the history is empty: undo and redo do nothing at all.
TEST_F(TableUndoTest, UndoWithoutHistoryDoesNothing)
{
    startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                    L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
    km()->reset();
    EXPECT_EQ(km()->undo(-1, false, false), 0);
    EXPECT_EQ(km()->undo(1, true, true), 0);
    EXPECT_EQ(km()->getUndoPosition(), -1);
    EXPECT_EQ(undosCounted(), 0u);
}

// [SECTION] Redeals and jokers

// Recycling the waste into the stock uses one redeal; undoing the recycle gives it back, and
// redoing it takes it again.
TEST_F(TableUndoTest, UndoingARecycleGivesTheRedealBack)
{
    start();
    move(L"S", L"W", 4, false);
    Kartenstapel* s = stapel(L"S");
    ASSERT_EQ(s->getRestCountHolen(), 2u);
    // The recycle: every waste card back into the stock, one redeal fewer.
    s->setRestCountHolen(s->getRestCountHolen() - 1);
    move(L"W", L"S", 4, false);
    ASSERT_EQ(s->getRestCountHolen(), 1u);

    EXPECT_EQ(km()->undo(-1, true, false), -1);
    EXPECT_EQ(s->getRestCountHolen(), 2u);
    EXPECT_TRUE(kartenOf(L"S").empty());
    EXPECT_EQ(km()->undo(1, true, false), 1);
    EXPECT_EQ(s->getRestCountHolen(), 1u);
    EXPECT_EQ(kartenOf(L"S").size(), 4u);
}

// A joker bought during the game joins the table after the first steps. Stepping back past
// the purchase takes back the card, its count and the points paid; stepping forth again
// brings each of them back as it was at that step, the joker included.
TEST_F(TableUndoTest, BoughtJokerComesAndGoesWithItsSteps)
{
    start(L"", 30000.0f);
    move(L"T1", L"T3", 1, true);
    const std::wstring beforePurchase = tableState();
    const unsigned remainingBefore = km()->getRemainingKartenCount();

    Karte* joker = km()->addJoker(FARBE_HERZ, 4);
    ASSERT_NE(joker, nullptr);
    km()->setPlayerPoints(km()->getPlayerPoints() - 25000.0f, true);
    finishAction();
    const std::wstring bought = tableState();
    EXPECT_EQ(km()->getAnzahlKarten(), 11u);
    // The joker goes onto T3 and a card is laid on it in the same step, so the evaluation
    // leaves it there; then one more step.
    shift(L"J", L"T3", 1, false);
    shift(L"T2", L"T3", 1, true);
    finishAction();
    ASSERT_EQ(joker->getStapelName(), L"T3");
    move(L"S", L"W", 1, false);
    const std::wstring played = tableState();

    EXPECT_EQ(km()->undo(-3, true, false), -3);
    EXPECT_EQ(tableState(), beforePurchase);
    EXPECT_EQ(km()->getAnzahlKarten(), 10u);
    EXPECT_EQ(km()->getRemainingKartenCount(), remainingBefore);
    EXPECT_TRUE(km()->getJokers().empty());
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 30000.0f);

    EXPECT_EQ(km()->undo(1, true, false), 1);
    EXPECT_EQ(tableState(), bought) << "the joker lies on its pile as it did when bought";
    EXPECT_EQ(joker->getStapelName(), L"J");
    EXPECT_EQ(km()->undo(2, true, false), 2);
    EXPECT_EQ(tableState(), played);
}

// A joker bought after the last snapshot and undone at once leaves the table for good; nothing
// keeps pointing at the card, and the next action records the table without it.
TEST_F(TableUndoTest, JokerBoughtAfterTheLastStepIsDroppedSafely)
{
    start(L"", 30000.0f);
    move(L"T1", L"T3", 1, true);
    const std::wstring before = tableState();
    Karte* joker = km()->addJoker(FARBE_HERZ, 4);
    ASSERT_NE(joker, nullptr);
    km()->setKarteUnderCursor(joker);
    km()->setHeldKarte(joker);

    EXPECT_EQ(km()->undo(-1, true, false), -1);
    EXPECT_EQ(km()->getKarteUnderCursor(), nullptr);
    EXPECT_EQ(km()->getHeldKarte(), nullptr);
    EXPECT_EQ(km()->getKarten().size(), 10u);
    EXPECT_EQ(km()->undo(1, true, false), 1);
    EXPECT_EQ(tableState(), before);
    move(L"T3", L"W", 1, false);
    EXPECT_EQ(km()->undo(-1, true, false), -1);
    EXPECT_EQ(tableState(), before);
}

} // namespace

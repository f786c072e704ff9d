// Mouse input on the table: picking up and dragging runs, drops that are accepted or sent
// back, automatic moves of double clicks, single-click piles and right clicks, the bonus click
// modes and the tutorial's restriction of clicks, all driven through the manager's four mouse
// operations on a small dealt table with a fake tick clock.

#include "game/progress/AchivementManager.h"
#include "game/particles/PartikelManager.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "engine/devices/InputStates.h"
#include "platform/Clock.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] The table

// A tableau column (down in alternating colours, a king on the empty column) at `x` card
// widths; `wishes` pick its cards bottom first.
std::wstring namedTableau(const std::wstring& name, const std::wstring& x, const std::wstring& attributes,
                          const std::wstring& wishes)
{
    return L"<STAPEL NAME=\"" + name + L"\" USERNAME=\"" + name + L"\" STAPELTYP=\"TABLEAU\" POSITION_REL=\"" + x +
           L" 0\" ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
           L"ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" ACCEPT_KARTEN_WERT_LEER=\"KÖNIG\" " +
           attributes +
           L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0 0.25\" DELTA_INVISIBLE=\"0 0.25\">"
           L"<WUENSCHE>" +
           wishes + L"</WUENSCHE></ANORDNUNG>" + kLists + L"</STAPEL>";
}

// The table every test deals (cards bottom first, ^ face up, v face down):
//   F  goal pile, empty (an ace, then the same suit upwards)
//   T1 [PIK 9 v][HERZ ASS ^]      at 2 card widths
//   T2 [KREUZ 6 ^][HERZ 5 ^]      at 4
//   T3 [HERZ 7 ^]                 at 6
//   T4 empty column               at 8
//   W  an empty wildcard pile, below F
//   S  the stock, the rest face down, far to the right (not linked to the others)
// `t2Attributes` and `t3Attributes` add keys to T2 and T3; `rootAttributes` to the variant,
// `rootChildren` further children to its root.
std::wstring tableText(const std::wstring& rootAttributes, const std::wstring& t2Attributes,
                       const std::wstring& t3Attributes, const std::wstring& rootChildren)
{
    return L"<VARIANT_FILE " + rootAttributes +
           L">"
           L"<STAPEL NAME=\"F\" USERNAME=\"F\" POSITION_REL=\"0 0\" IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" "
           L"ACCEPT_KARTEN_WERT_LEER=\"ASS\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\" "
           L"ACCEPT_STAPEL_SIZE=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"13\"/>" +
           kLists + L"</STAPEL>" +
           namedTableau(L"T1", L"2", L"INIT_KARTEN_VERDECKT=\"1\" INIT_KARTEN_SICHTBAR=\"1\"",
                   wish(0, L"PIK", L"9") + wish(1, L"HERZ", L"ASS")) +
           namedTableau(L"T2", L"4", L"INIT_KARTEN_SICHTBAR=\"2\" " + t2Attributes,
                   wish(0, L"KREUZ", L"6") + wish(1, L"HERZ", L"5")) +
           namedTableau(L"T3", L"6", L"INIT_KARTEN_SICHTBAR=\"1\" " + t3Attributes, wish(0, L"HERZ", L"7")) +
           namedTableau(L"T4", L"8", L"", L"") +
           L"<STAPEL NAME=\"W\" STAPELTYP=\"WILDCARD\" POSITION_REL=\"0 3\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>"
           L"</STAPEL>"
           L"<STAPEL NAME=\"S\" STAPELTYP=\"VORRAT\" POSITION_REL=\"14 0\" INIT_KARTEN_VERDECKT=\"60\" DECKE_TOPKARTE_AUF=\"0\">"
           L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>" +
           rootChildren + L"</VARIANT_FILE>";
}

// Records what the manager signals about clicks.
struct ClickLog : public Lanthorn::has_slots {
    std::vector<std::pair<std::wstring, bool>> clicked;
    std::vector<ClickMode> modesUsed;
    void onClicked(KartenObjekt& objekt, bool handled) { clicked.emplace_back(objekt.getName(), handled); }
    void onModeUsed(const ClickMode& mode) { modesUsed.push_back(mode); }
};

// [SECTION] Fixture

// A clean table with instant moves, a camera at zoom 1 on the table origin (screen and table
// coordinates agree until a test scrolls it), a fake clock, and records of sounds, signals,
// effects, statistics and the two move counters.
class MouseInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        ASSERT_NO_FATAL_FAILURE(makeCardsInstant());
        for (const wchar_t* name : {L"KARTEN_MOVED", L"KARTEN_MOVE_ERROR"})
            AchivementManager::getInstance()->addAchivement(new Achivement(name, 1e6f, 1e6f, 1e6f, true));
        PartikelManager::getInstance()->addTemplate(new SolPartikelEmitter(L"MOVE_EMITTER"));
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });
        m_mouse.rawState.rgbButtons[Lanthorn::MOUSE_LEFT] = 0x80; // held down while dragging
        lastInputTime = 0;
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
        PartikelManager::getInstance()->reset();
        AchivementManager::getInstance()->clear();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }

    // Deals the table above and puts the camera at zoom 1 on the origin.
    void deal(const std::wstring& rootAttributes = L"", const std::wstring& t2Attributes = L"",
              const std::wstring& t3Attributes = L"", const std::wstring& rootChildren = L"")
    {
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(tableText(rootAttributes, t2Attributes, t3Attributes, rootChildren));
        km()->load(root, L"mouse-test.sol");
        km()->startGame(&m_camera, L"1", true, {}, {}, 0.0f);
        m_camera.setClampToLimits(false);
        m_camera.setZoom(1.0f, 0.0f);
        m_camera.setX(0.0f, 0.0f);
        m_camera.setY(0.0f, 0.0f);
        km()->objektClicked.connect(&m_log, &ClickLog::onClicked);
        km()->clickModeUsed.connect(&m_log, &ClickLog::onModeUsed);
        m_sounds.clear();
        PartikelManager::getInstance()->clearSpawnRecords();
        StatistikManager::getInstance()->reset();
        AchivementManager::getInstance()->reset();
    }

    // The cards of a pile, bottom first: "[KREUZ 6 ^][HERZ 5 ^]".
    static std::wstring pile(const std::wstring& name)
    {
        std::wstring text;
        std::vector<Karte*> karten;
        if (Kartenstapel* stapel = km()->findStapel(name))
            stapel->getKarten(karten, true, true);
        for (Karte* karte : karten)
            text += dumpKarte(*karte);
        return text;
    }

    static Karte* karteOf(const std::wstring& name, const size_t& index)
    {
        std::vector<Karte*> karten;
        km()->findStapel(name)->getKarten(karten, true, true);
        return index < karten.size() ? karten[index] : nullptr;
    }

    static Karte* topOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        km()->findStapel(name)->getKarten(karten, true, true);
        return karten.empty() ? nullptr : karten.back();
    }

public:
    // The screen point of a card's centre (where it is now), through the camera.
    D3DXVECTOR2 at(Karte* karte)
    {
        D3DXVECTOR2 table;
        karte->getPosition(table, true);
        D3DXVECTOR2 screen;
        m_camera.tableToScreen(screen, table, false);
        return screen;
    }

    // A point on the uncovered strip of a card that another card lies on in a column.
    D3DXVECTOR2 atStrip(Karte* karte)
    {
        Lanthorn::RectF rect;
        karte->getTableRect(rect, &m_camera, true);
        return D3DXVECTOR2(at(karte).x, rect.top + 4.0f);
    }

    // The screen point of an empty pile's place.
    D3DXVECTOR2 atStapel(const std::wstring& name)
    {
        D3DXVECTOR2 table;
        km()->findStapel(name)->getPosition(table);
        D3DXVECTOR2 screen;
        m_camera.tableToScreen(screen, table, false);
        return screen;
    }

protected:
    void press(const D3DXVECTOR2& point, const Lanthorn::LanthornMouseButton& button = Lanthorn::MOUSE_LEFT)
    {
        km()->onMousePress(m_mouse, button, point);
    }
    void release(const D3DXVECTOR2& point) { km()->onMouseRelease(m_mouse, Lanthorn::MOUSE_LEFT, point); }
    void moveTo(const D3DXVECTOR2& point) { km()->onMouseMove(m_mouse, Lanthorn::ACHSE_X, point); }
    void doubleClick(const D3DXVECTOR2& point, const Lanthorn::LanthornMouseButton& button = Lanthorn::MOUSE_LEFT)
    {
        km()->onMouseDoubleClick(m_mouse, button, point);
    }
    // Press, drag to `to` and release there.
    void drag(const D3DXVECTOR2& from, const D3DXVECTOR2& to)
    {
        press(from);
        moveTo(to);
        release(to);
    }
    // A click: press and release at one point, then time passes beyond any double click.
    void click(const D3DXVECTOR2& point)
    {
        press(point);
        release(point);
        m_clock.advance(300);
    }

    bool heard(const std::wstring& sound) const
    {
        return std::find(m_sounds.begin(), m_sounds.end(), sound) != m_sounds.end();
    }
    static float counter(const wchar_t* name) { return AchivementManager::getInstance()->findAchivement(name)->value; }
    static Statistik& stats() { return *StatistikManager::getInstance()->getDefaultStatistik(); }

    Platform::ManualTickSource m_clock{100000};
    SolitaireCamera m_camera;
    Lanthorn::MouseState m_mouse;
    ClickLog m_log;
    std::vector<std::wstring> m_sounds;
};

TEST_F(MouseInputTest, TableIsDealtAsDescribed)
{
    deal();
    EXPECT_EQ(pile(L"F"), L"");
    EXPECT_EQ(pile(L"T1"), L"[PIK 9 v][HERZ ASS ^]");
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^][HERZ 5 ^]");
    EXPECT_EQ(pile(L"T3"), L"[HERZ 7 ^]");
    EXPECT_EQ(pile(L"T4"), L"");
}

// [SECTION] Picking up, dragging and dropping

TEST_F(MouseInputTest, PressOnAMovableCardPicksUpItsRunAndTheRunFollowsTheCursor)
{
    deal();
    Karte* sechs = karteOf(L"T2", 0);
    Karte* fuenf = karteOf(L"T2", 1);
    D3DXVECTOR2 sechsStart, fuenfStart;
    sechs->getPosition(sechsStart, true);
    fuenf->getPosition(fuenfStart, true);

    press(atStrip(sechs));
    EXPECT_EQ(km()->getHeldKarte(), sechs);
    EXPECT_EQ(sechs->getHeldLevel(), 1) << "the grabbed card";
    EXPECT_EQ(fuenf->getHeldLevel(), 2) << "one above it";
    EXPECT_EQ(lastInputTime, m_clock.now());
    const std::vector<PartikelSpawnRecord>& spawns = PartikelManager::getInstance()->getSpawnRecords();
    ASSERT_FALSE(spawns.empty());
    EXPECT_EQ(spawns.back().templateName, L"MOVE_EMITTER");
    EXPECT_EQ(spawns.back().kind, PartikelSpawnRecord::FOLLOWING);
    ASSERT_EQ(PartikelManager::getInstance()->getLiveEmitters().size(), 1u);
    SolPartikel* effect = PartikelManager::getInstance()->getLiveEmitters()[0];
    EXPECT_EQ(effect->getFinishOverride(), -1) << "the drag effect lives as long as the drag";

    const D3DXVECTOR2 step(130.0f, 70.0f);
    moveTo(atStrip(sechs) + step);
    D3DXVECTOR2 sechsNow, fuenfNow;
    sechs->getPosition(sechsNow, true);
    fuenf->getPosition(fuenfNow, true);
    EXPECT_EQ(sechsNow, sechsStart + step);
    EXPECT_EQ(fuenfNow, fuenfStart + step) << "the card lying on it keeps its place on it";
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^][HERZ 5 ^]") << "dragging moves no card between piles";

    // Without the left button down a movement drags nothing.
    m_mouse.rawState.rgbButtons[Lanthorn::MOUSE_LEFT] = 0;
    moveTo(atStrip(sechs) + step + step);
    sechs->getPosition(sechsNow, true);
    EXPECT_EQ(sechsNow, sechsStart + step);
}

TEST_F(MouseInputTest, AcceptedDropMovesTheRunAndEndsTheDrag)
{
    deal();
    Karte* sechs = karteOf(L"T2", 0);
    drag(atStrip(sechs), at(topOf(L"T3")));
    EXPECT_EQ(pile(L"T3"), L"[HERZ 7 ^][KREUZ 6 ^][HERZ 5 ^]");
    EXPECT_EQ(pile(L"T2"), L"");
    EXPECT_EQ(km()->getHeldKarte(), nullptr);
    for (Karte* karte : km()->getKarten())
        EXPECT_EQ(karte->getHeldLevel(), 0) << dumpKarte(*karte);
    EXPECT_TRUE(heard(L"MOVE"));
    EXPECT_FALSE(heard(L"ERROR_MOVE"));
    EXPECT_EQ(counter(L"KARTEN_MOVED"), 1.0f) << "counted once, by the move itself";
    EXPECT_EQ(counter(L"KARTEN_MOVE_ERROR"), 0.0f);
    EXPECT_TRUE(PartikelManager::getInstance()->getLiveEmitters().empty() ||
                PartikelManager::getInstance()->getLiveEmitters()[0]->getFinishOverride() == 1)
        << "the drag effect is told it has finished";
    D3DXVECTOR2 landed, onto;
    sechs->getPosition(landed, true);
    karteOf(L"T3", 0)->getPosition(onto, true);
    const float cardHeight = StyleManager::getInstance()->getKartenset()->cardSize.y;
    EXPECT_NEAR(landed.y - onto.y, 0.25f * cardHeight, 0.01f) << "laid out on the column (a step of the card's height)";
}

// A drop that a pile refuses: on another pile the player hears and sees it and the error
// counts; on the run's own pile or outside every pile the run just goes back.
TEST_F(MouseInputTest, RefusedDropSendsTheRunBack)
{
    struct Case {
        const char* why;
        D3DXVECTOR2 (*target)(MouseInputTest&);
        bool errorFeedback;
    };
    const Case cases[] = {
        {"onto another pile that refuses it", [](MouseInputTest& t) { return t.at(topOf(L"T3")); }, true},
        {"onto its own pile", [](MouseInputTest& t) { return t.atStrip(karteOf(L"T2", 0)); }, false},
        {"beside every pile", [](MouseInputTest&) { return D3DXVECTOR2(-2000.0f, -2000.0f); }, false},
    };
    for (const Case& c : cases) {
        deal();
        Karte* fuenf = karteOf(L"T2", 1);
        D3DXVECTOR2 before;
        fuenf->getPosition(before, true);
        drag(at(fuenf), c.target(*this));
        D3DXVECTOR2 after;
        fuenf->getPosition(after, true);
        EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^][HERZ 5 ^]") << c.why;
        EXPECT_EQ(pile(L"T3"), L"[HERZ 7 ^]") << c.why;
        EXPECT_EQ(after, before) << c.why << ": back in its place";
        EXPECT_EQ(km()->getHeldKarte(), nullptr) << c.why;
        EXPECT_EQ(fuenf->getHeldLevel(), 0) << c.why;
        EXPECT_EQ(heard(L"ERROR_MOVE"), c.errorFeedback) << c.why;
        EXPECT_FALSE(heard(L"MOVE")) << c.why;
        EXPECT_EQ(counter(L"KARTEN_MOVE_ERROR"), c.errorFeedback ? 1.0f : 0.0f) << c.why;
        EXPECT_EQ(fuenf->getSelectState(), c.errorFeedback ? 1 : 0) << c.why << ": the error highlight";
    }
}

// The drag keeps the card under a still cursor while the camera scrolls the table.
TEST_F(MouseInputTest, DragUnderAScrollingCameraKeepsTheCardUnderTheCursor)
{
    deal();
    Karte* fuenf = karteOf(L"T2", 1);
    const D3DXVECTOR2 cursor = at(fuenf);
    press(cursor);
    ASSERT_EQ(km()->getHeldKarte(), fuenf);
    m_camera.setX(-120.0f, 0.0f);
    m_camera.setY(45.0f, 0.0f);
    moveTo(cursor);
    EXPECT_EQ(at(fuenf), cursor) << "same screen place after the scroll";
    release(cursor);
}

// Lifting a card with `spread` lifts every card linked below and above it, one level per step
// away; putting it down brings the whole chain down.
TEST_F(MouseInputTest, HeldLevelSpreadsThroughTheLinkedCards)
{
    deal();
    Karte* sechs = karteOf(L"T2", 0);
    Karte* fuenf = karteOf(L"T2", 1);
    fuenf->setHeldLevel(5, false);
    EXPECT_EQ(fuenf->getHeldLevel(), 5);
    EXPECT_EQ(sechs->getHeldLevel(), 0) << "without spread only the card itself";
    fuenf->setHeldLevel(5, true);
    EXPECT_EQ(fuenf->getHeldLevel(), 1) << "the card itself counts as step 0";
    EXPECT_EQ(sechs->getHeldLevel(), 2) << "the card below it, one step away";
    sechs->setHeldLevel(0, true);
    EXPECT_EQ(fuenf->getHeldLevel(), 0);
    EXPECT_EQ(sechs->getHeldLevel(), 0);
}

// A press while a run is still held (its release never arrived) first puts the run back.
TEST_F(MouseInputTest, PressDuringADragPutsTheRunBackFirst)
{
    deal();
    Karte* fuenf = topOf(L"T2");
    D3DXVECTOR2 before;
    fuenf->getPosition(before, true);
    press(at(fuenf));
    moveTo(at(fuenf) + D3DXVECTOR2(300.0f, 200.0f));
    m_clock.advance(300);
    press(D3DXVECTOR2(-2000.0f, -2000.0f), Lanthorn::MOUSE_RIGHT);
    D3DXVECTOR2 after;
    fuenf->getPosition(after, true);
    EXPECT_EQ(after, before);
    EXPECT_EQ(km()->getHeldKarte(), nullptr);
    EXPECT_EQ(fuenf->getHeldLevel(), 0);
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^][HERZ 5 ^]");
}

// A press first carries out an evaluation that is still waiting, so the player clicks on an
// evaluated table: here a wildcard that would otherwise wait two seconds before it flies.
TEST_F(MouseInputTest, PressRunsAWaitingEvaluationFirst)
{
    deal();
    topOf(L"T3")->setWildcard(true);
    km()->refreshStates();
    ASSERT_TRUE(km()->isEvaluationPending());
    ASSERT_GT(km()->getEvaluationCountdown(), 0.0f);
    press(D3DXVECTOR2(-2000.0f, -2000.0f));
    EXPECT_FALSE(km()->isEvaluationPending());
    EXPECT_EQ(pile(L"W"), L"[HERZ 7 ^ W]");
    EXPECT_EQ(pile(L"T3"), L"");
}

// [SECTION] Double clicks and single-click piles

// A second press on the card just pressed makes an automatic move when it comes within 20 ms,
// or when a double-click event wraps it; later it only picks the card up again.
TEST_F(MouseInputTest, SecondPressOnTheSameCardWithinTheWindowMovesIt)
{
    struct Case {
        const char* why;
        std::uint64_t pause;
        bool event;
        bool moves;
    };
    const Case cases[] = {
        {"19 ms later", 19, false, true},
        {"20 ms later: too late", 20, false, false},
        {"a double-click event 400 ms later", 400, true, true},
    };
    for (const Case& c : cases) {
        deal();
        Karte* ass = topOf(L"T1");
        press(at(ass));
        release(at(ass));
        m_clock.advance(c.pause);
        if (c.event)
            doubleClick(at(ass));
        else
            press(at(ass));
        EXPECT_EQ(pile(L"F"), c.moves ? L"[HERZ ASS ^]" : L"") << c.why;
        EXPECT_EQ(km()->getHeldKarte(), c.moves ? nullptr : ass) << c.why << ": otherwise a new drag";
        EXPECT_EQ(stats().dblClick, c.moves ? 1u : 0u) << c.why;
        if (c.moves) {
            EXPECT_TRUE(heard(L"MOVE")) << c.why;
            EXPECT_EQ(counter(L"KARTEN_MOVED"), 1.0f) << c.why;
            EXPECT_EQ(stats().moved, 1u) << c.why;
        }
        release(at(ass));
    }
}

TEST_F(MouseInputTest, SecondPressOnAnotherCardStartsItsOwnDrag)
{
    deal();
    press(at(topOf(L"T1")));
    release(at(topOf(L"T1")));
    m_clock.advance(5);
    press(at(topOf(L"T3")));
    EXPECT_EQ(km()->getHeldKarte(), topOf(L"T3"));
    EXPECT_EQ(stats().dblClick, 0u);
    EXPECT_EQ(pile(L"F"), L"");
}

// With DBL_CLICK_ZIEL_ONLY a double click tries only goal piles; without it any pile that
// takes the run. A double click that finds no place costs WRONG_DBL_PENALTY.
TEST_F(MouseInputTest, DoubleClickTargetsAndTheFailedDoubleClick)
{
    struct Case {
        const char* why;
        std::wstring rootAttributes;
        std::wstring t3After;
    };
    const Case cases[] = {
        {"any pile takes it", L"", L"[HERZ 7 ^][KREUZ 6 ^][HERZ 5 ^]"},
        {"only goal piles are tried", L"DBL_CLICK_ZIEL_ONLY=\"1\"", L"[HERZ 7 ^]"},
    };
    for (const Case& c : cases) {
        deal(c.rootAttributes);
        const float scoreBefore = km()->getScorePlus();
        Karte* sechs = karteOf(L"T2", 0);
        click(atStrip(sechs));
        doubleClick(atStrip(sechs));
        EXPECT_EQ(pile(L"T3"), c.t3After) << c.why;
        const bool moved = pile(L"T3") != L"[HERZ 7 ^]";
        EXPECT_EQ(heard(L"ERROR_MOVE"), !moved) << c.why;
        EXPECT_EQ(stats().failDblClick, moved ? 0u : 1u) << c.why;
        const float penalty = StyleManager::getInstance()->getGameStyle()->wrongDblPenalty;
        EXPECT_FLOAT_EQ(km()->getScorePlus(), moved ? scoreBefore : scoreBefore + penalty) << c.why;
        EXPECT_EQ(km()->getHeldKarte(), moved ? nullptr : sechs) << c.why << ": a failed double click picks the card up";
        release(atStrip(sechs));
    }
}

// A double-click event that lands on an empty pile leaves the mark a second ahead: a press on
// the last pressed card within that second is the second click of a double click.
TEST_F(MouseInputTest, DoubleClickOnAnEmptyPileKeepsTheSecondClickArmed)
{
    deal();
    Karte* fuenf = topOf(L"T2");
    click(at(fuenf));
    doubleClick(atStapel(L"T4"));
    m_clock.advance(300);
    press(at(fuenf));
    EXPECT_EQ(stats().dblClick, 1u) << "the press counts as a double click";
    release(at(fuenf));

    m_clock.advance(1500);
    press(at(topOf(L"T2")));
    EXPECT_EQ(stats().dblClick, 1u) << "a second later it is a plain press again";
    release(at(topOf(L"T2")));
}

// On a "USE_SINGLE_DBL_CLICK" pile one press moves a face-up card at once and never starts a
// drag; a move that finds no place costs nothing there.
TEST_F(MouseInputTest, SingleClickPileMovesAtOnce)
{
    struct Case {
        const char* why;
        bool onSechs; // KREUZ 6 finds HERZ 7; HERZ 5 finds nothing
        bool moves;
    };
    const Case cases[] = {
        {"a card with a place to go", true, true},
        {"a card without one", false, false},
    };
    for (const Case& c : cases) {
        deal(L"", L"USE_SINGLE_DBL_CLICK=\"1\"");
        const float scoreBefore = km()->getScorePlus();
        press(c.onSechs ? atStrip(karteOf(L"T2", 0)) : at(karteOf(L"T2", 1)));
        EXPECT_EQ(km()->getHeldKarte(), nullptr) << c.why << ": never a drag";
        EXPECT_EQ(pile(L"T2"), c.moves ? L"" : L"[KREUZ 6 ^][HERZ 5 ^]") << c.why;
        EXPECT_EQ(heard(L"MOVE"), c.moves) << c.why;
        EXPECT_EQ(heard(L"ERROR_MOVE"), !c.moves) << c.why;
        EXPECT_FLOAT_EQ(km()->getScorePlus(), scoreBefore) << c.why;
        EXPECT_EQ(stats().failDblClick, 0u) << c.why;
        EXPECT_EQ(stats().dblClick, 0u) << c.why;
        ASSERT_FALSE(m_log.clicked.empty()) << c.why;
        EXPECT_EQ(m_log.clicked.back().second, c.moves) << c.why;
        m_log.clicked.clear();
    }
}

// [SECTION] Right clicks

TEST_F(MouseInputTest, RightClickSendsCardsToTheGoalPile)
{
    struct Case {
        const char* why;
        D3DXVECTOR2 (*target)(MouseInputTest&);
        std::wstring goalAfter;
        std::wstring sound; // empty: none at all
    };
    const Case cases[] = {
        {"on a pile with a card for the goal", [](MouseInputTest& t) { return t.at(topOf(L"T1")); },
         L"[HERZ ASS ^]", L"MOVE"},
        {"on a pile without one", [](MouseInputTest& t) { return t.at(topOf(L"T3")); }, L"", L"ERROR_MOVE"},
        {"on the wildcard pile", [](MouseInputTest& t) { return t.atStapel(L"W"); }, L"", L"ERROR_MOVE"},
        {"beside every pile", [](MouseInputTest&) { return D3DXVECTOR2(-2000.0f, -2000.0f); }, L"", L""},
    };
    for (const Case& c : cases) {
        deal();
        press(c.target(*this), Lanthorn::MOUSE_RIGHT);
        EXPECT_EQ(pile(L"F"), c.goalAfter) << c.why;
        if (c.sound.empty())
            EXPECT_TRUE(m_sounds.empty()) << c.why;
        else
            EXPECT_EQ(m_sounds.back(), c.sound) << c.why;
        EXPECT_EQ(km()->getHeldKarte(), nullptr) << c.why;
        m_clock.advance(300);
    }
}

// A second right press within 20 ms (or a right double-click event) sends every card it can
// from every pile; the option USE_RIGHT_MOUSE off makes the right button do nothing.
TEST_F(MouseInputTest, DoubleRightClickSendsFromEveryPile)
{
    deal();
    press(D3DXVECTOR2(-2000.0f, -2000.0f), Lanthorn::MOUSE_RIGHT);
    m_clock.advance(10);
    press(D3DXVECTOR2(-2000.0f, -2000.0f), Lanthorn::MOUSE_RIGHT);
    EXPECT_EQ(pile(L"F"), L"[HERZ ASS ^]") << "even with the cursor beside every pile";

    deal();
    m_clock.advance(300);
    doubleClick(D3DXVECTOR2(-2000.0f, -2000.0f), Lanthorn::MOUSE_RIGHT);
    EXPECT_EQ(pile(L"F"), L"[HERZ ASS ^]") << "the event makes its press the second click";

    deal();
    km()->setUseRightMouse(false);
    m_clock.advance(300);
    press(at(topOf(L"T1")), Lanthorn::MOUSE_RIGHT);
    m_clock.advance(5);
    press(at(topOf(L"T1")), Lanthorn::MOUSE_RIGHT);
    EXPECT_EQ(pile(L"F"), L"");
    EXPECT_TRUE(m_sounds.empty());
}

// [SECTION] Clicks on face-down cards and empty piles

TEST_F(MouseInputTest, PressOnAFaceDownCardRunsItsClickAction)
{
    deal();
    Karte* top = topOf(L"S");
    ASSERT_FALSE(top->isVisible());
    press(at(top));
    EXPECT_TRUE(top->isVisible()) << "the stock's default action turns it up";
    EXPECT_EQ(km()->getHeldKarte(), nullptr);
    ASSERT_EQ(m_log.clicked.size(), 2u);
    EXPECT_EQ(m_log.clicked[0], std::make_pair(top->getName(), true));
    EXPECT_EQ(m_log.clicked[1], std::make_pair(std::wstring(L"S"), true));
    EXPECT_EQ(stats().click, 1u);
}

// [SECTION] Movement statistics

TEST_F(MouseInputTest, MovementAddsWholeUnitsPerAxis)
{
    deal();
    struct Case {
        Lanthorn::LanthornAchse axis;
        float dx, dy;
        unsigned added;
        const char* why;
    };
    const Case cases[] = {
        {Lanthorn::ACHSE_X, -3.7f, 50.0f, 3, "x: the amount, truncated"},
        {Lanthorn::ACHSE_Y, 50.0f, 2.2f, 2, "y: its own delta"},
        {Lanthorn::ACHSE_Z, 50.0f, 50.0f, 0, "the wheel adds nothing"},
        {Lanthorn::ACHSE_X, std::numeric_limits<float>::quiet_NaN(), 0.0f, 0, "a movement that is no number"},
    };
    for (const Case& c : cases) {
        const unsigned before = stats().mouseKm;
        m_mouse.deltaX = c.dx;
        m_mouse.deltaY = c.dy;
        km()->onMouseMove(m_mouse, c.axis, D3DXVECTOR2(0.0f, 0.0f));
        EXPECT_EQ(stats().mouseKm - before, c.added) << c.why;
    }
}

// [SECTION] What lies under the cursor

// Moving the mouse keeps the card under the cursor, so the game's screen can ask whether the
// cursor rests on a pile pinned to the screen (it does not scroll at the edge then).
TEST_F(MouseInputTest, MovementTellsWhetherTheCursorIsOnAPinnedPile)
{
    deal(L"", L"", L"",
         L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"T3\" POSITION_REL=\"0.9 0.9\"/></DYNAMIC_STAPEL_POSES>");
    struct Case {
        const char* why;
        D3DXVECTOR2 (*point)(MouseInputTest&);
        Karte* (*under)();
        bool onPinned;
    };
    const Case cases[] = {
        {"over the card of the pinned pile", [](MouseInputTest& t) { return t.at(topOf(L"T3")); },
         [] { return topOf(L"T3"); }, true},
        {"over a card of a pile on the table", [](MouseInputTest& t) { return t.at(topOf(L"T2")); },
         [] { return topOf(L"T2"); }, false},
        {"beside every pile", [](MouseInputTest&) { return D3DXVECTOR2(-2000.0f, -2000.0f); },
         []() -> Karte* { return nullptr; }, false},
        {"back over the pinned pile", [](MouseInputTest& t) { return t.at(topOf(L"T3")); },
         [] { return topOf(L"T3"); }, true},
    };
    for (const Case& c : cases) {
        moveTo(c.point(*this));
        EXPECT_EQ(km()->getKarteUnderCursor(), c.under()) << c.why;
        EXPECT_EQ(km()->isCursorOnDynamicStapel(), c.onPinned) << c.why;
    }

    // While the pinned pile's card is held, the cursor counts as on no pinned pile.
    press(at(topOf(L"T3")));
    ASSERT_EQ(km()->getHeldKarte(), topOf(L"T3"));
    moveTo(at(topOf(L"T3")));
    EXPECT_FALSE(km()->isCursorOnDynamicStapel());
}

// [SECTION] Click modes

TEST_F(MouseInputTest, ShowModeTurnsUpTheNextFaceDownCardOfItsKind)
{
    deal();
    EXPECT_TRUE(km()->setClickMode(CLICKMODE_SHOW)) << "T1 holds a face-down card";
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_SHOW);

    press(at(topOf(L"S")));
    EXPECT_FALSE(topOf(L"S")->isVisible()) << "the stock is no tableau";
    press(at(topOf(L"T3")));
    EXPECT_EQ(km()->getHeldKarte(), nullptr) << "an armed mode picks nothing up";
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_SHOW) << "still armed";

    press(atStrip(karteOf(L"T1", 0)));
    EXPECT_EQ(pile(L"T1"), L"[PIK 9 ^][HERZ ASS ^]");
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
    EXPECT_TRUE(heard(L"BONI_MAKE_VISIBLE"));
    EXPECT_EQ(m_log.modesUsed, std::vector<ClickMode>{CLICKMODE_SHOW});

    EXPECT_FALSE(km()->setClickMode(CLICKMODE_SHOW)) << "no face-down card is left in a tableau";
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
}

TEST_F(MouseInputTest, RemoveModeMovesAFaceUpCardToTheNamedPile)
{
    deal(L"REMOVE_ZIELSTAPEL_NAME=\"T4\"");
    EXPECT_TRUE(km()->setClickMode(CLICKMODE_REMOVE));
    press(at(karteOf(L"T2", 1)));
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^]");
    EXPECT_EQ(pile(L"T4"), L"[HERZ 5 ^]") << "whatever the pile's rules say";
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
    EXPECT_TRUE(heard(L"BONI_REMOVE"));
    EXPECT_EQ(m_log.modesUsed, std::vector<ClickMode>{CLICKMODE_REMOVE});
}

TEST_F(MouseInputTest, ShuffleModeWithoutAPileOrWithoutCoveredCards)
{
    struct Case {
        const char* why;
        std::wstring rootAttributes;
        bool result;
    };
    const Case cases[] = {
        {"no pile of that name: nothing to do, but no refusal", L"SHUFFLE_STAPEL_NAME=\"NONE\"", true},
        {"a pile whose only card lies free", L"SHUFFLE_STAPEL_NAME=\"T3\"", false},
    };
    for (const Case& c : cases) {
        deal(c.rootAttributes);
        const std::wstring before = dumpTable(*km());
        EXPECT_EQ(km()->setClickMode(CLICKMODE_SHUFFLE), c.result) << c.why;
        EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE) << c.why;
        EXPECT_EQ(dumpTable(*km()), before) << c.why;
        EXPECT_TRUE(m_log.modesUsed.empty()) << c.why;
    }
}

TEST_F(MouseInputTest, ShuffleModeTradesTheCoveredCardsOfThePile)
{
    deal(L"SHUFFLE_STAPEL_NAME=\"S\"");
    std::vector<Karte*> before;
    km()->findStapel(L"S")->getKarten(before, true, true);
    EXPECT_TRUE(km()->setClickMode(CLICKMODE_SHUFFLE));
    std::vector<Karte*> after;
    km()->findStapel(L"S")->getKarten(after, true, true);
    EXPECT_NE(after, before) << "the order changed";
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before) << "the same cards";
    EXPECT_TRUE(heard(L"BONI_SHUFFLE"));
    EXPECT_EQ(m_log.modesUsed, std::vector<ClickMode>{CLICKMODE_SHUFFLE});
}

TEST_F(MouseInputTest, UndoModeStepsBackFreeOfCharge)
{
    deal();
    drag(atStrip(karteOf(L"T2", 0)), at(topOf(L"T3")));
    ASSERT_EQ(pile(L"T2"), L"");
    const float scoreBefore = km()->getScorePlus();
    EXPECT_TRUE(km()->setClickMode(CLICKMODE_UNDO));
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^][HERZ 5 ^]");
    EXPECT_FLOAT_EQ(km()->getScorePlus(), scoreBefore);
    EXPECT_EQ(km()->getClickMode(), CLICKMODE_NONE);
    EXPECT_EQ(m_log.modesUsed, std::vector<ClickMode>{CLICKMODE_UNDO});
}

// [SECTION] Tutorial restriction

// While the tutorial names cards (and piles), only those take presses and drops; a list binds
// only while it names something, so naming just the card to move does not open every pile.
TEST_F(MouseInputTest, TutorialRestrictsPressesAndDrops)
{
    deal();
    Karte* sechs = karteOf(L"T2", 0);
    sechs->setUserName(L"grab-me");
    km()->getAllowedKartenUsernames() = {L"grab-me"};

    press(at(topOf(L"T1")));
    EXPECT_EQ(km()->getHeldKarte(), nullptr) << "a card not named ignores the press";
    EXPECT_EQ(lastInputTime, 0u) << "an ignored press is no input";

    drag(atStrip(sechs), at(topOf(L"T3")));
    EXPECT_EQ(pile(L"T2"), L"[KREUZ 6 ^ grab-me][HERZ 5 ^]") << "neither HERZ 7 nor T3 is named: the run goes back";
    EXPECT_EQ(km()->getHeldKarte(), nullptr);
    EXPECT_FALSE(heard(L"ERROR_MOVE")) << "a drop the tutorial does not allow is no error";

    km()->getAllowedStapelUsernames() = {L"T3"};
    m_clock.advance(300);
    drag(atStrip(sechs), at(topOf(L"T3")));
    EXPECT_EQ(pile(L"T3"), L"[HERZ 7 ^][KREUZ 6 ^ grab-me][HERZ 5 ^]") << "a named pile takes it";

    km()->getAllowedKartenUsernames().clear();
    km()->getAllowedStapelUsernames().clear();
    m_clock.advance(300);
    drag(at(topOf(L"T1")), atStapel(L"F"));
    EXPECT_EQ(pile(L"F"), L"[HERZ ASS ^]") << "empty lists allow everything";
}

} // namespace

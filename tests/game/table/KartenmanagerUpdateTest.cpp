// The table's per-frame update: scheduled sounds, the score displays and the time charge, the
// hover highlight and tooltip, the drag feedback over possible targets, its 100 ms throttle,
// piles that turn their cards up or refill empty piles by themselves, the camera's scroll
// limits, the delayed evaluation, and piles pinned to the screen that move with their cards.
// Everything runs on a small dealt table with a camera, a fake tick clock and the shipped
// language file.
//
// [SECTION] Fixture
// [SECTION] Sounds, score and time
// [SECTION] Hover
// [SECTION] Drag feedback
// [SECTION] Piles turning up and refilling
// [SECTION] Camera limits and the delayed evaluation
// [SECTION] Pinned piles, moving and scaling piles

#include "game/app/DisplayPositions.h"
#include "game/progress/SolitaireCamera.h"
#include "game/progress/StatistikManager.h"
#include "game/table/GameStyle.h"
#include "game/table/Karte.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenset.h"
#include "game/table/Kartenstapel.h"
#include "game/table/Style.h"
#include "game/table/StyleManager.h"
#include "game/table/TableDump.h"

#include "engine/core/File.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/graphics/LanguageManager.h"
#include "platform/Clock.h"

#include "tests/game/table/TableTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace Solitaire;

namespace {

// [SECTION] Fixture

// A tableau column (down in alternating colours, a king on the empty column) at `x` card widths.
std::wstring tableau(const std::wstring& name, const std::wstring& x, const std::wstring& attributes,
                     const std::wstring& wishes)
{
    return L"<STAPEL NAME=\"" + name + L"\" STAPELTYP=\"TABLEAU\" POSITION_REL=\"" + x +
           L" 0\" ACCEPT_KARTEN_FARBE=\"ALLE_WECHSEL\" ACCEPT_KARTEN_WERT=\"VORHERIGE_MINUS\" "
           L"ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" ACCEPT_KARTEN_WERT_LEER=\"KÖNIG\" " +
           attributes +
           L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0 0.25\" DELTA_INVISIBLE=\"0 0.25\">"
           L"<WUENSCHE>" +
           wishes + L"</WUENSCHE></ANORDNUNG>" + kLists + L"</STAPEL>";
}

// The table most tests deal (cards bottom first, ^ face up, v face down):
//   F  goal pile, empty (an ace, then the same suit upwards)   at 0
//   T1 [PIK 9 v][HERZ ASS ^]                                   at 2 card widths
//   T2 [KREUZ 6 ^][HERZ 5 ^]                                   at 4
//   T3 [HERZ 7 ^]                                              at 6
//   T4 empty column                                            at 8
//   W  an empty wildcard pile                                  below F
//   S  the stock, the rest face down, far to the right
// `rootAttributes` and `extra` (further piles, dealt before the stock, and nodes) are added to
// the variant.
std::wstring tableText(const std::wstring& rootAttributes = L"", const std::wstring& extra = L"")
{
    return L"<VARIANT_FILE " + rootAttributes +
           L">"
           L"<STAPEL NAME=\"F\" POSITION_REL=\"0 0\" IS_ZIELSTAPEL=\"1\" ACCEPT_KARTEN_FARBE_LEER=\"ALLES\" "
           L"ACCEPT_KARTEN_WERT_LEER=\"ASS\" ACCEPT_KARTEN_FARBE=\"VORHERIGE\" ACCEPT_KARTEN_WERT=\"VORHERIGE_PLUS\" "
           L"ACCEPT_STAPEL_SIZE=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"13\"/>" +
           kLists + L"</STAPEL>" +
           tableau(L"T1", L"2", L"INIT_KARTEN_VERDECKT=\"1\" INIT_KARTEN_SICHTBAR=\"1\"",
                   wish(0, L"PIK", L"9") + wish(1, L"HERZ", L"ASS")) +
           tableau(L"T2", L"4", L"INIT_KARTEN_SICHTBAR=\"2\"", wish(0, L"KREUZ", L"6") + wish(1, L"HERZ", L"5")) +
           tableau(L"T3", L"6", L"INIT_KARTEN_SICHTBAR=\"1\"", wish(0, L"HERZ", L"7")) +
           tableau(L"T4", L"8", L"", L"") +
           L"<STAPEL NAME=\"W\" STAPELTYP=\"WILDCARD\" POSITION_REL=\"0 3\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>"
           L"</STAPEL>" +
           extra +
           L"<STAPEL NAME=\"S\" STAPELTYP=\"VORRAT\" POSITION_REL=\"14 0\" INIT_KARTEN_VERDECKT=\"60\" "
           L"DECKE_TOPKARTE_AUF=\"0\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>"
           L"</VARIANT_FILE>";
}

// Records what the manager announces for the tooltip.
struct TooltipLog : public Lanthorn::has_slots {
    std::vector<std::pair<std::wstring, bool>> shown;
    void onTooltip(const std::wstring& text, const bool& show) { shown.emplace_back(text, show); }
};

// A clean table whose cards jump (every speed 0), a game style that charges 2 points per second,
// a camera at zoom 1 on the table origin (screen and table coordinates agree), a fake clock,
// the shipped English texts for the tooltips, and records of sounds and tooltips.
class KartenmanagerUpdateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        startCleanTable(L"<STYLES><STYLE NAME=\"S\"/><GAMESTYLE NAME=\"G\" SCORE_DOWN_MULTIPLIER=\"2\"/></STYLES>",
                        L"<KARTENSET NAME=\"K\" DEFAULT_SIZE=\"88 128\"/>");
        ASSERT_NO_FATAL_FAILURE(makeCardsInstant());

        Lanthorn::XMLNode texts;
        ASSERT_TRUE(Lanthorn::readXML(texts, Lanthorn::fromOsPath((SOURCE_DIR / "data" / "texte.lng").string()), 0));
        m_languages.load(texts, L"data\\texte.lng");
        useLanguageForTooltips(&m_languages);
        tooltipSeparator = L" | ";

        resetDisplayPositions();
        setSoundObserver([this](const std::wstring& name) { m_sounds.push_back(name); });
        m_mouse.rawState.rgbButtons[Lanthorn::MOUSE_LEFT] = 0x80;
        lastInputTime = 0;
    }

    void TearDown() override
    {
        setSoundObserver(nullptr);
        useLanguageForTooltips(nullptr);
        tooltipSeparator = L"\n";
        resetDisplayPositions();
        Kartenmanager::destroyInstance();
        StyleManager::destroyInstance();
    }

    static Kartenmanager* km() { return Kartenmanager::getInstance(); }
    static Kartenstapel* stapel(const std::wstring& name) { return km()->findStapel(name); }

    // Deals the table (see tableText), puts the camera at zoom 1 on the origin and runs the
    // first frame, which carries out the evaluation the deal scheduled.
    void deal(const std::wstring& rootAttributes = L"", const std::wstring& extra = L"", float points = 0.0f)
    {
        km()->reset();
        Lanthorn::XMLNode root = parseTableText(tableText(rootAttributes, extra));
        km()->load(root, L"update-test.sol");
        km()->startGame(&m_camera, L"1", true, {}, {}, points);
        m_camera.setClampToLimits(false);
        m_camera.setZoom(1.0f, 0.0f);
        m_camera.setX(0.0f, 0.0f);
        m_camera.setY(0.0f, 0.0f);
        km()->tooltipTextChanged.connect(&m_tooltips, &TooltipLog::onTooltip);
        frame(D3DXVECTOR2(-5000.0f, -5000.0f));
        m_sounds.clear();
        m_tooltips.shown.clear();
    }

    // One frame of 10 ms, 150 ms of clock after the last one, with the cursor at `cursor`.
    void frame(const D3DXVECTOR2& cursor)
    {
        m_clock.advance(150);
        km()->update(0.01, 0.01, cursor);
    }

    static Karte* karteOf(const std::wstring& name, const size_t& index)
    {
        std::vector<Karte*> karten;
        stapel(name)->getKarten(karten, true, true);
        return index < karten.size() ? karten[index] : nullptr;
    }

    static Karte* topOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        stapel(name)->getKarten(karten, true, true);
        return karten.empty() ? nullptr : karten.back();
    }

    // The cards of a pile, bottom first: "[KREUZ 6 ^][HERZ 5 ^]".
    static std::wstring pile(const std::wstring& name)
    {
        std::wstring text;
        std::vector<Karte*> karten;
        stapel(name)->getKarten(karten, true, true);
        for (Karte* karte : karten)
            text += dumpKarte(*karte);
        return text;
    }

    // The screen point of a card's centre (camera at zoom 1 on the origin).
    static D3DXVECTOR2 at(Karte* karte)
    {
        D3DXVECTOR2 table;
        karte->getPosition(table, true);
        return table;
    }

    // A point on the uncovered strip of a card that the next card of its column covers (cards
    // without a picture are square, 88 x 88; the next card lies 32 lower).
    static D3DXVECTOR2 atStrip(Karte* karte) { return at(karte) - D3DXVECTOR2(0.0f, 30.0f); }

    static D3DXVECTOR2 atStapel(const std::wstring& name)
    {
        D3DXVECTOR2 table;
        stapel(name)->getPosition(table);
        return table;
    }

    void press(const D3DXVECTOR2& point) { km()->onMousePress(m_mouse, Lanthorn::MOUSE_LEFT, point); }

    // The text the tooltip of `objekt` shows right now, followed by the language text of `key`.
    std::wstring tooltipOf(KartenObjekt* objekt, const wchar_t* key = nullptr)
    {
        bool acceptsMore = true;
        std::wstring text = objekt->getTooltipText(true, true, acceptsMore);
        if (key)
            text += m_languages.getString(key);
        return text;
    }

    Platform::ManualTickSource m_clock{100000};
    SolitaireCamera m_camera;
    Lanthorn::MouseState m_mouse;
    Lanthorn::LanguageManager m_languages;
    TooltipLog m_tooltips;
    std::vector<std::wstring> m_sounds;
};

// [SECTION] Sounds, score and time

TEST_F(KartenmanagerUpdateTest, ScheduledSoundsPlayOnceTheirDelayOfFrameTimeHasPassed)
{
    deal();
    km()->scheduleSound(0.2f, L"LATER");
    km()->scheduleSound(0.0f, L"NOW");

    km()->update(0.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_TRUE(m_sounds.empty()) << "an update without time plays nothing, not even a delay of 0";
    km()->update(1.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_TRUE(m_sounds.empty()) << "game time does not count for sounds";

    km()->update(0.0, 0.15, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(m_sounds, std::vector<std::wstring>{L"NOW"});
    km()->update(0.0, 0.15, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(m_sounds, (std::vector<std::wstring>{L"NOW", L"LATER"})) << "0.3 s of frames passed 0.2";
    EXPECT_TRUE(km()->getScheduledSounds().empty());

    // Without a camera the table has no clock at all.
    km()->startGame(nullptr, L"1", true, {}, {}, 0.0f);
    km()->scheduleSound(0.0f, L"NEVER");
    km()->update(0.0, 1.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_EQ(km()->getScheduledSounds().size(), 1u);
}

TEST_F(KartenmanagerUpdateTest, TimeChargeLowersTheScoreAndThePointsButNeverBelowZeroAndStopsOnceDecided)
{
    // Won as soon as only 51 cards lie off the goal pile.
    deal(L"AUTO_CHECK_END=\"0\" ANZ_NOT_IN_GOAL=\"51\"", L"", 0.5f);
    const float scoreMinus = km()->getScoreMinus();
    const float time = km()->getTime();
    Statistik* statistik = StatistikManager::getInstance()->getDefaultStatistik();
    const float recorded = statistik->time;

    km()->update(0.5, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(km()->getScoreMinus(), scoreMinus - 1.0f) << "2 points a second for half a second";
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 0.0f) << "0.5 points pay only 0.5 of the charge";
    EXPECT_FLOAT_EQ(km()->getTime(), time + 0.5f);
    EXPECT_FLOAT_EQ(statistik->time, recorded + 0.5f);

    km()->setPlayerPoints(10.0f, true);
    km()->update(0.5, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), 9.0f);

    // The ace goes home: the evaluation decides the game.
    frame(at(topOf(L"T3")));
    ASSERT_TRUE(m_tooltips.shown.back().second);
    Karte* ace = topOf(L"T1");
    ASSERT_TRUE(km()->tryAutoMove(ace, stapel(L"T1"), ace->getRun(false, 0, 0), 0, true, false, true));
    km()->refreshStates();
    km()->update(0.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    ASSERT_EQ(km()->getGameStatus(), GAMESTATUS_WON);

    const float decidedMinus = km()->getScoreMinus();
    const float decidedPoints = km()->getPlayerPoints();
    const float decidedTime = km()->getTime();
    km()->update(5.0, 0.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(km()->getScoreMinus(), decidedMinus) << "a decided game is no longer charged";
    EXPECT_FLOAT_EQ(km()->getPlayerPoints(), decidedPoints);
    EXPECT_FLOAT_EQ(km()->getTime(), decidedTime);
    EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(std::wstring(), false)) << "a decided game shows no tooltip";
}

TEST_F(KartenmanagerUpdateTest, DisplayedScoreClosesHalfTheGapInATenthOfASecondAndNeverSwingsPast)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    const float shown = km()->getDisplayedScorePlus();
    km()->addPoints(100.0f);
    km()->setPlayerPoints(200.0f, false);
    ASSERT_FLOAT_EQ(km()->getDisplayedScorePlus(), shown);

    km()->update(0.0, 0.1, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(km()->getDisplayedScorePlus(), shown + 50.0f);
    EXPECT_FLOAT_EQ(km()->getDisplayedPlayerPoints(), 100.0f);

    // A long frame (the window was dragged, the machine stalled) lands on the value.
    km()->update(0.0, 2.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(km()->getDisplayedScorePlus(), km()->getScorePlus());
    EXPECT_FLOAT_EQ(km()->getDisplayedPlayerPoints(), 200.0f);
}

TEST_F(KartenmanagerUpdateTest, DisplayedScoreEndsOnTheScoreItselfAtTheFrameRate)
{
    // Eased in steps of a 60th of a second, a float stops a hair below the score, which a
    // display that cuts the fraction shows as one point less (1999 for 2000).
    deal(L"AUTO_CHECK_END=\"0\"");
    for (const float target : {2000.0f, 6484.6f, 150.0f}) {
        km()->addPoints(target - km()->getScorePlus());
        km()->setPlayerPoints(target, false);
        for (int frame = 0; frame < 60 * 30; ++frame)
            km()->update(0.0, 1.0 / 60.0, D3DXVECTOR2(0.0f, 0.0f));
        EXPECT_EQ(km()->getDisplayedScorePlus(), km()->getScorePlus()) << target;
        EXPECT_EQ(km()->getDisplayedPlayerPoints(), target) << target;
    }
}

// [SECTION] Hover

TEST_F(KartenmanagerUpdateTest, HoveredCardShowsHowItCanMoveAndLosesTheHighlightWhenTheCursorLeaves)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    // The ace can go to the goal pile; the six takes the five along onto the seven; the five has
    // no move of its own; the seven is locked, so it cannot be picked up.
    topOf(L"T3")->setLock(D3DXVECTOR4(1.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    struct Case {
        Karte* karte;
        D3DXVECTOR2 point;
        int state;
        const char* why;
    };
    const Case cases[] = {
        {topOf(L"T1"), at(topOf(L"T1")), SELECT_HASGOALMOVE, "a move to a goal pile"},
        {karteOf(L"T2", 0), atStrip(karteOf(L"T2", 0)), SELECT_HASLEGALMOVE, "a legal move elsewhere"},
        {topOf(L"T2"), at(topOf(L"T2")), SELECT_MOVEABLE, "movable, without a move"},
        {topOf(L"T3"), at(topOf(L"T3")), SELECT_NO_MOTION, "face up but cannot be picked up"},
    };
    Karte* previous = nullptr;
    for (const Case& c : cases) {
        frame(c.point);
        EXPECT_EQ(c.karte->getSelectState(), c.state) << c.why;
        if (previous) {
            EXPECT_EQ(previous->getSelectState(), SELECT_NONE) << "the card left behind is at rest again";
        }
        ASSERT_FALSE(m_tooltips.shown.empty());
        EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(tooltipOf(c.karte), true)) << c.why;
        previous = c.karte;
    }

    // A face-down card: no highlight, but its tooltip (its pile's text).
    Karte* faceDown = karteOf(L"T1", 0);
    ASSERT_FALSE(faceDown->isVisible());
    frame(atStrip(faceDown));
    EXPECT_EQ(faceDown->getSelectState(), SELECT_NONE);
    EXPECT_EQ(previous->getSelectState(), SELECT_NONE);
    EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(tooltipOf(faceDown), true));

    // Resting on the same object announces nothing new; leaving everything takes the tooltip down.
    const size_t announced = m_tooltips.shown.size();
    frame(atStrip(faceDown));
    EXPECT_EQ(m_tooltips.shown.size(), announced);
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(std::wstring(), false));
}

TEST_F(KartenmanagerUpdateTest, CursorIsExaminedOnlyAfter100MillisecondsWithoutInputAndOnlyInARealFrame)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    Karte* ace = topOf(L"T1");
    Karte* five = topOf(L"T2");

    lastInputTime = m_clock.now(); // a press just now
    m_clock.advance(100);
    km()->update(0.01, 0.01, at(ace));
    EXPECT_EQ(ace->getSelectState(), SELECT_NONE) << "100 ms are not yet above 100 ms";
    m_clock.advance(1);
    km()->update(0.0, 0.0, at(ace));
    EXPECT_EQ(ace->getSelectState(), SELECT_NONE) << "the table's own zero-step updates have no cursor";
    km()->update(0.01, 0.01, at(ace));
    EXPECT_EQ(ace->getSelectState(), SELECT_HASGOALMOVE);

    // The examination itself counts as input: the next one waits again.
    m_clock.advance(50);
    km()->update(0.01, 0.01, at(five));
    EXPECT_EQ(five->getSelectState(), SELECT_NONE);
    EXPECT_EQ(ace->getSelectState(), SELECT_HASGOALMOVE);
    m_clock.advance(51);
    km()->update(0.01, 0.01, at(five));
    EXPECT_EQ(five->getSelectState(), SELECT_MOVEABLE);
    EXPECT_EQ(ace->getSelectState(), SELECT_NONE);
}

// [SECTION] Drag feedback

TEST_F(KartenmanagerUpdateTest, DraggedRunShowsOnTheTargetWhetherItWouldBeTaken)
{
    struct Case {
        const wchar_t* from;   // pile whose card is pressed
        size_t index;          // that card's place in the pile
        const wchar_t* over;   // pile under the cursor
        bool overEmptyPile;    // the cursor rests on the pile's place, not on a card
        int state;
        const wchar_t* key;    // the text that ends the tooltip
        const char* why;
    };
    const Case cases[] = {
        {L"T2", 1, L"T3", false, SELECT_NACCEPT, L"WIRD_NICHTAKZEPTIERT_KARTE", "a red five on a red seven"},
        {L"T2", 0, L"T3", false, SELECT_ACCEPT, L"WIRD_AKZEPTIERT_STAPEL", "a black six with the five on the seven"},
        {L"T1", 1, L"F", true, SELECT_ACCEPT, L"WIRD_AKZEPTIERT_KARTE", "an ace on the empty goal pile"},
        {L"T2", 1, L"T4", true, SELECT_NACCEPT, L"WIRD_NICHTAKZEPTIERT_KARTE", "the empty column wants a king"},
        {L"T2", 0, L"F", true, SELECT_NACCEPT, L"WIRD_NICHTAKZEPTIERT_STAPEL", "two cards on the goal pile"},
    };
    for (const Case& c : cases) {
        deal(L"AUTO_CHECK_END=\"0\"");
        Karte* held = karteOf(c.from, c.index);
        const bool covered = c.index + 1 < stapel(c.from)->getKartenCount();
        press(covered ? atStrip(held) : at(held));
        ASSERT_EQ(km()->getHeldKarte(), held) << c.why;

        Kartenstapel* target = stapel(c.over);
        frame(c.overEmptyPile ? atStapel(c.over) : at(topOf(c.over)));
        KartenObjekt* marked = c.overEmptyPile ? static_cast<KartenObjekt*>(target)
                                               : static_cast<KartenObjekt*>(topOf(c.over));
        EXPECT_EQ(marked->getSelectState(), c.state) << c.why;
        ASSERT_FALSE(m_tooltips.shown.empty()) << c.why;
        EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(tooltipOf(marked, c.key), true)) << c.why;
        EXPECT_NE(m_languages.getString(c.key), L"") << "the shipped texts have the key";
    }
}

TEST_F(KartenmanagerUpdateTest, OverItsOwnPileTheRunIsAcceptedSilentlyAndOverNothingTheFeedbackEnds)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    Karte* five = topOf(L"T2");
    Karte* six = karteOf(L"T2", 0);
    frame(at(five)); // hovering first shows the five's tooltip
    ASSERT_EQ(m_tooltips.shown.back().second, true);

    press(at(five));
    ASSERT_EQ(km()->getHeldKarte(), five);
    frame(at(five)); // the held five is passed over: the six below it lies there
    EXPECT_EQ(six->getSelectState(), SELECT_ACCEPT) << "the pile the run came from always takes it back";
    EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(std::wstring(), false)) << "no tooltip over its own pile";

    frame(at(topOf(L"T3")));
    EXPECT_EQ(topOf(L"T3")->getSelectState(), SELECT_NACCEPT);
    EXPECT_EQ(six->getSelectState(), SELECT_NONE) << "the highlight moved on";

    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_EQ(topOf(L"T3")->getSelectState(), SELECT_NONE);
    EXPECT_EQ(m_tooltips.shown.back(), std::make_pair(std::wstring(), false));
}

// [SECTION] Piles turning up and refilling

TEST_F(KartenmanagerUpdateTest, AutoFillRefillsOnlyEmptyPilesThatCanTakeTheCard)
{
    // SRC: two face-down cards; it refills the piles of its AUTO_FILL list. Neither pile turns
    // its cards up by itself, so the face shows what AUTO_FILL_MAKE_VISIBLE did.
    struct Case {
        std::wstring targets;     // piles defined for the case
        std::wstring fillList;    // the AUTO_FILL names
        bool makeVisible;
        std::wstring expectSrc;
        std::wstring expectTarget; // the cards of pile "E"
        const char* why;
    };
    const std::wstring layout = L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/>";
    const std::wstring empty = L"<STAPEL NAME=\"E\" POSITION_REL=\"10 3\" DECKE_TOPKARTE_AUF=\"0\">" + layout + L"</STAPEL>";
    const std::wstring noLayout = L"<STAPEL NAME=\"X\" POSITION_REL=\"12 3\"/>";
    const std::wstring full = L"<STAPEL NAME=\"E\" POSITION_REL=\"10 3\" DECKE_TOPKARTE_AUF=\"0\">"
                              L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"0\"/></STAPEL>";
    const Case cases[] = {
        {empty, L"\"|E|\"", true, L"[KARO 2 v]", L"[KARO 3 ^]", "the top card moves over and turns up"},
        {empty, L"\"|E|\"", false, L"[KARO 2 v]", L"[KARO 3 v]", "without AUTO_FILL_MAKE_VISIBLE it stays down"},
        {noLayout + empty, L"\"|X|\" \"|E|\"", true, L"[KARO 2 v]", L"[KARO 3 ^]",
         "a pile without a layout is passed over, the next one is filled"},
        {full, L"\"|E|\"", true, L"[KARO 2 v][KARO 3 v]", L"", "a pile without room keeps the card where it is"},
    };
    for (const Case& c : cases) {
        const std::wstring src = L"<STAPEL NAME=\"SRC\" POSITION_REL=\"10 0\" INIT_KARTEN_VERDECKT=\"2\" "
                                 L"DECKE_TOPKARTE_AUF=\"0\" AUTO_FILL=\"1\" AUTO_FILL_MAKE_VISIBLE=\"" +
                                 std::wstring(c.makeVisible ? L"1" : L"0") +
                                 L"\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"><WUENSCHE>" + wish(0, L"KARO", L"2") +
                                 wish(1, L"KARO", L"3") + L"</WUENSCHE></ANORDNUNG><AUTO_FILL>" + c.fillList +
                                 L"</AUTO_FILL></STAPEL>";
        deal(L"AUTO_CHECK_END=\"0\"", src + c.targets);
        frame(D3DXVECTOR2(-5000.0f, -5000.0f));
        EXPECT_EQ(pile(L"SRC"), c.expectSrc) << c.why;
        EXPECT_EQ(pile(L"E"), c.expectTarget) << c.why;
        for (Karte* karte : km()->getKarten())
            EXPECT_NE(karte->getStapel(), nullptr) << c.why << ": every card still lies on a pile";
    }

    // The pile is refilled again in the first frame in which it is empty.
    const std::wstring src = L"<STAPEL NAME=\"SRC\" POSITION_REL=\"10 0\" INIT_KARTEN_VERDECKT=\"2\" "
                             L"DECKE_TOPKARTE_AUF=\"0\" AUTO_FILL=\"1\"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\">"
                             L"<WUENSCHE>" +
                             wish(0, L"KARO", L"2") + wish(1, L"KARO", L"3") +
                             L"</WUENSCHE></ANORDNUNG><AUTO_FILL>\"|E|\"</AUTO_FILL></STAPEL>";
    deal(L"AUTO_CHECK_END=\"0\"", src + empty);
    Karte* first = topOf(L"E");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(stapel(L"E")->removeKarte(first, true));
    ASSERT_TRUE(stapel(L"T4")->addKarte(first, nullptr, true, true));
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_EQ(pile(L"E"), L"[KARO 2 v]");
    EXPECT_EQ(pile(L"SRC"), L"");
}

TEST_F(KartenmanagerUpdateTest, UncoveredFaceDownCardsTurnUpByThemselvesUnlessLocked)
{
    struct Case {
        std::wstring attributes;
        bool turnsUp;
        const char* why;
    };
    const Case cases[] = {
        {L"DECKE_TOPKARTE_AUF=\"1\"", true, "the default: a pile turns its uncovered card up"},
        {L"DECKE_TOPKARTE_AUF=\"1\" CLICK_ON_VERDECKT=\"\"", false, "only while a click would turn it up"},
        {L"DECKE_TOPKARTE_AUF=\"0\" TOPKARTE_IMMER_AUFGEDECKT=\"1\"", true, "always, whatever a click does"},
        {L"DECKE_TOPKARTE_AUF=\"0\"", false, "neither"},
    };
    for (const Case& c : cases) {
        deal(L"AUTO_CHECK_END=\"0\"", L"<STAPEL NAME=\"L\" POSITION_REL=\"10 3\" INIT_KARTEN_VERDECKT=\"2\" " +
                                          c.attributes + L"><ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\"/></STAPEL>");
        Karte* top = topOf(L"L");
        ASSERT_NE(top, nullptr) << c.why;
        top->setVisible(false, 0.0f, 0.0f);
        top->setLock(D3DXVECTOR4(0.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f);
        frame(D3DXVECTOR2(-5000.0f, -5000.0f));
        EXPECT_FALSE(top->isVisible()) << c.why << ": a locked card stays face down";

        top->setLock(D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f), 0.0f, 0.0f);
        frame(D3DXVECTOR2(-5000.0f, -5000.0f));
        EXPECT_EQ(top->isVisible(), c.turnsUp) << c.why;
        EXPECT_FALSE(karteOf(L"L", 0)->isVisible()) << c.why << ": the covered card stays down";
    }
}

// [SECTION] Camera limits and the delayed evaluation

TEST_F(KartenmanagerUpdateTest, CameraLimitsGrowAroundACardFarOutsideAndShrinkOnlyWhenRecomputed)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    const D3DXVECTOR4 limits = km()->getCameraLimits();
    EXPECT_EQ(m_camera.getLimits(), limits) << "the first frame gave the camera the table's limits";
    EXPECT_FALSE(km()->areCameraLimitsDirty());

    Karte* ace = topOf(L"T1");
    const D3DXVECTOR2 home = ace->position.end;
    ace->moveTo(home + D3DXVECTOR2(5000.0f, 3000.0f), 0.0f, 0.0f);
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_EQ(m_camera.getLimits(), limits) << "nothing grows before the next evaluation";

    km()->refreshStates();
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    Lanthorn::RectF rect;
    ace->getTableRect(rect, false);
    EXPECT_FLOAT_EQ(m_camera.getLimits().z, rect.right);
    EXPECT_FLOAT_EQ(m_camera.getLimits().w, rect.bottom);
    EXPECT_FLOAT_EQ(m_camera.getLimits().x, limits.x) << "the other edges stay";
    EXPECT_EQ(km()->getCameraLimits(), limits) << "the stored limits themselves stay";

    ace->moveTo(home, 0.0f, 0.0f);
    km()->growCameraLimits();
    EXPECT_FLOAT_EQ(m_camera.getLimits().z, rect.right) << "they never shrink here";

    km()->onKartensetChanged(StyleManager::getInstance()->getKartenset());
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_EQ(m_camera.getLimits(), limits) << "a recomputation starts from the table again";

    // Without UPDATE_CAM_RECT the limits do not follow the cards.
    deal(L"AUTO_CHECK_END=\"0\" UPDATE_CAM_RECT=\"0\"");
    const D3DXVECTOR4 fixed = m_camera.getLimits();
    topOf(L"T1")->moveTo(home + D3DXVECTOR2(5000.0f, 3000.0f), 0.0f, 0.0f);
    km()->growCameraLimits();
    EXPECT_EQ(m_camera.getLimits(), fixed);
}

TEST_F(KartenmanagerUpdateTest, EvaluationWaitsForItsCountdownInGameTime)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    EXPECT_FALSE(km()->isEvaluationPending()) << "the first frame ran the evaluation of the deal";
    EXPECT_FALSE(km()->getMoveCandidates().empty()) << "and found the moves";

    // A free wildcard waits two seconds of game time before it flies to its pile.
    Karte* seven = topOf(L"T3");
    seven->setWildcard(true);
    km()->refreshStates();
    ASSERT_TRUE(km()->isEvaluationPending());
    ASSERT_FLOAT_EQ(km()->getEvaluationCountdown(), 2.0f);

    km()->update(1.5, 0.01, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_TRUE(km()->isEvaluationPending());
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), 0.5f);
    km()->update(0.0, 1.0, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_TRUE(km()->isEvaluationPending()) << "while the game clock stands still, so does the countdown";
    EXPECT_EQ(seven->getStapel(), stapel(L"T3"));

    km()->update(0.6, 0.01, D3DXVECTOR2(0.0f, 0.0f));
    EXPECT_FALSE(km()->isEvaluationPending());
    EXPECT_FLOAT_EQ(km()->getEvaluationCountdown(), -1.0f);
    EXPECT_EQ(seven->getStapel(), stapel(L"W")) << "the evaluation sent the wildcard to its pile";
}

// [SECTION] Pinned piles, moving and scaling piles

TEST_F(KartenmanagerUpdateTest, PinnedPileSitsAtItsScreenPlaceWithItsScaleAndMovesWithTheCamera)
{
    const std::wstring pin = L"<STAPEL NAME=\"PIN\" POSITION_REL=\"10 3\" INIT_KARTEN_SICHTBAR=\"2\">"
                             L"<ANORDNUNG NAME=\"A\" MAX_CARDS=\"-1\" DELTA_VISIBLE=\"0.5 0\"/></STAPEL>";
    deal(L"AUTO_CHECK_END=\"0\"", pin + L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"PIN\" POSITION_REL=\"0.5 1\" "
                                        L"SCALE=\"0.5\" RENDER_INDEX=\"7\"/></DYNAMIC_STAPEL_POSES>");
    Kartenstapel* pinned = stapel(L"PIN");
    EXPECT_FLOAT_EQ(pinned->getScale(), 0.5f);
    EXPECT_FLOAT_EQ(pinned->getRenderIndex(), 7.0f);
    for (Karte* karte : {karteOf(L"PIN", 0), karteOf(L"PIN", 1)})
        EXPECT_FLOAT_EQ(karte->scale.end, 0.5f) << "the cards take the pile's scale at once";

    // The bottom middle of the viewport, lifted by half the pile's height (the card's, sized
    // to the table, x 0.5).
    D3DXVECTOR2 place;
    m_camera.relativeToTable(place, D3DXVECTOR2(0.5f, 1.0f), false);
    const float cardHeight = StyleManager::getInstance()->getKartenset()->cardSize.y;
    EXPECT_FLOAT_EQ(pinned->getStapelPosition().x, place.x);
    EXPECT_FLOAT_EQ(pinned->getStapelPosition().y, place.y - cardHeight * 0.25f);

    // The camera scrolls: the pile follows, its cards keep their places on it.
    const D3DXVECTOR2 offset = karteOf(L"PIN", 1)->position.end - pinned->getStapelPosition();
    m_camera.setX(-300.0f, 0.0f);
    frame(D3DXVECTOR2(-5000.0f, -5000.0f));
    EXPECT_FLOAT_EQ(pinned->getStapelPosition().x, place.x + 300.0f);
    const D3DXVECTOR2 moved = karteOf(L"PIN", 1)->position.end - pinned->getStapelPosition();
    EXPECT_FLOAT_EQ(moved.x, offset.x);
    EXPECT_FLOAT_EQ(moved.y, offset.y);

    // IS_END_SIZE: SCALE is a share of the card set's size range, for the table's height.
    Kartenset* kartenset = StyleManager::getInstance()->getKartenset();
    kartenset->sizeMax = D3DXVECTOR2(176.0f, 256.0f);
    tableHeightFactor = 0.5f;
    deal(L"AUTO_CHECK_END=\"0\"", pin + L"<DYNAMIC_STAPEL_POSES><STAPEL_POS NAME=\"PIN\" POSITION_REL=\"0.5 1\" "
                                        L"SCALE=\"0.25\" IS_END_SIZE=\"1\"/></DYNAMIC_STAPEL_POSES>");
    const float width = (176.0f - kartenset->sizeMin.x) * 0.25f + kartenset->sizeMin.x;
    EXPECT_FLOAT_EQ(stapel(L"PIN")->getScale(), width / kartenset->cardSize.x * 0.5f);
}

TEST_F(KartenmanagerUpdateTest, MovedPileCarriesItsCardsRigidlyEvenMidMoveAndWhileAMoveWaits)
{
    deal(L"AUTO_CHECK_END=\"0\"");
    Kartenstapel* column = stapel(L"T2");
    Karte* moving = karteOf(L"T2", 0);
    Karte* waiting = karteOf(L"T2", 1);

    const D3DXVECTOR2 target = moving->position.end + D3DXVECTOR2(200.0f, 0.0f);
    moving->moveTo(target, 1.0f, 0.0f);
    moving->update(0.25f);
    const float progress = moving->position.position;
    ASSERT_GT(progress, 0.0f);
    ASSERT_LT(progress, 1.0f);
    const D3DXVECTOR2 start = moving->position.start;
    const D3DXVECTOR2 current = moving->position.current;
    const D3DXVECTOR2 parked = waiting->position.end + D3DXVECTOR2(0.0f, 100.0f);
    waiting->moveTo(parked, 0.0f, 5.0f);

    const D3DXVECTOR2 delta(30.0f, -20.0f);
    column->setPosition(column->getStapelPosition() + delta);
    EXPECT_EQ(moving->position.start, start + delta);
    EXPECT_EQ(moving->position.end, target + delta);
    EXPECT_EQ(moving->position.current, current + delta);
    EXPECT_FLOAT_EQ(moving->position.position, progress) << "the running move keeps its course";

    waiting->setDelay(0.0f, 0);
    EXPECT_EQ(waiting->position.end, parked + delta) << "a waiting move lands where the pile now is";

    // Scaling: every card takes the new scale at once; the same scale again changes nothing.
    column->setScale(0.75f);
    EXPECT_FLOAT_EQ(column->getScale(), 0.75f);
    EXPECT_FLOAT_EQ(moving->scale.end, 0.75f);
    waiting->setScale(2.0f, 0.0f, 0.0f);
    column->setScale(0.75f);
    EXPECT_FLOAT_EQ(waiting->scale.end, 2.0f);
}

} // namespace

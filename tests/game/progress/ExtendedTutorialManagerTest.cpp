// The guided lessons: starting one (once per profile, closing the user tutorials it replaces),
// the clickable lists each page sets, the way from page to page on card actions and window
// clicks, the strip shown after the page's delay with its arrows following the cards, broken
// lesson files, and the shipped Golf lesson played through by mouse.

#include "game/progress/ExtendedTutorial.h"
#include "game/progress/ExtendedTutorialManager.h"
#include "game/progress/ExtendedTutorialPage.h"

#include "engine/core/LanthornEngine.h"
#include "engine/core/Text.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/progress/SolTutorialManager.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/tutorial/TutorialTestSupport.h"
#include "tools/tablesolver/TablePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Solitaire;
using TutorialTestSupport::goalText;
using TutorialTestSupport::labelWindow;

namespace {

// [SECTION] Fixtures

// A card of a pile's deal with a USERNAME (empty: none).
std::wstring namedWish(int position, const std::wstring& farbe, const std::wstring& wert, const std::wstring& user)
{
    return L"<WUNSCH POSITION=\"" + std::to_wstring(position) + L"\" FARBE=\"" + farbe + L"\" WERT=\"" + wert +
           L"\"" + (user.empty() ? L"" : L" USERNAME=\"" + user + L"\"") + L"/>";
}

// A column of two face-up cards, a spade of `bottomWert` under the named top card, whose top
// card a single click plays onto F.
std::wstring column(const std::wstring& name, const std::wstring& x, const std::wstring& bottomWert,
                    const std::wstring& topFarbe, const std::wstring& topWert, const std::wstring& topUser)
{
    return L"<STAPEL NAME=\"" + name + L"\" STAPELTYP=\"TABLEAU\" POSITION_REL=\"" + x +
           L" 0\" INIT_KARTEN_SICHTBAR=\"2\" MOVE_STAPEL_MAX_SIZE=\"0\" USE_SINGLE_DBL_CLICK=\"1\">"
           L"<ANORDNUNG NAME=\"A\" DELTA_VISIBLE=\"0 0.3\" MAX_CARDS=\"-1\"><WUENSCHE>" +
           namedWish(0, L"PIK", bottomWert, L"") + namedWish(1, topFarbe, topWert, topUser) +
           L"</WUENSCHE></ANORDNUNG><ZIELSTAPEL> \"|F|\" </ZIELSTAPEL></STAPEL>";
}

// Golf in small: F ("GOAL") starts on the seven of hearts and takes a card one rank up or down;
// the columns' top cards are the eight of clubs ("EIGHT", plays), the ten of spades ("TEN",
// does not) and the five of diamonds ("OTHER", named by no page); the rest is in the stock.
std::wstring tableText()
{
    return L"<VARIANT NAME=\"MINI\">" + column(L"T1", L"0", L"2", L"KREUZ", L"8", L"EIGHT") +
           column(L"T2", L"2", L"3", L"PIK", L"10", L"TEN") + column(L"T3", L"4", L"4", L"KARO", L"5", L"OTHER") +
           L"<STAPEL NAME=\"F\" USERNAME=\"GOAL\" STAPELTYP=\"BASIS\" IS_ZIELSTAPEL=\"1\" POSITION_REL=\"2 3\" "
           L"INIT_KARTEN_SICHTBAR=\"1\" ACCEPT_KARTEN_FARBE=\"ALLES\" ACCEPT_KARTEN_WERT=\"PLUS_MINUS\">"
           L"<ANORDNUNG NAME=\"H\" MAX_CARDS=\"-1\"><WUENSCHE>" +
           namedWish(0, L"HERZ", L"7", L"") +
           L"</WUENSCHE></ANORDNUNG><QUELLSTAPEL> \"|T1|\" \"|T2|\" \"|T3|\" </QUELLSTAPEL></STAPEL>"
           L"<STAPEL NAME=\"S\" STAPELTYP=\"VORRAT\" POSITION_REL=\"6 3\" INIT_KARTEN_VERDECKT=\"60\">"
           L"<ANORDNUNG NAME=\"H\" MAX_CARDS=\"-1\"/></STAPEL></VARIANT>";
}

// The engine's templates the lessons copy: strip "S", page "P" in the box "Box" with its
// label, and the arrow points "From" (the box) and "At" (a place the game writes).
const wchar_t* const LESSON_TEMPLATES =
    L"<TUTORIAL><VORLAGEN><STRIP_VORLAGE NAME=\"S\"/>"
    L"<PAGE_VORLAGE NAME=\"P\" GUIWINDOW=\"Box\" TEXT_LABEL=\"BoxText\" DARKEN=\"0\"/>"
    L"<PTS_VORLAGE NAME=\"From\" GUIWINDOW=\"Box\" RELATIV=\"0.5 0.5\"/>"
    L"<PTS_VORLAGE NAME=\"At\" SIZE=\"10 10\"/></VORLAGEN>"
    L"<STRIP NAME=\"MENU_STRIP\" VORLAGE=\"S\"><PAGE NAME=\"M1\" VORLAGE=\"P\" TEXT=\"menu\" USE_TEXTID=\"0\"/></STRIP>"
    L"</TUTORIAL>";

// The lesson most tests play: page A lets EIGHT and TEN be clicked (and GOAL take them), goes
// to B on EIGHT and to WRONG on a TEN that does not play; its one box points at GOAL, EIGHT and
// the window "Button". B ends the lesson on any card, and goes to C on "Button".
const wchar_t* const LESSON =
    L"<EXTENDED_TUTORIALS><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\">"
    L"<STOP_CANCEL_TUTORIALS> \"|MENU_STRIP|\" \"|OTHER_STRIP|\" </STOP_CANCEL_TUTORIALS>"
    L"<EXTENDED_TUTORIALPAGE NAME=\"A\" STRIP_VORLAGE=\"S\" CLEAR_CARDS=\"1\" CLEAR_STAPEL=\"1\">"
    L"<CARD_TO_ADD> \"|EIGHT|\" \"|TEN|\" </CARD_TO_ADD><STAPEL_TO_ADD> \"|GOAL|\" </STAPEL_TO_ADD>"
    L"<NEXT KARTE=\"EIGHT\" NEXT=\"B\"/><NEXT_FAIL KARTE=\"TEN\" NEXT=\"WRONG\"/>"
    L"<TUTORIAL_PAGE PAGE_VORLAGE=\"P\" TEXT_ID=\"TXT_A\" PFEIL_VORLAGE_START=\"From\" PFEIL_VORLAGE_END=\"At\">"
    L"<PFEIL_KO> \"|EIGHT|\" \"|GOAL|\" </PFEIL_KO><GUI> \"|Button|\" \"|NoSuchWindow|\" </GUI></TUTORIAL_PAGE>"
    L"</EXTENDED_TUTORIALPAGE>"
    L"<EXTENDED_TUTORIALPAGE NAME=\"WRONG\" CLEAR_CARDS=\"1\"><CARD_TO_ADD> \"|EIGHT|\" </CARD_TO_ADD>"
    L"<NEXT KARTE=\"EIGHT\" NEXT=\"B\"/></EXTENDED_TUTORIALPAGE>"
    L"<EXTENDED_TUTORIALPAGE NAME=\"B\" CLEAR_CARDS=\"1\" END_ON_NF=\"1\" CLEAR_CARDS_POST=\"1\" "
    L"CLEAR_STAPEL_POST=\"1\"><NEXT_GUI GUI=\"Button\" NEXT=\"C\"/></EXTENDED_TUTORIALPAGE>"
    L"<EXTENDED_TUTORIALPAGE NAME=\"C\"/>"
    L"</EXTENDED_TUTORIAL></EXTENDED_TUTORIALS>";

// Hands the card manager's card actions to the lessons, as the game does.
struct CardActions : public Lanthorn::has_slots {
    void onAction(KartenObjekt& objekt, bool success)
    {
        ExtendedTutorialManager::getInstance()->onKarte(objekt.getUserName(), success);
    }
};

// Moves every table position the lessons convert by (1000, 0), so that conversion shows.
struct PositionShift : public Lanthorn::has_slots {
    void onConvert(D3DXVECTOR2& position) { position.x += 1000.0f; }
};

// A GUI with the tutorial box and a button, the templates above, a language text for TXT_A, an
// active profile "Ann", and a headless table player; everything is dropped again afterwards.
class LessonTest : public TutorialTestSupport::TutorialFixture {
protected:
    void SetUp() override
    {
        load(L"<GUI>" +
             GUIWindowTestSupport::rootText(
                 L"Root",
                 TutorialTestSupport::goalWindow(L"Box", 300, 200, 200, 100,
                                                 goalText(L"AN", 300, 200, 200, 100) + goalText(L"AUS", 300, 700, 200, 100),
                                                 labelWindow(L"BoxText", 10, 10, 180, 80)) +
                     GUIWindowTestSupport::windowText(L"Button", GUIWindowTestSupport::placed(600, 500, 100, 40))) +
             L"</GUI>");
        TutorialTestSupport::loadTutorial(LESSON_TEMPLATES);
        Lanthorn::XMLNode texts = GUITestSupport::parseNode(
            L"<TEXTE><TEXT NAME=\"TXT_A\" LANG=\"ENGLISH\"> \"|Play the eight.|\" </TEXT></TEXTE>");
        {
            LogCapture quiet; // the texts of an earlier test are there already
            Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"lesson.lng");
        }
        m_player = std::make_unique<TablePlayer>();
        m_ann = addProfil(L"Ann");
        TablePlayer::km()->objektClicked.connect(&m_actions, &CardActions::onAction);
    }

    void TearDown() override
    {
        closeStrips();
        manager()->reset();
        m_player.reset();
        ProfilManager* profiles = ProfilManager::getInstance();
        profiles->setActiveProfil(nullptr);
        for (Profil* profil : m_profiles)
            profiles->removeProfil(profil);
        TutorialFixture::TearDown();
    }

    static ExtendedTutorialManager* manager() { return ExtendedTutorialManager::getInstance(); }
    static Kartenmanager* km() { return TablePlayer::km(); }

    // Ends the strip on screen, and those waiting behind it, as the player's clicks would.
    static void closeStrips()
    {
        for (int strip = 0; strip < 4; ++strip)
            SolTutorialManager::getInstance()->startNextQueued();
        tutorials()->hideStrip();
    }

    // A new profile, added and made active.
    Profil* addProfil(const std::wstring& name)
    {
        auto* profil = new Profil(name);
        ProfilManager::getInstance()->addProfil(profil);
        ProfilManager::getInstance()->setActiveProfil(profil);
        m_profiles.push_back(profil);
        return profil;
    }

    // Loads a lesson file text as "test.tut" and deals the small table.
    void loadLesson(const std::wstring& text = LESSON)
    {
        Lanthorn::XMLNode root = GUITestSupport::parseNode(text);
        manager()->load(root, L"test.tut");
        km()->reset();
        Lanthorn::XMLNode table = GUITestSupport::parseNode(tableText());
        km()->load(table, L"mini.sol");
        km()->startGame(&m_player->camera(), L"1", true, {}, {}, 0.0f);
    }

    // The name of the running lesson's current page, "-" for none.
    static std::wstring currentPage()
    {
        const ExtendedTutorial* lesson = manager()->getRunning();
        const ExtendedTutorialPage* page = lesson ? lesson->getCurrentPage() : nullptr;
        return page ? page->getName() : L"-";
    }

    // The cards of a pile, bottom first, as TableDump writes them.
    static std::wstring pile(const std::wstring& name)
    {
        std::wstring text;
        for (Karte* karte : cardsOf(name))
            text += dumpKarte(*karte);
        return text;
    }
    static std::vector<Karte*> cardsOf(const std::wstring& name)
    {
        std::vector<Karte*> karten;
        km()->findStapel(name)->getKarten(karten, true, true);
        return karten;
    }

    // The name of the strip on screen, "-" for none.
    static std::wstring shownStrip()
    {
        const Lanthorn::TutorialStrip* strip = tutorials()->getCurrentStrip();
        return strip ? strip->getName() : L"-";
    }

    void play(const std::wstring& action) { ASSERT_TRUE(m_player->perform(action)) << Lanthorn::toUtf8(m_player->lastError()); }

    std::unique_ptr<TablePlayer> m_player;
    CardActions m_actions;
    Profil* m_ann = nullptr;
    std::vector<Profil*> m_profiles;
};

// [SECTION] Starting

TEST_F(LessonTest, ALessonStartsOncePerProfileAndOnlyWhileTutorialsAreOn)
{
    loadLesson();
    EXPECT_FALSE(manager()->start(L"NoSuchLesson"));
    EXPECT_FALSE(manager()->isRunning());

    ASSERT_TRUE(manager()->start(L"L"));
    EXPECT_TRUE(manager()->isRunning());
    EXPECT_EQ(currentPage(), L"A");
    EXPECT_TRUE(m_ann->hasShownTutorial(L"L"));

    EXPECT_FALSE(manager()->start(L"L")) << "Ann has played it";
    EXPECT_FALSE(manager()->isRunning()) << "a start refused leaves no lesson running";

    Profil* bert = addProfil(L"Bert");
    bert->setShowTutorials(false);
    EXPECT_FALSE(manager()->start(L"L")) << "tutorials are off";
    bert->setShowTutorials(true);
    EXPECT_TRUE(manager()->start(L"L")) << "Bert has not played it";

    ProfilManager::getInstance()->setActiveProfil(nullptr);
    EXPECT_FALSE(manager()->start(L"L")) << "no profile";
}

TEST_F(LessonTest, StartingClosesTheUserTutorialOnScreenThatItReplacesAndMarksThemSeen)
{
    loadLesson();
    ASSERT_TRUE(SolTutorialManager::getInstance()->showTutorial(L"MENU_STRIP", false, false, D3DXVECTOR2(0, 0)));
    ASSERT_EQ(shownStrip(), L"MENU_STRIP");

    ASSERT_TRUE(manager()->start(L"L"));
    EXPECT_EQ(shownStrip(), L"-");
    EXPECT_TRUE(m_ann->hasShownTutorial(L"MENU_STRIP"));
    EXPECT_TRUE(m_ann->hasShownTutorial(L"OTHER_STRIP")) << "also one that is not on screen";
}

// [SECTION] Clicks and pages

TEST_F(LessonTest, AWrongCardIsRefusedAndTheRightOneLeadsOn)
{
    loadLesson();
    ASSERT_TRUE(manager()->start(L"L"));
    EXPECT_EQ(km()->getAllowedKartenUsernames(), (std::vector<std::wstring>{L"EIGHT", L"TEN"}));
    EXPECT_EQ(km()->getAllowedStapelUsernames(), (std::vector<std::wstring>{L"GOAL"}));

    play(L"click KARO 5");
    EXPECT_EQ(pile(L"T3"), L"[PIK 4 ^][KARO 5 ^ OTHER]") << "a card the page does not name ignores the click";
    EXPECT_EQ(currentPage(), L"A");

    play(L"click PIK 10");
    EXPECT_EQ(pile(L"T2"), L"[PIK 3 ^][PIK 10 ^ TEN]") << "the ten does not go on the seven";
    EXPECT_EQ(currentPage(), L"WRONG");
    play(L"click PIK 10");
    EXPECT_EQ(currentPage(), L"WRONG") << "the ten may not be clicked any more";

    play(L"click KREUZ 8");
    EXPECT_EQ(pile(L"F"), L"[HERZ 7 ^][KREUZ 8 ^ EIGHT]");
    EXPECT_EQ(currentPage(), L"B");
}

// What a card action does on a page that goes to N on card K and on a failed action on F, by
// its miss results for a success and for a failure.
struct MissCase {
    const wchar_t* endOnNf;
    const wchar_t* endOnNfFail;
    const wchar_t* card;
    bool success;
    bool goesOn;      // what onKarte answers
    const wchar_t* page; // the current page afterwards
};

class LessonMissTest : public LessonTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(LessonMissTest, ACardThePageDoesNotListStaysEndsOrLooksForAPageWithoutName)
{
    const MissCase& c = GetParam();
    loadLesson(std::wstring(L"<R><EXTENDED_TUTORIAL NAME=\"M\" START_PAGE=\"P\">"
                            L"<EXTENDED_TUTORIALPAGE NAME=\"P\" END_ON_NF=\"") +
               c.endOnNf + L"\" END_ON_NF_FAIL=\"" + c.endOnNfFail +
               L"\" CLEAR_CARDS_POST=\"1\"><CARD_TO_ADD> \"|K|\" </CARD_TO_ADD>"
               L"<NEXT KARTE=\"K\" NEXT=\"N\"/><NEXT_FAIL KARTE=\"F\" NEXT=\"N\"/></EXTENDED_TUTORIALPAGE>"
               L"<EXTENDED_TUTORIALPAGE NAME=\"N\"/></EXTENDED_TUTORIAL></R>");
    ASSERT_TRUE(manager()->start(L"M"));
    EXPECT_EQ(manager()->onKarte(c.card, c.success), c.goesOn);
    EXPECT_EQ(currentPage(), c.page);
    EXPECT_TRUE(manager()->isRunning()) << "an ended lesson stays the running one";
    const bool left = std::wstring(c.page) != L"P";
    EXPECT_EQ(km()->getAllowedKartenUsernames().empty(), left) << "leaving the page clears the card list";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LessonMissTest,
    ::testing::Values(MissCase{L"0", L"0", L"Z", true, true, L"P"}, MissCase{L"1", L"0", L"Z", true, false, L"-"},
                      MissCase{L"7", L"0", L"Z", true, false, L"-"}, MissCase{L"1", L"0", L"K", true, true, L"N"},
                      MissCase{L"1", L"0", L"K", false, true, L"P"}, MissCase{L"0", L"1", L"K", false, false, L"-"},
                      MissCase{L"0", L"1", L"F", false, true, L"N"}),
    [](const ::testing::TestParamInfo<MissCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LessonTest, AnEndedLessonTakesNothingMoreAndAWindowClickLeadsOn)
{
    loadLesson();
    ASSERT_TRUE(manager()->start(L"L"));
    EXPECT_TRUE(manager()->onGUIClick(L"Button")) << "page A has no window link: it stays";
    EXPECT_EQ(currentPage(), L"A");
    ASSERT_TRUE(manager()->onKarte(L"EIGHT", true));
    EXPECT_TRUE(manager()->onGUIClick(L"Button"));
    EXPECT_EQ(currentPage(), L"C");

    EXPECT_FALSE(manager()->start(L"L"));
    EXPECT_FALSE(manager()->onKarte(L"EIGHT", true)) << "no lesson runs";
    EXPECT_FALSE(manager()->onGUIClick(L"Button"));
}

TEST_F(LessonTest, EnteringAndLeavingAPageEditTheClickableListsInOrder)
{
    loadLesson(L"<R><EXTENDED_TUTORIAL NAME=\"E\" START_PAGE=\"P\"><EXTENDED_TUTORIALPAGE NAME=\"P\" END_ON_NF=\"1\">"
               L"<CARD_TO_REMOVE> \"|x|\" </CARD_TO_REMOVE><CARD_TO_ADD> \"|z|\" \"|x|\" </CARD_TO_ADD>"
               L"<STAPEL_TO_REMOVE> \"|p|\" </STAPEL_TO_REMOVE><STAPEL_TO_ADD> \"|q|\" </STAPEL_TO_ADD>"
               L"<CARD_TO_REMOVE_POST> \"|z|\" </CARD_TO_REMOVE_POST><CARD_TO_ADD_POST> \"|w|\" </CARD_TO_ADD_POST>"
               L"</EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>");
    km()->getAllowedKartenUsernames() = {L"x", L"y", L"x"};
    km()->getAllowedStapelUsernames() = {L"p", L"r"};
    ASSERT_TRUE(manager()->start(L"E"));
    EXPECT_EQ(km()->getAllowedKartenUsernames(), (std::vector<std::wstring>{L"y", L"z", L"x"}))
        << "every x out, then the additions";
    EXPECT_EQ(km()->getAllowedStapelUsernames(), (std::vector<std::wstring>{L"r", L"q"}));

    EXPECT_FALSE(manager()->onKarte(L"unlisted", true));
    EXPECT_EQ(km()->getAllowedKartenUsernames(), (std::vector<std::wstring>{L"y", L"x", L"w"}));
    EXPECT_EQ(km()->getAllowedStapelUsernames(), (std::vector<std::wstring>{L"r", L"q"}));
}

// [SECTION] Strip and arrows

// When a page's strip shows: by its delay and the frames that pass (seconds each).
struct DelayCase {
    const wchar_t* showTimer; // empty: the default of half a second
    std::vector<float> frames;
    bool shown;
};

class LessonDelayTest : public LessonTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(LessonDelayTest, TheStripShowsOnceTheDelayHasPassed)
{
    const DelayCase& c = GetParam();
    const std::wstring timer = *c.showTimer ? std::wstring(L" SHOW_TIMER=\"") + c.showTimer + L"\"" : L"";
    loadLesson(L"<R><EXTENDED_TUTORIAL NAME=\"D\" START_PAGE=\"DP\"><EXTENDED_TUTORIALPAGE NAME=\"DP\" "
               L"STRIP_VORLAGE=\"S\"" + timer + L"><TUTORIAL_PAGE PAGE_VORLAGE=\"P\" TEXT_ID=\"TXT_A\"/>"
               L"</EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>");
    ASSERT_TRUE(manager()->start(L"D"));
    for (const float& seconds : c.frames)
        manager()->update(seconds);
    EXPECT_EQ(shownStrip(), c.shown ? L"DP" : L"-");
    if (c.shown) {
        const auto* label = dynamic_cast<Lanthorn::GUILabel*>(find(L"BoxText"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), L"Play the eight.") << "the box shows the language text of TEXT_ID";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LessonDelayTest,
                         ::testing::Values(DelayCase{L"", {0.25f, 0.2f}, false}, DelayCase{L"", {0.25f, 0.25f}, true},
                                           DelayCase{L"2", {1.0f, 0.5f}, false}, DelayCase{L"2", {1.5f, 0.5f}, true},
                                           DelayCase{L"0", {0.5f, 5.0f}, false}, DelayCase{L"-1", {1.0f}, false}),
                         [](const ::testing::TestParamInfo<DelayCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(LessonTest, ArrowsFollowTheirCardsPilesAndWindowsEveryFrame)
{
    loadLesson();
    PositionShift shift;
    SolTutorialManager::getInstance()->convertTablePosition.connect(&shift, &PositionShift::onConvert);
    ASSERT_TRUE(manager()->start(L"L"));
    const ExtendedTutorialPage* page = manager()->getRunning()->getCurrentPage();
    ASSERT_EQ(page->getEntries().size(), 1u);
    const Lanthorn::TutorialPage* box = page->getEntries()[0]->page;
    ASSERT_NE(box, nullptr);

    // The arrow heads: the piles first, then the cards, then the windows that exist. A card
    // object's head is its box on the screen (the arrow stops at its edge): a card's size
    // around its place, converted.
    auto heads = [box] {
        std::vector<D3DXVECTOR2> out;
        for (const Lanthorn::TutorialPointPair& pair : box->getPointPairs()) {
            EXPECT_TRUE(pair.isComplete());
            out.push_back(pair.goal->getOffset());
        }
        return out;
    };
    auto expectBoxAround = [box](std::size_t index, const D3DXVECTOR2& centre, const D3DXVECTOR2& size,
                                 const char* what) {
        SCOPED_TRACE(what);
        ASSERT_LT(index, box->getPointPairs().size());
        Lanthorn::RectF rect;
        ASSERT_TRUE(box->getPointPairs()[index].goal->computeRect(rect));
        EXPECT_NEAR((rect.left + rect.right) / 2.0f, centre.x, 0.01f);
        EXPECT_NEAR((rect.top + rect.bottom) / 2.0f, centre.y, 0.01f);
        EXPECT_NEAR(rect.right - rect.left, size.x, 0.01f);
        EXPECT_NEAR(rect.bottom - rect.top, size.y, 0.01f);
    };
    manager()->update(0.1f);
    EXPECT_TRUE(heads().empty()) << "no arrows before the strip shows";
    manager()->update(0.5f);
    Karte* eight = cardsOf(L"T1").back();
    D3DXVECTOR2 goal, card;
    km()->findStapel(L"F")->getPosition(goal);
    eight->getPosition(card, false);
    const D3DXVECTOR2 shifted(1000.0f, 0.0f);
    const D3DXVECTOR2 size = eight->getCardSize();
    ASSERT_EQ(heads().size(), 3u);
    expectBoxAround(0, goal + shifted, km()->findStapel(L"F")->getCardSize(), "the empty pile's place");
    expectBoxAround(1, card + shifted, size, "the card");
    EXPECT_EQ(heads()[2], D3DXVECTOR2(650.0f, 520.0f)) << "the middle of the window, not converted";

    const D3DXVECTOR2 away = card + D3DXVECTOR2(0.0f, 400.0f);
    eight->moveTo(away, 1.0f, 0.0f);
    manager()->update(0.02f);
    ASSERT_EQ(heads().size(), 3u);
    expectBoxAround(1, away + shifted, size, "the arrow points where the moving card ends");
}

// [SECTION] Broken lesson files

// A broken lesson file and what its log line says.
struct BrokenCase {
    const wchar_t* text;
    const char* logged;
};

class BrokenLessonTest : public LessonTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenLessonTest, IsLoggedWithFileAndLineAndChangesNothingItCannotDo)
{
    LogCapture log;
    loadLesson(GetParam().text);
    EXPECT_NE(log.text.find("test.tut:2:"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find(GetParam().logged), std::string::npos) << log.text;
    km()->getAllowedKartenUsernames() = {L"kept"};
    if (!manager()->start(L"L")) {
        EXPECT_EQ(km()->getAllowedKartenUsernames(), std::vector<std::wstring>{L"kept"}) << "a lesson that does not run";
        return;
    }
    for (int frame = 0; frame < 5; ++frame)
        manager()->update(0.3f);
    EXPECT_EQ(shownStrip(), L"-") << "no strip to show";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenLessonTest,
    ::testing::Values(
        BrokenCase{L"<R>\n<LESSON NAME=\"L\"/></R>", "LESSON is no element of a lesson file"},
        BrokenCase{L"<R>\n<EXTENDED_TUTORIAL START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\"/></EXTENDED_TUTORIAL></R>",
                   "a lesson without NAME"},
        BrokenCase{L"<R>\n<EXTENDED_TUTORIAL NAME=\"L\"><EXTENDED_TUTORIALPAGE NAME=\"A\"/></EXTENDED_TUTORIAL></R>",
                   "has no start page"},
        BrokenCase{L"<R>\n<EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"B\"><EXTENDED_TUTORIALPAGE NAME=\"A\"/>"
                   L"</EXTENDED_TUTORIAL></R>",
                   "has no start page \"B\""},
        BrokenCase{L"<R><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\">\n"
                   L"<NEXT KARTE=\"EIGHT\"/></EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>",
                   "lacks NEXT"},
        BrokenCase{L"<R>\n<EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\">"
                   L"<NEXT_GUI GUI=\"Button\" NEXT=\"Nowhere\"/></EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>",
                   "leads to \"Nowhere\""},
        BrokenCase{L"<R><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\">\n<EXTENDED_TUTORIALPAGE NAME=\"A\" "
                   L"STRIP_VORLAGE=\"Gone\"/></EXTENDED_TUTORIAL></R>",
                   "strip template \"Gone\""},
        BrokenCase{L"<R><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\" "
                   L"STRIP_VORLAGE=\"S\">\n<TUTORIAL_PAGE PAGE_VORLAGE=\"Gone\"/></EXTENDED_TUTORIALPAGE>"
                   L"</EXTENDED_TUTORIAL></R>",
                   "page template \"Gone\""},
        BrokenCase{L"<R><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\">\n"
                   L"<TUTORIAL_PAGE PAGE_VORLAGE=\"P\"/></EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>",
                   "has no strip for its text box"},
        BrokenCase{L"<R><EXTENDED_TUTORIAL NAME=\"L\" START_PAGE=\"A\"><EXTENDED_TUTORIALPAGE NAME=\"A\">\n"
                   L"<TUTORIAL_PAGE PFEIL_VORLAGE_START=\"From\" PFEIL_VORLAGE_END=\"Gone\"/>"
                   L"</EXTENDED_TUTORIALPAGE></EXTENDED_TUTORIAL></R>",
                   "point template \"Gone\""}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return "Case" + std::to_string(info.index); });

// [SECTION] The shipped lesson

// Reads a shipped file of the source tree.
Lanthorn::XMLNode readShipped(const char* file)
{
    Lanthorn::XMLNode root;
    const std::filesystem::path path = std::filesystem::path(QUINDLE_SOURCE_DIR) / file;
    EXPECT_TRUE(Lanthorn::readXML(root, Lanthorn::fromOsPath(path.string()), 0)) << file;
    return root;
}

// The Golf lesson reads without a complaint against the shipped templates and texts, and a
// player who tries the four first is led through it to the free game.
TEST_F(LessonTest, TheShippedGolfLessonReadsCleanAndPlaysThrough)
{
    tutorials()->reset();
    Lanthorn::XMLNode templates = readShipped("data/tutorial.tut");
    Lanthorn::XMLNode lessons = readShipped("data/exttutorial.tut");
    Lanthorn::XMLNode texts = readShipped("data/texte.lng");
    {
        LogCapture log;
        tutorials()->load(templates, L"data\\tutorial.tut");
        Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"data\\texte.lng");
        log.text.clear();
        manager()->load(lessons);
        EXPECT_EQ(log.text, "");
    }
    for (const wchar_t* page : {L"LESSON_GOLF_PLAY", L"LESSON_GOLF_WRONG", L"LESSON_GOLF_NINE", L"LESSON_GOLF_STOCK",
                                L"LESSON_GOLF_FREE"}) {
        const std::wstring text = Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->getString(page);
        EXPECT_NE(text.find(L' '), std::wstring::npos) << Lanthorn::toUtf8(page) << " has its text";
    }

    ASSERT_TRUE(m_player->startShipped(QUINDLE_SOURCE_DIR, "GolfLesson", L"3"));
    ASSERT_TRUE(manager()->start(L"LESSON_GOLF"));
    EXPECT_EQ(pile(L"F"), L"[HERZ 7 ^]");
    const std::vector<std::pair<const wchar_t*, const wchar_t*>> steps = {
        {L"click PIK 4", L"LESSON_GOLF_WRONG"}, {L"click KREUZ 8", L"LESSON_GOLF_NINE"},
        {L"click KARO 9", L"LESSON_GOLF_STOCK"}, {L"click STOCK", L"LESSON_GOLF_FREE"}};
    for (const auto& step : steps) {
        for (int frame = 0; frame < 20; ++frame)
            manager()->update(0.05f);
        EXPECT_EQ(shownStrip(), currentPage()) << "each page's strip shows after its delay";
        closeStrips();
        play(step.first);
        EXPECT_EQ(currentPage(), step.second) << Lanthorn::toUtf8(step.first);
    }
    EXPECT_TRUE(km()->getAllowedKartenUsernames().empty()) << "the free game lets every card be played";
    EXPECT_TRUE(km()->getAllowedStapelUsernames().empty());
    EXPECT_EQ(cardsOf(L"F").back()->getUserName(), L"L_STOCKCARD") << "the stock's top card went to the foundation";
    play(L"click STOCK");
    EXPECT_EQ(currentPage(), L"-") << "the next card ends the lesson";
}

} // namespace

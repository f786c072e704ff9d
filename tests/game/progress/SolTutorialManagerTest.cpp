// The game's tutorial manager: user tutorial files read into strips copied from the engine's
// templates, their texts in short and long mode, the queue of requests with forced and unknown
// strips, the clicks that move a strip on, the menu it returns to, pile arrows and points
// moved to a card, and broken files that show nothing.

#include "game/progress/SolTutorialManager.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/LanguageManager.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "game/progress/Profil.h"
#include "game/progress/ProfilManager.h"
#include "game/table/Kartenmanager.h"
#include "game/table/Kartenstapel.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <fstream>
#include <string>
#include <vector>

using namespace Solitaire;
using Lanthorn::TutorialManager;
using Lanthorn::TutorialPage;
using Lanthorn::TutorialStrip;
using Lanthorn::XMLNode;

namespace {

// The engine's templates: a strip, a page, a page with a point "ZIEL" and the arrow ends.
const wchar_t* const TEMPLATES =
    L"<TUTORIAL><VORLAGEN><STRIP_VORLAGE NAME=\"TS\"/><PAGE_VORLAGE NAME=\"TP\" TEXT_ID=\"TST_RAW\"/>"
    L"<PAGE_VORLAGE NAME=\"TPZ\"><TUT_POINTS><START NAME=\"FROM\"/><GOAL NAME=\"ZIEL\"/></TUT_POINTS></PAGE_VORLAGE>"
    L"<PTS_VORLAGE NAME=\"FROM\"/><PTS_VORLAGE NAME=\"TO\" SIZE=\"9 9\"/></VORLAGEN></TUTORIAL>";

// The %s places are filled by the TEXT_PART elements of a tutorial text, and TST_TEN has as many
// as a text may take. NO_SUCH_KEY and the page template's TST_RAW are deliberately not defined
// here.
const wchar_t* const TEXTS =
    L"<TEXTE DEF_LANGUAGE=\"ENGLISH\">"
    L"<TEXT NAME=\"TST_PLAIN\" LANG=\"ENGLISH\"> \"|Build up in suit %s|\" </TEXT>"
    L"<TEXT NAME=\"TST_TWO\" LANG=\"ENGLISH\"> \"|%s and %s|\" </TEXT>"
    L"<TEXT NAME=\"TST_TEN\" LANG=\"ENGLISH\"> \"|%s%s%s%s%s%s%s%s%s%s|\" </TEXT>"
    L"<TEXT NAME=\"TST_ACE\" LANG=\"ENGLISH\"> \"|ace|\" </TEXT>"
    L"</TEXTE>";

// A fixture text read into a tree; the test fails when it does not read cleanly.
XMLNode parseFixture(const std::wstring& text)
{
    // The checks are EXPECT and not ASSERT because an ASSERT can be used only in a function
    // returning void. The recovered flag catches a typing mistake in a fixture that the reader
    // would otherwise repair quietly.
    XMLNode root;
    bool recovered = false;
    EXPECT_TRUE(Lanthorn::readXML(root, text, 1, recovered)) << "fixture does not read";
    EXPECT_FALSE(recovered) << "fixture is not well formed";
    return root;
}

// A user tutorial of that name on the template strip with pages of one TEXT each.
std::wstring userTutorial(const std::wstring& name, const std::vector<std::wstring>& textIds)
{
    // Pages are named P0, P1 and so on by position, so pageShown() gives "A/P1" for the second
    // page of A. An empty list of texts would give a tutorial without pages.
    std::wstring text = L"<USER_TUTORIAL NAME=\"" + name + L"\" STRIP=\"TS\">";
    for (std::size_t i = 0; i < textIds.size(); ++i)
        text += L"<TUTORIAL_PAGE NAME=\"P" + std::to_wstring(i) + L"\" PAGE=\"TP\"><TEXT TEXT_ID=\"" + textIds[i] +
                L"\"/></TUTORIAL_PAGE>";
    return text + L"</USER_TUTORIAL>";
}

// The managers under test are singletons shared by the whole process, so the fixture resets them
// both before and after each test. It derives from has_slots so that it can connect its own
// counters to their signals and disconnect them by object.
class SolTutorialManagerTest : public ::testing::Test, public Lanthorn::has_slots {
protected:
    void SetUp() override
    {
        tutorials()->reset();
        TutorialManager::getInstance()->reset();
        // The templates must be in place before any user tutorial is read, because reading one
        // copies the strip and page templates it names.
        XMLNode templates = parseFixture(TEMPLATES);
        TutorialManager::getInstance()->load(templates, L"templates.tut");
        // A function-local static runs its initialiser once per process. The language manager is
        // not reset between tests and keeps its texts, so reading them again for each test would
        // only repeat them.
        static const bool textsLoaded = [] {
            XMLNode texts = parseFixture(TEXTS);
            Lanthorn::LanthornEngine::getInstance()->getLanguageManager()->load(texts, L"texts.lng");
            return true;
        }();
        (void)textsLoaded;
        XMLNode menus = parseFixture(L"<MENUS><GUIMENUS><GUIMENU NAME=\"MAIN\" MENU_ID=\"1\"/><GUIMENU NAME=\"GAME\" "
                              L"MENU_ID=\"2\"/><GUIMENU NAME=\"TUTORIALMENU\" MENU_ID=\"4\"/></GUIMENUS></MENUS>");
        menuManager().reset();
        menuManager().load(menus, L"menus.mnu");
        // MAIN and then GAME are activated so that the menu history has somewhere to step back to:
        // once the tutorials end, GAME has to be the active menu again, not MAIN.
        menuManager().activateMenuByName(L"MAIN", 0.0);
        menuManager().activateMenuByName(L"GAME", 0.0);
        profil = new Profil(L"Ada");
        // Sets a profile that takes precedence over the active one of ProfilManager, so what
        // counts as seen is the record of a fresh profile in each test.
        tutorials()->setProfil(profil);
        tutorials()->tutorialStarted.connect(this, [this] { ++started; });
        tutorials()->tutorialsEnded.connect(this, [this] { ++ended; });
        // Its name matches the NEXT_ON_CLICK entry that load() writes, and that match alone makes
        // a click on it move a strip on.
        next = new Lanthorn::GUIWindow(std::wstring(L"NEXT"));
    }

    void TearDown() override
    {
        next->release();
        // The signals belong to singletons that outlive the fixture, so a connection left behind
        // would call into a destroyed object. The table position slot in one test even holds a
        // reference to a local variable of that test.
        tutorials()->tutorialStarted.disconnect(this);
        tutorials()->tutorialsEnded.disconnect(this);
        tutorials()->convertTablePosition.disconnect(this);
        tutorials()->reset();
        TutorialManager::getInstance()->reset();
        menuManager().reset();
        // The profile is released only after the manager that was given it has been reset.
        profil->release();
        // Drops the piles that the arrow test loads, so that they do not turn up in a later test.
        Kartenmanager::destroyInstance();
    }

    static SolTutorialManager* tutorials() { return SolTutorialManager::getInstance(); }
    static Lanthorn::GUIMenuManagerN& menuManager() { return Lanthorn::GUIMenuManagerN::getInstance(); }
    static std::wstring activeMenu()
    {
        const Lanthorn::GUIMenuN* menu = menuManager().getActiveMenu();
        return menu ? menu->getName() : L"(none)";
    }
    static void load(const std::wstring& elements, const std::wstring& menu = L"TUTORIALMENU")
    {
        XMLNode root = parseFixture(L"<TUTORIALS TUTORIAL_MENU=\"" + menu + L"\"><NEXT_ON_CLICK> \"|NEXT|\" </NEXT_ON_CLICK>" +
                             elements + L"</TUTORIALS>");
        tutorials()->loadUserTutorials(root, L"test.tut");
    }
    static bool show(const std::wstring& name, bool force = false)
    {
        // The third argument is false, so the position given is not used to move any point; the
        // test about cards calls showTutorial() directly with true.
        return tutorials()->showTutorial(name, force, false, D3DXVECTOR2(0.0f, 0.0f));
    }
    // The page the running strip shows, by name; empty when none runs.
    static std::wstring pageShown()
    {
        // The strip's name is part of the result because queued strips can have pages of the same
        // name: "A/P0" and "B/P0" must not be confused.
        TutorialStrip* strip = tutorials()->getRunningStrip();
        TutorialPage* page = strip ? strip->getCurrentPage() : nullptr;
        return page ? strip->getName() + L"/" + page->getName() : L"";
    }
    // The result says whether the click was taken, not whether a page changed: a click on the next
    // window is taken even when no strip is running.
    bool click() { return tutorials()->onGUIClick(*next); }

    Profil* profil = nullptr;
    Lanthorn::GUIWindow* next = nullptr;
    int started = 0;
    int ended = 0;
};

// [SECTION] The queue

TEST_F(SolTutorialManagerTest, RequestsWaitForTheRunningStripAndTheMenuComesBackAfterTheLast)
{
    load(userTutorial(L"A", {L"TST_PLAIN", L"TST_PLAIN"}) + userTutorial(L"B", {L"TST_PLAIN"}));
    EXPECT_TRUE(show(L"A"));
    EXPECT_EQ(activeMenu(), L"TUTORIALMENU");
    EXPECT_EQ(started, 1);
    // Queued without limit or check, even the running strip's own name (forced, as A is seen).
    EXPECT_TRUE(show(L"B"));
    // After this block the queue holds B, the forced A and B again. Whether a request is still
    // wanted is decided a second time when its turn comes, which is how the second B drops out
    // later.
    EXPECT_TRUE(show(L"A", true));
    EXPECT_TRUE(show(L"B"));
    // Showing A recorded it in the profile as soon as it started, so an unforced request is
    // refused while A is still on screen.
    EXPECT_FALSE(show(L"A")) << "seen: not even queued";
    EXPECT_EQ(tutorials()->getQueue().size(), 3u);
    EXPECT_EQ(started, 1);

    EXPECT_EQ(pageShown(), L"A/P0");
    EXPECT_TRUE(click());
    EXPECT_EQ(pageShown(), L"A/P1");
    EXPECT_TRUE(click()) << "past A's last page: B starts";
    EXPECT_EQ(pageShown(), L"B/P0");
    EXPECT_EQ(started, 2);
    // The end is announced only when nothing is left to show, not after each strip, so the
    // tutorial menu stays up between A and B without the game's menu flashing in.
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(activeMenu(), L"TUTORIALMENU");
    // The forced A comes again; B, seen by then, is dropped, and the game's menu is back.
    EXPECT_TRUE(click());
    EXPECT_EQ(pageShown(), L"A/P0");
    EXPECT_EQ(started, 3);
    // The first click goes to A's second page and the next one past its end. Only then is the last
    // B looked at and dropped, and one end is announced for the whole series of three strips.
    click();
    EXPECT_TRUE(click());
    EXPECT_FALSE(tutorials()->isRunning());
    EXPECT_TRUE(tutorials()->getQueue().empty());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(activeMenu(), L"GAME") << "the history stepped back past the tutorial menu";
    EXPECT_TRUE(click()) << "a click on a next window is taken even with no strip";
}

TEST_F(SolTutorialManagerTest, ForcedAndUnknownStripsAndTheProfileInUse)
{
    load(userTutorial(L"A", {L"TST_PLAIN"}));
    ASSERT_TRUE(show(L"A"));
    click();
    EXPECT_FALSE(show(L"A")) << "seen once";
    EXPECT_TRUE(show(L"A", true)) << "forced, it shows again";
    click();
    // The list still has a single A after two showings, so its length does not grow with forced
    // repeats.
    EXPECT_EQ(profil->tutorialsShown, std::vector<std::wstring>{L"A"}) << "a forced strip is not recorded again";

    EXPECT_FALSE(show(L"UNKNOWN"));
    EXPECT_FALSE(show(L"NONE_FORCED", true));
    EXPECT_FALSE(tutorials()->isRunning());
    // Both names are unknown, but only the unforced request left a trace. Asking for UNKNOWN again
    // would be refused as already seen, without looking for a strip.
    EXPECT_EQ(profil->tutorialsShown, (std::vector<std::wstring>{L"A", L"UNKNOWN"}))
        << "an unknown strip counts as shown unless forced";

    profil->setShowTutorials(false);
    EXPECT_FALSE(show(L"B"));
    EXPECT_TRUE(show(L"A", true)) << "forced strips ignore the switch";
    click();

    // Without the override the active profile is used; without that either nothing shows.
    ProfilManager* list = ProfilManager::getInstance();
    // ProfilManager is shared and not reset in TearDown(), so its active profile is remembered
    // here and put back at the end.
    Profil* active = list->getActiveProfil();
    list->setActiveProfil(nullptr);
    // With the override and the active profile both null there is nowhere to look up or record
    // what was seen, so even a forced request is refused.
    tutorials()->setProfil(nullptr);
    EXPECT_EQ(tutorials()->getProfil(), nullptr);
    EXPECT_FALSE(show(L"A", true)) << "without a profile nothing shows";
    list->setActiveProfil(active);
}

TEST_F(SolTutorialManagerTest, ATutorialSwitchedOffWhileItShowsEndsAtTheNextClick)
{
    load(userTutorial(L"A", {L"TST_PLAIN", L"TST_PLAIN", L"TST_PLAIN"}) + userTutorial(L"B", {L"TST_PLAIN"}));
    ASSERT_TRUE(show(L"A"));
    show(L"B");
    // A stands on the first of its three pages and B waits unforced. The next click must not go on
    // to A's second page but end the strip, and B is then tested against the same switch and
    // dropped.
    profil->setShowTutorials(false);
    EXPECT_TRUE(click());
    EXPECT_FALSE(tutorials()->isRunning()) << "A ended early and B is no longer wanted";
    EXPECT_EQ(ended, 1);
}

TEST_F(SolTutorialManagerTest, ClicksOutsideTheNextWindowsAreNotTaken)
{
    load(userTutorial(L"A", {L"TST_PLAIN", L"TST_PLAIN"}));
    ASSERT_TRUE(show(L"A"));
    // The name is not in the NEXT_ON_CLICK list. The click must be reported as not taken, so that
    // it can go on to whatever the window is for, and the strip stays on its page.
    auto* other = new Lanthorn::GUIWindow(std::wstring(L"ELSEWHERE"));
    EXPECT_FALSE(tutorials()->onGUIClick(*other));
    other->release();
    EXPECT_EQ(pageShown(), L"A/P0");
}

// [SECTION] Texts

TEST_F(SolTutorialManagerTest, TextsFollowTheirModesAndParts)
{
    // One TEXT element per row with what it gives in short and in long mode; an empty string means
    // the text is silent in that mode.
    struct Case {
        const wchar_t* text; // a TEXT element
        const wchar_t* shortText;
        const wchar_t* longText;
    } cases[] = {
        {L"<TEXT TEXT_ID=\"TST_PLAIN\"/>", L"Build up in suit %s", L"Build up in suit %s"},
        {L"<TEXT TEXT_ID=\"TST_PLAIN\" USE_MODE=\"\"/>", L"", L""},
        {L"<TEXT TEXT_ID=\"TST_PLAIN\" USE_MODE=\"SHORT\"/>", L"Build up in suit %s", L""},
        {L"<TEXT TEXT_ID=\"TST_PLAIN\" USE_MODE=\"LONG OTHER\"/>", L"", L"Build up in suit %s"},
        {L"<TEXT TEXT_ID=\"TST_PLAIN\" USE_MODE=\"SHORT LONG\"/>", L"Build up in suit %s", L"Build up in suit %s"},
        {L"<TEXT TEXT_ID=\"NO_SUCH_KEY\"/>", L"", L""},
        {L"<TEXT TEXT_ID=\"TST_TWO\"><TEXT_PART TEXT_ID=\"TST_ACE\"/><TEXT_PART TEXT_ID=\"NO_SUCH_KEY\"/></TEXT>",
         L"ace and ", L"ace and "},
        {L"<TEXT TEXT_ID=\"TST_TWO\"><TEXT_PART TEXT_ID=\"TST_ACE\" TEXT=\"king\"/><TEXT_PART/></TEXT>", L"king and ",
         L"king and "},
    };
    // No USE_MODE means both modes, whereas an empty one means neither. Unknown words in the list,
    // such as OTHER, are ignored. With no parts the %s stays as it is; a part with an unknown key
    // or no attributes fills its place with nothing, giving "ace and "; and a part's TEXT wins
    // over its TEXT_ID, giving "king and ".
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::wcslen(c.text)));
        const XMLNode node = parseFixture(c.text);
        const UserTutorialText text(node);
        // The same string serves both calls, so a silent text has to clear it: in the SHORT row it
        // still holds "Build up in suit %s" when the long text is asked for.
        std::wstring out;
        text.getText(out, false);
        EXPECT_EQ(out, c.shortText);
        text.getText(out, true);
        EXPECT_EQ(out, c.longText);
    }
}

TEST_F(SolTutorialManagerTest, TenPartsAreFilledElevenShowNothing)
{
    std::wstring ten = L"<TEXT TEXT_ID=\"TST_TEN\">";
    for (int i = 0; i < 10; ++i)
        ten += L"<TEXT_PART TEXT=\"" + std::to_wstring(i) + L"\"/>";
    // Made while the element in ten is still open: the eleventh part and the closing tag go into
    // the copy, and ten gets its own closing tag on the next line.
    const std::wstring eleven = ten + L"<TEXT_PART TEXT=\"x\"/></TEXT>";
    ten += L"</TEXT>";
    std::wstring out;
    UserTutorialText(parseFixture(ten)).getText(out, true);
    EXPECT_EQ(out, L"0123456789");
    // out still holds the ten digits from the call before. Too many parts must leave it empty, not
    // keep the old text or fill in the first ten.
    UserTutorialText(parseFixture(eleven)).getText(out, true);
    EXPECT_EQ(out, L"");
}

TEST_F(SolTutorialManagerTest, ATutorialsTextJoinsItsPagesAndTheStripGetsEveryLongText)
{
    load(L"<USER_TUTORIAL NAME=\"T\" STRIP=\"TS\">"
         L"<TUTORIAL_PAGE NAME=\"P0\" PAGE=\"TP\"><TEXT TEXT_ID=\"TST_ACE\"/><TEXT TEXT_ID=\"TST_ACE\" "
         L"USE_MODE=\"LONG\"/></TUTORIAL_PAGE>"
         L"<TUTORIAL_PAGE NAME=\"P1\" PAGE=\"TP\" USE_MODE=\"LONG\"><TEXT TEXT_ID=\"TST_ACE\"/><TEXT "
         L"TEXT_ID=\"NO_SUCH_KEY\"/></TUTORIAL_PAGE>"
         L"<TUTORIAL_PAGE NAME=\"P2\" PAGE=\"NO_SUCH_PAGE\"><TEXT TEXT_ID=\"TST_ACE\"/></TUTORIAL_PAGE>"
         L"</USER_TUTORIAL>");
    // Each text that speaks ends its line, and each page adds one more line break. In short mode
    // P0 gives "ace" once, since its second text is LONG, P1 is left out by its own mode, and P2
    // counts although its page template does not exist.
    EXPECT_EQ(tutorials()->getUserTutorialText(L"T", false), L"ace\n\nace\n\n") << "P1 is for strips only";
    // In long mode P0 gives two lines and P1 one; the unknown key in P1 adds no line here, unlike
    // on the strip below.
    EXPECT_EQ(tutorials()->getUserTutorialText(L"T", true), L"ace\nace\n\nace\n\nace\n\n");
    EXPECT_EQ(tutorials()->getUserTutorialText(L"NOT_LOADED", true), L"");

    // On the strip every text shows long, a silent one as an empty line, whatever the page's
    // modes; the page without a template has no copy.
    TutorialStrip* strip = TutorialManager::getInstance()->findStrip(L"T");
    ASSERT_NE(strip, nullptr);
    // Three pages were described, but P2 names a template that does not exist, so the strip holds
    // copies of P0 and P1 only.
    ASSERT_EQ(strip->getPages().size(), 2u);
    for (const auto& [index, expected] : {std::pair<int, const wchar_t*>{0, L"ace\nace\n"}, {1, L"ace\n\n"}}) {
        TutorialPage* page = strip->getPages()[std::size_t(index)];
        // Both values start out different from what is expected, so the check shows that the
        // handler replaces the text and also turns off the lookup by key. Otherwise the page would
        // go on to show its template's TST_RAW.
        std::wstring text = L"old";
        bool useTextId = true;
        // Stands in for the page asking for its text when it is drawn. For P1 the answer is "ace"
        // with its line end, then a bare line end for the silent text.
        page->textRequested.emit(*page, page->getTextId(), text, useTextId);
        EXPECT_EQ(text, expected);
        EXPECT_FALSE(useTextId);
    }
}

// [SECTION] Files

TEST_F(SolTutorialManagerTest, AFileReadTwiceAddsNoTutorialButItsListsAgain)
{
    const std::wstring file = userTutorial(L"A", {L"TST_PLAIN"}) +
                              L"<USER_COORDS STRIP=\"A\" PAGE=\"P0\" POINT=\"ZIEL\"/><USER_COORDS STRIP=\"B\"/>";
    load(file);
    load(file);
    // Tutorials are recognised by name, so neither the list nor the engine's strips get a second
    // A. The plain lists have no such key and simply grow: one NEXT and two coordinate entries per
    // reading.
    EXPECT_EQ(tutorials()->getUserTutorials().size(), 1u);
    EXPECT_EQ(TutorialManager::getInstance()->getStrips().size(), 1u);
    EXPECT_EQ(tutorials()->getNextOnClick(), (std::vector<std::wstring>{L"NEXT", L"NEXT"}));
    ASSERT_EQ(tutorials()->getUserCoords().size(), 4u);
    // Index 1 is the second entry of the first reading; the second reading is appended after it,
    // at 2 and 3.
    EXPECT_EQ(tutorials()->getUserCoords()[1].strip, L"B");
    EXPECT_EQ(tutorials()->getUserCoords()[1].page, L"") << "a missing key reads empty";
}

TEST_F(SolTutorialManagerTest, BrokenTutorialsAreLoggedWithTheirFileAndShowNothing)
{
    // Each row has a description for the trace, the broken elements and the message expected in
    // the log, which begins with the file name and the line of the element at fault.
    struct Case {
        const char* what;
        std::wstring elements;
        const char* logged;
    } cases[] = {
        {"no strip template", L"<USER_TUTORIAL NAME=\"X\" STRIP=\"NOPE\"><TUTORIAL_PAGE PAGE=\"TP\"/></USER_TUTORIAL>",
         "test.tut:1: USER_TUTORIAL \"X\": no strip template \"NOPE\""},
        {"no page template", L"<USER_TUTORIAL NAME=\"X\" STRIP=\"TS\">\n<TUTORIAL_PAGE NAME=\"Q\" PAGE=\"NOPE\"/></USER_TUTORIAL>",
         "test.tut:2: TUTORIAL_PAGE \"Q\": no page template \"NOPE\""},
        {"no name", L"<USER_TUTORIAL STRIP=\"TS\"><TUTORIAL_PAGE PAGE=\"TP\"/></USER_TUTORIAL>",
         "test.tut:1: USER_TUTORIAL without a NAME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        load(c.elements);
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        EXPECT_FALSE(show(L"X"));
        EXPECT_FALSE(tutorials()->isRunning());
        EXPECT_EQ(started, 0);
    }

    // A damaged file loads nothing, not even its sound first part; a file that is missing is
    // logged only when it is required.
    const std::string path = ::testing::TempDir() + "damaged.tut";
    {
        // The inner block closes the stream before the file is read, so everything written is on
        // disk. The text breaks off inside an attribute of E, after D is complete.
        std::ofstream out(path, std::ios::binary);
        out << "<TUTORIALS><NEXT_ON_CLICK> \"|NEXT|\" </NEXT_ON_CLICK><USER_TUTORIAL NAME=\"D\" STRIP=\"TS\">"
               "<TUTORIAL_PAGE NAME=\"P\" PAGE=\"TP\"/></USER_TUTORIAL><USER_TUTORIAL NAME=\"E\" STRIP=\"T";
    }
    {
        LogCapture log;
        // The second argument lets a file be absent without a message. It does not cover a file
        // that is there but damaged, which is still logged.
        EXPECT_FALSE(tutorials()->loadUserTutorialFile(Lanthorn::fromOsPath(path), true));
        EXPECT_NE(log.text.find("damaged.tut"), std::string::npos) << log.text;
    }
    std::remove(path.c_str());
    // D was complete in the file, but a damaged file must not be taken in part, so neither the
    // game's manager nor the engine knows the strip.
    EXPECT_FALSE(show(L"D"));
    EXPECT_EQ(TutorialManager::getInstance()->findStrip(L"D"), nullptr);
    {
        LogCapture log;
        // Loading reports failure in both calls; the flag decides only whether the missing file is
        // worth a message.
        EXPECT_FALSE(tutorials()->loadUserTutorialFile(L"NoSuchVariant.tut", true));
        EXPECT_EQ(log.text.find("NoSuchVariant.tut"), std::string::npos) << "a variant without tutorials";
        EXPECT_FALSE(tutorials()->loadUserTutorialFile(L"NoSuchFile.tut", false));
        EXPECT_NE(log.text.find("NoSuchFile.tut"), std::string::npos) << log.text;
    }
}

// [SECTION] Arrows and points

TEST_F(SolTutorialManagerTest, PilePagesPointAtEveryPileOfTheirKindOnScreen)
{
    // Two piles of the type BASIS with one of another type listed between them, so the test can
    // tell a filter by type from a simple count and can check the order F1, F2.
    XMLNode variant = parseFixture(L"<VARIANT><STAPEL NAME=\"F1\" STAPELTYP=\"BASIS\" POSITION=\"100 10\"/>"
                            L"<STAPEL NAME=\"T1\" STAPELTYP=\"TABLEAU\" POSITION=\"100 200\"/>"
                            L"<STAPEL NAME=\"F2\" STAPELTYP=\"BASIS\" POSITION=\"300 10\"/></VARIANT>");
    Kartenmanager::getInstance()->load(variant, L"test.sol");
    // The screen is the table shifted right by `shift`.
    float shift = 1000.0f;
    // The slot holds shift by reference, so changing the variable later acts like moving the table
    // on the screen, with no new connection.
    tutorials()->convertTablePosition.connect(this, [&shift](D3DXVECTOR2& position) { position.x += shift; });
    load(L"<USER_TUTORIAL NAME=\"A\" STRIP=\"TS\"><TUTORIAL_PAGE NAME=\"P0\" PAGE=\"TP\" STAPEL_TYP=\"BASIS\" "
         L"PFEIL_VORLAGE_START=\"FROM\" PFEIL_VORLAGE_GOAL=\"TO\"/>"
         L"<TUTORIAL_PAGE NAME=\"P1\" PAGE=\"TP\" STAPEL_TYP=\"ZELLE\" PFEIL_VORLAGE_START=\"FROM\" "
         L"PFEIL_VORLAGE_GOAL=\"TO\"/>"
         L"<TUTORIAL_PAGE NAME=\"P2\" PAGE=\"TP\" STAPEL_TYP=\"BASIS\" PFEIL_VORLAGE_START=\"FROM\" "
         L"PFEIL_VORLAGE_GOAL=\"NO_SUCH_POINT\"/></USER_TUTORIAL>");
    // The second round shows that arrows are made afresh each time: the page must again have two
    // pairs, not four. Both requests are forced because A is recorded as seen after the first one.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(show(L"A", true));
        const std::vector<TutorialPage*>& pages = tutorials()->getRunningStrip()->getPages();
        std::vector<D3DXVECTOR2> goals;
        for (const Lanthorn::TutorialPointPair& pair : pages[0]->getPointPairs())
            goals.push_back(pair.goal->getOffset());
        std::vector<D3DXVECTOR2> expected;
        // The expected goals start from the positions the piles report themselves, plus the 1000
        // the slot adds, so the test does not assume that these equal the numbers in the file.
        for (const wchar_t* name : {L"F1", L"F2"}) {
            D3DXVECTOR2 position;
            Kartenmanager::getInstance()->findStapel(name)->getPosition(position);
            expected.push_back(D3DXVECTOR2(position.x + 1000.0f, position.y));
        }
        EXPECT_EQ(goals, expected) << "one arrow per foundation, in the table's order, each time anew";
        EXPECT_TRUE(pages[1]->getPointPairs().empty()) << "no pile of that kind";
        EXPECT_TRUE(pages[2]->getPointPairs().empty()) << "a missing point template draws no arrow";
        // The table laid out anew (a game's start tutorial shows before the deal).
        shift = 2000.0f;
        tutorials()->refreshPileArrows();
        // The pairs are fetched from the page again, since the refresh may have replaced them.
        // expected already contains a shift of 1000 and the table now stands at 2000, hence the
        // further 1000.
        ASSERT_EQ(pages[0]->getPointPairs().size(), 2u);
        EXPECT_EQ(pages[0]->getPointPairs()[1].goal->getOffset().x, expected[1].x + 1000.0f);
        // Put back before the strip ends, so the second round starts from the same table and can
        // use the same expected values.
        shift = 1000.0f;
        tutorials()->refreshPileArrows();
        // One click for each of the three pages; the last one ends the strip, so the next round's
        // request starts at once instead of being queued.
        click();
        click();
        click();
    }
}

TEST_F(SolTutorialManagerTest, ARequestAtACardMovesTheNamedPointThere)
{
    // The second USER_COORDS entry names a page the strip does not have. It must be passed over
    // without keeping the first entry from moving its point.
    load(L"<USER_TUTORIAL NAME=\"FOUND\" STRIP=\"TS\"><TUTORIAL_PAGE NAME=\"P0\" PAGE=\"TPZ\"/></USER_TUTORIAL>"
         L"<USER_COORDS STRIP=\"FOUND\" PAGE=\"P0\" POINT=\"ZIEL\"/>"
         L"<USER_COORDS STRIP=\"FOUND\" PAGE=\"NOPE\" POINT=\"ZIEL\"/>");
    // The third argument says that the request comes with a position, and the USER_COORDS entries
    // for this strip say which points take it.
    ASSERT_TRUE(tutorials()->showTutorial(L"FOUND", false, true, D3DXVECTOR2(320.0f, 240.0f)));
    const TutorialPage* page = tutorials()->getRunningStrip()->getPages()[0];
    EXPECT_EQ(page->findPoint(L"ZIEL")->getOffset(), D3DXVECTOR2(320.0f, 240.0f));
    // Only the named point may move: the arrow's start keeps the template's offset while its goal
    // goes to the card.
    EXPECT_EQ(page->findPoint(L"FROM")->getOffset(), D3DXVECTOR2(0.0f, 0.0f));
}

} // namespace

// Tests of tutorial strips and the tutorial manager on an 800 x 600 screen: stepping a strip
// through its pages with its window and blend lists, hiding it, shown times that move it on,
// the manager's lookups and current strip, strips copied from templates, and broken tutorial
// files, which are logged with file and line and leave what was loaded before.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/core/File.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/gui/tutorial/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace TutorialTestSupport;

namespace {

// A window with the goals AN, AUS and MID (all the same place), reached in a quarter second.
std::wstring switchWindow(const std::wstring& name)
{
    // The three goals differ in name alone, so these tests tell a window's state by the name of
    // its goal and never by its position.
    return goalWindow(name, 0, 0, 10, 10,
                      goalText(L"AN", 0, 0, 10, 10) + goalText(L"AUS", 0, 0, 10, 10) + goalText(L"MID", 0, 0, 10, 10));
}

// A page on the page window "Box" with that name.
std::wstring page(const std::wstring& name, const std::wstring& attributes = L"")
{
    // The attributes go into the tag as written, so a caller passes complete KEY="value" pairs,
    // for example MAX_TIME_SHOWN="3".
    return L"<PAGE NAME=\"" + name + L"\" GUIWINDOW=\"Box\" " + attributes + L"/>";
}

// Every test starts with the same four windows: Box carries the pages, Frame is a strip's own
// window, and Veil and Hint are targets of the show and hide blend lists. Keeping these roles
// apart lets a goal change on one window point to the step that caused it.
class TutorialStripTest : public TutorialFixture {
protected:
    void SetUp() override
    {
        // The windows are loaded before any tutorial text because strips and pages name them, and
        // a name without a window is logged as an error while loading.
        load(L"<GUI>" + switchWindow(L"Box") + switchWindow(L"Frame") + switchWindow(L"Veil") + switchWindow(L"Hint") +
             L"</GUI>");
    }

    // Names of the strip's shown pages.
    static std::vector<std::wstring> shownPages(const TutorialStrip& strip)
    {
        // Collects from the whole page list instead of asking for the current page, so a page left
        // visible beside the current one makes the comparison fail. The names come in page order.
        std::vector<std::wstring> names;
        for (const TutorialPage* p : strip.getPages())
            if (p->isShown())
                names.push_back(p->getName());
        return names;
    }
    // The goal the window stands at or blends to.
    static std::wstring goalOf(const wchar_t* window) { return targetGoal(*system()->findWindow(window)); }
};

using Names = std::vector<std::wstring>;

// Follows one strip from start to end. Frame goes to AN at the start and AUS at the end, Veil
// reaches MID through the show list at the start, and Hint reaches MID through the hide list at
// the end.
TEST_F(TutorialStripTest, AStripShowsItsPagesInTurnAndEndsAfterTheLast)
{
    // The text directly inside STRIP lists windows the strip switches on and off; the two blend
    // elements hold pairs of a window and the goal it shall go to.
    loadTutorial(tutorialFile(L"<STRIP NAME=\"Three\" BLENDSPEED_SHOW=\"2\" BLENDSPEED_HIDE=\"2\"> \"|Frame|\" "
                              L"<BLEND_ON_SHOW> \"|Veil|\" \"|MID|\" </BLEND_ON_SHOW>"
                              L"<BLEND_ON_HIDE> \"|Hint|\" \"|MID|\" </BLEND_ON_HIDE>" +
                              page(L"P0") + page(L"P1") + page(L"P2") + L"</STRIP>"));
    TutorialStrip* strip = tutorials()->showStrip(L"Three");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(tutorials()->getCurrentStrip(), strip);
    EXPECT_EQ(shownPages(*strip), Names{L"P0"});
    EXPECT_EQ(tutorials()->getCurrentPage()->getName(), L"P0");
    EXPECT_EQ(goalOf(L"Frame"), L"AN");
    EXPECT_EQ(goalOf(L"Veil"), L"MID");
    strip->nextPage();
    EXPECT_EQ(shownPages(*strip), Names{L"P1"});
    strip->nextPage();
    EXPECT_EQ(shownPages(*strip), Names{L"P2"});
    EXPECT_FALSE(strip->isFinished());
    // Checked on the last page, so that MID on Hint further down can come only from the step that
    // ends the strip.
    EXPECT_NE(goalOf(L"Hint"), L"MID") << "no hide blend yet";
    // There is no page after P2, so this call ends the strip: P2's window Box and the strip's
    // window Frame both go to AUS, and the hide list runs.
    strip->nextPage();
    EXPECT_EQ(shownPages(*strip), Names{});
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(goalOf(L"Frame"), L"AUS");
    EXPECT_EQ(goalOf(L"Hint"), L"MID");
    EXPECT_EQ(goalOf(L"Box"), L"AUS");
    EXPECT_EQ(tutorials()->getCurrentPage(), nullptr);

    // Without a current page, moving on shows page 0 without the start blends.
    system()->findWindow(L"Veil")->setGoal(L"AN");
    // This is the same strip as before, already finished. Veil was put back to AN first: had
    // nextPage run the show list as start does, Veil would be at MID again.
    TutorialStrip* again = tutorials()->findStrip(L"Three");
    again->hide();
    again->nextPage();
    EXPECT_EQ(shownPages(*again), Names{L"P0"});
    EXPECT_EQ(goalOf(L"Veil"), L"AN");
}

// A strip left at its second page must end in the same state as one that ran through: no page
// shown, its window at AUS and the hide blends started.
TEST_F(TutorialStripTest, HidingAStripInTheMiddleEndsItAndAStartBeginsAgainAtTheFirstPage)
{
    loadTutorial(tutorialFile(L"<STRIP NAME=\"S\"> \"|Frame|\" <BLEND_ON_HIDE> \"|Hint|\" \"|MID|\" </BLEND_ON_HIDE>" +
                              page(L"P0") + page(L"P1") + page(L"P2") + L"</STRIP>"));
    TutorialStrip* strip = tutorials()->showStrip(L"S");
    strip->nextPage();
    // The manager forgets its current strip but still holds the strip itself, which is why the
    // pointer can be used for the checks and the restart below.
    tutorials()->hideStrip();
    EXPECT_EQ(tutorials()->getCurrentStrip(), nullptr);
    EXPECT_EQ(shownPages(*strip), Names{});
    EXPECT_EQ(strip->getPosition(), TutorialStrip::NO_PAGE);
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(goalOf(L"Frame"), L"AUS");
    EXPECT_EQ(goalOf(L"Hint"), L"MID");
    // Starts the strip directly, not through the manager. The position was reset to NO_PAGE, so
    // play begins at P0 and not at P1, where it was hidden.
    strip->start();
    EXPECT_EQ(shownPages(*strip), Names{L"P0"});
    EXPECT_EQ(goalOf(L"Frame"), L"AN");
}

// Two strips with timed pages are loaded but one is started, which shows whose time the manager's
// update counts down.
TEST_F(TutorialStripTest, AShownTimeMovesTheStripOnAndOnlyCurrentPagesAreUpdated)
{
    loadTutorial(tutorialFile(L"<STRIP NAME=\"Timed\">" + page(L"T0", L"MAX_TIME_SHOWN=\"3\"") +
                              page(L"T1", L"MAX_TIME_SHOWN=\"3\"") + L"</STRIP><STRIP NAME=\"Other\">" +
                              page(L"O0", L"MAX_TIME_SHOWN=\"3\"") + L"</STRIP>"));
    TutorialStrip* timed = tutorials()->showStrip(L"Timed");
    TutorialStrip* other = tutorials()->findStrip(L"Other");
    // Three seconds at 0.5 a step make six updates. T0 has 3.0 left before the first and 0.5
    // before the sixth, so it must still show at each check. Steps of 0.5 are exact in binary,
    // which allows the exact comparisons below.
    for (int update = 1; update <= 6; ++update) {
        EXPECT_EQ(shownPages(*timed), Names{L"T0"}) << "before update " << update;
        tutorials()->update(0.5);
    }
    EXPECT_EQ(shownPages(*timed), Names{L"T1"}) << "moved on during the sixth update";
    // The update that used up T0's time takes nothing from T1, which still has its full 3.0.
    EXPECT_EQ(timed->getPages()[1]->getRemainingTime(), 3.0) << "the new page starts its own time";
    // The value -1.0 marks a page that has not been shown yet; its time is set to MAX_TIME_SHOWN
    // when it shows.
    EXPECT_EQ(other->getPages()[0]->getRemainingTime(), -1.0) << "a strip not started keeps its page's time";
    // This half second belongs to T1. T0 ran out at 0.0 and must stay there instead of counting
    // on.
    tutorials()->update(0.5);
    EXPECT_EQ(timed->getPages()[0]->getRemainingTime(), 0.0) << "a page that is not current keeps its time";
}

// Names need not be unique: two strips called Twice are loaded, and lookups return the one that
// came first in the file.
TEST_F(TutorialStripTest, TheManagerFindsTheFirstOfANameAndKeepsTheCurrentStripForAnUnknownOne)
{
    loadTutorial(tutorialFile(L"<STRIP NAME=\"Twice\">" + page(L"First") + L"</STRIP><STRIP NAME=\"Twice\">" +
                              page(L"Second") + L"</STRIP><STRIP NAME=\"Empty\"/>"));
    TutorialStrip* first = tutorials()->showStrip(L"Twice");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getPages()[0]->getName(), L"First");
    EXPECT_EQ(tutorials()->findStrip(L"Twice"), first);
    // A failed lookup returns null before anything is hidden, so a wrong name does not interrupt
    // the strip that is playing.
    EXPECT_EQ(tutorials()->showStrip(L"Nobody"), nullptr);
    EXPECT_EQ(tutorials()->getCurrentStrip(), first);
    EXPECT_EQ(shownPages(*first), Names{L"First"}) << "still playing";
    // This strip has no page to start with, so it is finished as soon as it is shown, and the
    // manager then has no current page although the call returned the strip.
    TutorialStrip* empty = tutorials()->showStrip(L"Empty");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isFinished()) << "a strip without pages shows nothing";
    EXPECT_EQ(tutorials()->getCurrentPage(), nullptr);
}

// Builds a strip the way game code does: copy a strip template, append a copy of a page template,
// adjust a point and hand the strip to the manager.
TEST_F(TutorialStripTest, TheGameCopiesTemplatesIntoStripsOfItsOwn)
{
    // Point templates are read after page templates: a page template uses those of earlier files.
    loadTutorial(tutorialFile(L"<VORLAGEN><PTS_VORLAGE NAME=\"AtCard\" OFFSET=\"1 2\" REDRAW=\"0\"/></VORLAGEN>"));
    // A second load adds to the first, so AtCard is still known here and gives the point To its
    // offset and its REDRAW value.
    loadTutorial(tutorialFile(
        L"<VORLAGEN><PAGE_VORLAGE NAME=\"CardPage\" GUIWINDOW=\"Box\" TEXT=\"t\" MAX_TIME_SHOWN=\"2\">"
        L"<TUT_POINTS><START NAME=\"From\" GUIWINDOW=\"Box\"/><GOAL NAME=\"To\" VORLAGE=\"AtCard\"/></TUT_POINTS>"
        L"</PAGE_VORLAGE>"
        L"<STRIP_VORLAGE NAME=\"Std\" BLENDSPEED_SHOW=\"3\" CAN_RESET=\"0\"> \"|Frame|\" "
        L"<BLEND_ON_SHOW> \"|Veil|\" \"|MID|\" \"|Hint|\" \"|MID|\" \"|Box|\" </BLEND_ON_SHOW>" +
        page(L"Intro") + L"</STRIP_VORLAGE></VORLAGEN>"));
    TutorialStrip* source = tutorials()->findStripTemplate(L"Std");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->getBlendOnShow().size(), 2u) << "five values: two pairs, the fifth ignored";
    // The copy brings the template's Intro page along, so the page added below becomes the second
    // one.
    auto* strip = new TutorialStrip(*source);
    strip->setName(L"CARD_FOUND");
    // The new page is given its owner at once; the template it is copied from belongs to no
    // playing strip.
    TutorialPage* cardPage = new TutorialPage(*tutorials()->findPageTemplate(L"CardPage"), strip);
    cardPage->setName(L"CARD_PAGE");
    strip->addPage(cardPage);
    TutPoint* to = cardPage->findPoint(L"To");
    ASSERT_NE(to, nullptr);
    EXPECT_NE(to, tutorials()->findPageTemplate(L"CardPage")->findPoint(L"To")) << "points are copied";
    // REDRAW="0" was set on the point template and has passed through the page template into this
    // copy.
    EXPECT_FALSE(to->isRedrawn());
    // Changes the copy's point alone; the offset 1 2 came from AtCard.
    to->setOffset(D3DXVECTOR2(400, 300));
    tutorials()->addStrip(strip);
    // The manager holds a reference of its own after addStrip, so the creator's can go. Releasing
    // before the add would drop the last one and destroy the strip.
    strip->release();
    EXPECT_EQ(tutorials()->findStrip(L"CARD_FOUND"), strip);
    // Copied pages must point to the new strip and not to the template they came from.
    EXPECT_EQ(strip->findPage(L"Intro")->getOwner(), strip);
    EXPECT_FALSE(strip->canReset());
    ASSERT_EQ(tutorials()->showStrip(L"CARD_FOUND"), strip);
    // Intro has no shown time, so it is left by hand; the next page is the one added above.
    strip->nextPage();
    EXPECT_EQ(tutorials()->getCurrentPage(), cardPage);
    D3DXVECTOR2 anchor;
    // The goal names no window, so its offset is the anchor itself: 400, 300 on the screen.
    ASSERT_TRUE(cardPage->findPoint(L"To")->getAnchorPosition(anchor));
    EXPECT_EQ(anchor, D3DXVECTOR2(400, 300));
    // The page's own time moves the copied strip on to its end.
    tutorials()->update(1.0);
    // The card page's two seconds are used up here. It is the last page, so the strip ends and
    // Frame goes to AUS.
    tutorials()->update(1.0);
    EXPECT_TRUE(strip->isFinished());
    EXPECT_EQ(goalOf(L"Frame"), L"AUS");
}

// Covers re-entry: the manager's update shows a page, the page asks a listener for its text, and
// the listener calls back into the manager, which is still inside that update.
TEST_F(TutorialStripTest, AListenerMayHideTheStripOrEmptyTheManagerWhileAPageShows)
{
    // The game answers texts while a page shows; its answer may end the tutorial at once.
    const struct {
        const char* what;
        bool emptyTheManager;
    } cases[] = {{"hides the strip", false}, {"empties the manager", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Adds the label that P1 writes its text to; the windows from SetUp stay and are used
        // below.
        load(L"<GUI>" + labelWindow(L"Say", 0, 0, 50, 20) + L"</GUI>");
        loadTutorial(tutorialFile(L"<STRIP NAME=\"S\"> \"|Frame|\" " + page(L"P0", L"MAX_TIME_SHOWN=\"1\"") +
                                  page(L"P1", L"TEXT=\"t\" TEXT_LABEL=\"Say\"") + L"</STRIP>"));
        TutorialPage* second = tutorials()->findStrip(L"S")->findPage(L"P1");
        const bool empty = c.emptyTheManager;
        // Connected before the strip starts, because the signal is raised while P1 is being shown.
        // The flag is captured by value, so the listener does not depend on the loop's variable.
        second->textRequested.connect(this, [empty](TutorialPage&, const std::wstring&, std::wstring&, bool&) {
            if (empty)
                TutorialManager::getInstance()->reset();
            else
                TutorialManager::getInstance()->hideStrip();
        });
        tutorials()->showStrip(L"S");
        tutorials()->update(2.0); // P0's time runs out: P1 shows and its listener answers
        EXPECT_EQ(tutorials()->getCurrentStrip(), nullptr);
        // A shown page listens to its window's drawing. A connection left behind would call a page
        // that was hidden or, after a reset, one the manager no longer holds.
        EXPECT_EQ(system()->findWindow(L"Box")->beforeDraw.connectionCount(), 0u) << "no page stays hooked";
        // Hiding promises to switch the strip's window off; for emptying the manager no goal is
        // checked.
        if (!c.emptyTheManager) {
            EXPECT_EQ(goalOf(L"Frame"), L"AUS");
        }
        // Further updates would run into a strip or page that was left half shown.
        tutorials()->update(1.0);
        system()->update(1.0);
        // Lookups return the first strip of a name, so this round's S must be gone before the next
        // round loads its own.
        tutorials()->reset();
    }
}

// Each case writes a faulty file, loads it beside an intact strip, checks one log message, and
// then plays whatever strips exist to see that half-read ones can be used.
TEST_F(TutorialStripTest, BrokenTutorialFilesAreLoggedWithTheirLineAndKeepWhatWasLoadedBefore)
{
    struct Case {
        const char* what;
        std::wstring text;
        const char* logged; // "line: text" the log must hold
    };
    const Case cases[] = {
        {"missing templates", L"<TUTORIAL>\n<STRIP NAME=\"S\" VORLAGE=\"NoStrip\">\n<PAGE VORLAGE=\"NoPage\">\n"
                              L"<TUT_POINTS><START VORLAGE=\"NoPoint\"/></TUT_POINTS></PAGE></STRIP></TUTORIAL>",
         "broken.tut:2: STRIP: VORLAGE: no strip template \"NoStrip\""},
        {"missing page template", L"<TUTORIAL>\n<STRIP NAME=\"S\">\n<PAGE VORLAGE=\"NoPage\"/></STRIP></TUTORIAL>",
         "broken.tut:3: PAGE: VORLAGE: no page template \"NoPage\""},
        {"missing point template and goal",
         L"<TUTORIAL><STRIP NAME=\"S\"><PAGE>\n<TUT_POINTS>\n<START VORLAGE=\"NoPoint\"/></TUT_POINTS></PAGE></STRIP></TUTORIAL>",
         "broken.tut:3: START: VORLAGE: no point template \"NoPoint\""},
        {"missing windows", L"<TUTORIAL><STRIP NAME=\"S\"> \"|Frame|\" \"|Gone|\"\n<PAGE GUIWINDOW=\"NoBox\"/></STRIP></TUTORIAL>",
         "broken.tut:2: PAGE: GUIWINDOW: no window \"NoBox\""},
        {"missing strip window", L"<TUTORIAL>\n\n<STRIP NAME=\"S\"> \"|Frame|\" \"|Gone|\"</STRIP></TUTORIAL>",
         "broken.tut:3: STRIP: no window \"Gone\""},
        {"odd blend pairs", L"<TUTORIAL><STRIP NAME=\"S\">\n<BLEND_ON_SHOW> \"|Veil|\" \"|MID|\" \"|Hint|\" </BLEND_ON_SHOW></STRIP></TUTORIAL>",
         "broken.tut:2: BLEND_ON_SHOW: the window \"Hint\" has no goal"},
        {"masks not binary", L"<TUTORIAL><STRIP NAME=\"S\"><PAGE><ANIMGOALS>\n<ANIMGOAL GOALNAME=\"AN\"> \"|102|\" </ANIMGOAL>"
                             L"</ANIMGOALS></PAGE></STRIP></TUTORIAL>",
         "broken.tut:2: ANIMGOAL: the mask \"102\" is not up to 9 binary digits"},
        {"masks too long", L"<TUTORIAL><STRIP NAME=\"S\"><PAGE><ANIMGOALS>\n<ANIMGOAL> \"|1000000000|\" </ANIMGOAL>"
                           L"</ANIMGOALS></PAGE></STRIP></TUTORIAL>",
         "broken.tut:2: ANIMGOAL: the mask \"1000000000\""},
        {"NaN times", L"<TUTORIAL><STRIP NAME=\"S\" BLENDSPEED_SHOW=\"nan\">\n<PAGE MAX_TIME_SHOWN=\"nan\"/></STRIP></TUTORIAL>",
         "broken.tut:2: PAGE: MAX_TIME_SHOWN is not a finite number"},
        {"NaN sizes", L"<TUTORIAL><STRIP NAME=\"S\"><PAGE PFEIL_SIZE=\"inf\">\n<ANIMGOALS EXTRA_SIZE_OFF=\"nan 1\"/>"
                      L"</PAGE></STRIP></TUTORIAL>",
         "broken.tut:2: ANIMGOALS: EXTRA_SIZE_OFF is not a finite number"},
        {"unknown elements", L"<TUTORIAL>\n<VORLAGEN><PAGE/></VORLAGEN>\n<STRIPE/></TUTORIAL>",
         "broken.tut:3: STRIPE: is no element of a tutorial file"},
        {"truncated", L"<TUTORIAL><STRIP NAME=\"S\"><PAGE GUIWINDOW=\"Box\" MAX_TIME_SHO", "damaged"},
    };
    // TempDir ends with a path separator, so the file name can be appended directly.
    const std::string folder = ::testing::TempDir();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loadTutorial(tutorialFile(L"<STRIP NAME=\"Keep\">" + page(L"K0") + L"</STRIP>"));
        const std::string path = folder + "broken.tut";
        {
            // Binary mode keeps a line break one byte on every platform, and the enclosing block
            // closes the file before it is loaded.
            std::ofstream out(path, std::ios::binary);
            // The case texts are plain ASCII, so narrowing each character loses nothing.
            for (wchar_t ch : c.text)
                out.put(char(ch));
        }
        // Opened after Keep was loaded, so the log holds messages of the broken file alone.
        LogCapture log;
        // Faulty content still counts as loaded, even when truncated; the result is false for a
        // file that does not exist, as checked at the end.
        EXPECT_TRUE(tutorials()->loadFile(fromOsPath(path)));
        EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        // Whatever was read shows, steps and hides without harm; the strip loaded before stays.
        for (TutorialStrip* strip : std::vector<TutorialStrip*>(tutorials()->getStrips())) {
            tutorials()->showStrip(strip->getName());
            // Three steps go past the end of these short strips: with one page, the first nextPage
            // ends the strip, the second shows the page again and the third ends it once more.
            for (int i = 0; i < 3; ++i) {
                tutorials()->update(0.5);
                system()->update(0.5);
                strip->nextPage();
            }
            tutorials()->hideStrip();
        }
        ASSERT_NE(tutorials()->findStrip(L"Keep"), nullptr);
        // The broken file must not have added pages to the earlier strip or removed its K0.
        EXPECT_EQ(tutorials()->findStrip(L"Keep")->getPages().size(), 1u);
        std::remove(path.c_str());
        tutorials()->reset();
    }
    LogCapture log;
    EXPECT_FALSE(tutorials()->loadFile(L"NoSuchFile.tut"));
    EXPECT_NE(log.text.find("NoSuchFile.tut"), std::string::npos) << log.text;
}

} // namespace

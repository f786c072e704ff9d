// Tests of tutorial pages and points on an 800 x 600 screen: where a point's anchor and box
// lie, the choice of the page window's goal by occupied cells and masks and by the places it
// should keep clear, the text-fit preference, the resize to the text, placing again on
// updates, the text shown in labels and buttons, and the draw hooks connected once however
// often the page is placed.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/tutorial/TutPoint.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "tests/engine/gui/tutorial/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace TutorialTestSupport;
using GUIWindowTestSupport::placed;
using GUIWindowTestSupport::windowText;

namespace {

// A page or point made from text, released at the end of the scope.
template <class T>
struct Made {
    T* object;
    ~Made() { object->release(); }
    T* operator->() const { return object; }
};

Made<TutorialPage> pageFrom(const std::wstring& text)
{
    XMLNode node = GUITestSupport::parseNode(text);
    return {new TutorialPage(node, nullptr)};
}

Made<TutPoint> pointFrom(const std::wstring& text)
{
    XMLNode node = GUITestSupport::parseNode(text);
    return {new TutPoint(node)};
}

// A pair pointing from the page window to the window `goal`.
std::wstring pairTo(const std::wstring& goal)
{
    return L"<TUT_POINTS><START GUIWINDOW=\"Box\"/><GOAL GUIWINDOW=\"" + goal + L"\"/></TUT_POINTS>";
}

class TutorialPageTest : public TutorialFixture {
protected:
    void SetUp() override
    {
        // The page window "Box" with its label; windows in the top-left and bottom-right
        // thirds; a button.
        load(L"<GUI>" +
             goalWindow(L"Box", 300, 200, 200, 100,
                        goalText(L"AN", 300, 200, 200, 100) + goalText(L"AUS", 300, 700, 200, 100) +
                            goalText(L"LEFT", 20, 250, 200, 100) + goalText(L"RIGHT", 580, 250, 200, 100) +
                            goalText(L"BIG", 100, 100, 600, 400) + goalText(L"SMALL", 350, 250, 50, 50) +
                            goalText(L"FLAT", 20, 250, 0, 100),
                        labelWindow(L"Text", 10, 10, 100, 40)) +
             windowText(L"TopLeft", placed(20, 20, 100, 80)) + windowText(L"BottomRight", placed(700, 500, 50, 50)) +
             L"<WINDOW TYPE=\"BUTTON\" NAME=\"Btn\"><WINDOW_PARAMS>" + placed(600, 20, 100, 30) +
             L"</WINDOW_PARAMS></WINDOW></GUI>");
        box = find(L"Box");
        ASSERT_NE(box, nullptr);
    }

    GUIWindow* box = nullptr;
};

// [SECTION] Points

TEST_F(TutorialPageTest, APointsAnchorAndBoxFollowItsWindowSpotOffsetAndSize)
{
    const struct {
        const wchar_t* text;
        bool found;
        D3DXVECTOR2 anchor;
        RectF box;
    } cases[] = {
        {L"<GOAL GUIWINDOW=\"TopLeft\"/>", true, {20, 20}, {20, 20, 120, 100}},
        {L"<GOAL GUIWINDOW=\"TopLeft\" RELATIV=\"0.5 0.25\"/>", true, {70, 40}, {20, 20, 120, 100}},
        {L"<GOAL GUIWINDOW=\"TopLeft\" OFFSET=\"5\"/>", true, {25, 25}, {20, 20, 120, 100}},
        {L"<GOAL GUIWINDOW=\"TopLeft\" SIZE_MULT=\"2 0.5\"/>", true, {20, 20}, {-30, 40, 170, 80}},
        // Without a window the box lies at the offset with SIZE.
        {L"<GOAL OFFSET=\"10 20\" SIZE=\"30 40\"/>", true, {10, 20}, {10, 20, 40, 60}},
        // A missing window: neither anchor nor box.
        {L"<GOAL GUIWINDOW=\"Nowhere\" OFFSET=\"10 20\"/>", false, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        Made<TutPoint> point = pointFrom(c.text);
        D3DXVECTOR2 anchor(-1, -1);
        RectF rect;
        EXPECT_EQ(point->getAnchorPosition(anchor), c.found);
        EXPECT_EQ(point->computeRect(rect), c.found);
        if (!c.found)
            continue;
        EXPECT_EQ(anchor, c.anchor);
        EXPECT_EQ(rect.left, c.box.left);
        EXPECT_EQ(rect.top, c.box.top);
        EXPECT_EQ(rect.right, c.box.right);
        EXPECT_EQ(rect.bottom, c.box.bottom);
    }
    // The game writes screen positions into a copied point's offset.
    Made<TutPoint> point = pointFrom(L"<GOAL NAME=\"Here\" GUIWINDOW=\"TopLeft\" RELATIV=\"1 1\"/>");
    Made<TutPoint> copy{new TutPoint(*point.object)};
    copy->setOffset(D3DXVECTOR2(-20, 5));
    D3DXVECTOR2 anchor;
    ASSERT_TRUE(copy->getAnchorPosition(anchor));
    EXPECT_EQ(anchor, D3DXVECTOR2(100, 105));
    EXPECT_EQ(copy->getName(), L"Here");
    ASSERT_TRUE(point->getAnchorPosition(anchor));
    EXPECT_EQ(anchor, D3DXVECTOR2(120, 100)) << "the template keeps its own offset";
}

// [SECTION] Placement

TEST_F(TutorialPageTest, ThePageWindowTakesTheFirstGoalWhoseMaskLeavesTheOccupiedCellsFree)
{
    const std::wstring leftRight = L"<ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" </ANIMGOAL>"
                                   L"<ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" </ANIMGOAL>";
    // A point at (250, 100), just inside the top-left third, whose arrow head reaches 32
    // pixels into the top middle third.
    const std::wstring nearEdge = L"<TUT_POINTS><START GUIWINDOW=\"Box\"/><GOAL OFFSET=\"250 100\"/></TUT_POINTS>";
    const std::wstring middleFree = L"<ANIMGOAL GOALNAME=\"SMALL\"> \"|000000010|\" </ANIMGOAL>";
    const struct {
        const char* why;
        std::wstring settings; // attributes of ANIMGOALS
        std::wstring content;  // entries and pairs
        const wchar_t* goal;
    } cases[] = {
        {"a window in the top-left third", L"AUSWEICHEN=\"1\"", leftRight + pairTo(L"TopLeft"), L"RIGHT"},
        {"no cell occupied", L"AUSWEICHEN=\"1\"", leftRight, L"LEFT"},
        {"no entry accepts", L"AUSWEICHEN=\"1\"", leftRight + pairTo(L"TopLeft") + pairTo(L"BottomRight"), L"AN"},
        {"a mask of the middle column", L"MODE=\"1\"", leftRight + pairTo(L"BottomRight") + pairTo(L"Btn"), L"LEFT"},
        {"an entry without masks, cells occupied", L"AUSWEICHEN=\"1\"",
         L"<ANIMGOAL GOALNAME=\"BIG\"/>" + leftRight + pairTo(L"TopLeft"), L"RIGHT"},
        {"an entry without masks, no cell occupied", L"AUSWEICHEN=\"1\"", L"<ANIMGOAL GOALNAME=\"BIG\"/>" + leftRight,
         L"BIG"},
        {"arrow heads do not occupy", L"AUSWEICHEN=\"1\"", middleFree + nearEdge, L"SMALL"},
        {"arrow heads occupy", L"AUSWEICHEN=\"1\" PFEIL_AUSWEICHEN=\"1\"", middleFree + nearEdge, L"AN"},
        {"a missing point window occupies nothing", L"AUSWEICHEN=\"1\"", leftRight + pairTo(L"Nowhere"), L"LEFT"},
        {"no placement: the first entry", L"", leftRight + pairTo(L"BottomRight"), L"LEFT"},
        {"no placement: USE_GOAL", L"USE_GOAL=\"RIGHT\"", leftRight, L"RIGHT"},
        {"no placement: USE_GOAL of no entry", L"USE_GOAL=\"BIG\"", leftRight, L"LEFT"},
        {"no placement, no entries", L"USE_GOAL=\"BIG\"", L"", L"AN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Made<TutorialPage> page = pageFrom(L"<PAGE GUIWINDOW=\"Box\" PFEIL_SIZE=\"0.02\"><ANIMGOALS " + c.settings + L">" +
                                           c.content + L"</ANIMGOALS>" + c.content + L"</PAGE>");
        page->show(true);
        EXPECT_EQ(page->getLastGoal(), c.goal);
        EXPECT_EQ(targetGoal(*box), c.goal);
        page->show(false);
        EXPECT_EQ(targetGoal(*box), L"AUS");
    }
}

TEST_F(TutorialPageTest, OverPlacesToKeepClearTheFirstGoalCoveringNoneAndNothingPointedAtIsTaken)
{
    // LEFT lies at (20..220, 250..350), RIGHT at (580..780, 250..350), SMALL at (350..400,
    // 250..300); the pointed-at window "TopLeft" occupies the top-left third only.
    const std::wstring entries = L"<ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" </ANIMGOAL>"
                                 L"<ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" </ANIMGOAL>"
                                 L"<ANIMGOAL GOALNAME=\"SMALL\"> \"|000000010|\" </ANIMGOAL>";
    // A pointed-at spot under RIGHT, in the right third.
    const std::wstring underRightPointed =
        L"<TUT_POINTS><START GUIWINDOW=\"Box\"/><GOAL OFFSET=\"600 300\" SIZE=\"20 20\"/></TUT_POINTS>";
    const RectF underLeft(50, 300, 150, 400), underRight(600, 200, 700, 260), underSmall(390, 290, 395, 295);
    std::vector<RectF> keepClear;
    tutorials()->keepClearRequested.connect(this, [&keepClear](std::vector<RectF>& out) {
        out.insert(out.end(), keepClear.begin(), keepClear.end());
    });
    const struct {
        const char* why;
        const wchar_t* settings; // attributes of ANIMGOALS
        std::wstring pairs;
        std::vector<RectF> keepClear;
        const wchar_t* goal;
    } cases[] = {
        {"nothing to keep clear: the cells decide", L"AUSWEICHEN=\"1\"", underRightPointed, {}, L"LEFT"},
        {"a place under the first goal", L"AUSWEICHEN=\"1\"", L"", {underLeft}, L"RIGHT"},
        {"a place under one goal, a pointed-at spot under the other", L"AUSWEICHEN=\"1\"", underRightPointed,
         {underLeft}, L"SMALL"},
        {"a pointed-at window outside every goal rules none out", L"AUSWEICHEN=\"1\"", pairTo(L"TopLeft"),
         {underRight}, L"LEFT"},
        {"every goal covers a place: the cells decide", L"AUSWEICHEN=\"1\"", pairTo(L"TopLeft"),
         {underLeft, underRight, underSmall}, L"RIGHT"},
        {"without a placement mode nothing moves the window", L"", L"", {underLeft}, L"LEFT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        keepClear = c.keepClear;
        Made<TutorialPage> page = pageFrom(L"<PAGE GUIWINDOW=\"Box\"><ANIMGOALS " + std::wstring(c.settings) + L">" +
                                           entries + L"</ANIMGOALS>" + c.pairs + L"</PAGE>");
        page->show(true);
        EXPECT_EQ(page->getLastGoal(), c.goal);
        EXPECT_EQ(targetGoal(*box), c.goal);
        page->show(false);
    }
}

TEST_F(TutorialPageTest, WithFitsOnlyTheFirstGoalWhereTheTextStaysInsideItsWindowIsTaken)
{
    // The label is 100 x 40 at (10, 10) of the box; SMALL (50 x 50) cannot hold it.
    const struct {
        const wchar_t* fitsOnly;
        std::wstring entries;
        const wchar_t* goal;
        std::vector<bool> fits;
    } cases[] = {
        {L"0", L"<ANIMGOAL GOALNAME=\"SMALL\"/><ANIMGOAL GOALNAME=\"LEFT\"/>", L"SMALL", {true, true}},
        {L"1", L"<ANIMGOAL GOALNAME=\"SMALL\"/><ANIMGOAL GOALNAME=\"LEFT\"/>", L"LEFT", {false, true}},
        {L"1", L"<ANIMGOAL GOALNAME=\"LEFT\"/><ANIMGOAL GOALNAME=\"SMALL\"/>", L"LEFT", {true, false}},
        {L"1", L"<ANIMGOAL GOALNAME=\"SMALL\"/>", L"SMALL", {false}}, // the last entry is taken anyway
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.entries) + " fitsOnly " + testing::PrintToString(std::wstring(c.fitsOnly)));
        Made<TutorialPage> page = pageFrom(L"<PAGE GUIWINDOW=\"Box\" TEXT_LABEL=\"Text\" TEXT=\"ab\"><ANIMGOALS "
                                           L"AUSWEICHEN=\"1\" AUSWEICHEN_TO_GOALS_WHERE_TEXT_FITS_ONLY=\"" +
                                           std::wstring(c.fitsOnly) + L"\">" + c.entries + L"</ANIMGOALS></PAGE>");
        page->show(true);
        EXPECT_EQ(page->getLastGoal(), c.goal);
        std::vector<bool> fits;
        for (const TutorialGoalEntry& entry : page->getGoalEntries())
            fits.push_back(entry.fits);
        EXPECT_EQ(fits, c.fits);
        // Placed twice, connected once: the darkening and the arrows are drawn once a frame.
        EXPECT_EQ(box->beforeDraw.connectionCount(), 1u);
        EXPECT_EQ(box->afterDrawSelf.connectionCount(), 1u);
        page->show(true);
        EXPECT_EQ(box->beforeDraw.connectionCount(), 1u);
        page->show(false);
        EXPECT_EQ(box->beforeDraw.connectionCount(), 0u);
        EXPECT_EQ(box->afterDrawSelf.connectionCount(), 0u);
        system()->update(1.0);
    }
}

TEST_F(TutorialPageTest, ModeTwoResizesTheTargetGoalToTheTextInTheChosenGoalsBox)
{
    RectF screen;
    system()->getScreenRect(screen);
    auto bigRect = [&] {
        RectF rect;
        box->findGoal(L"BIG").rect.computeRect(rect, screen);
        return rect;
    };
    const struct {
        const wchar_t* chosen;
        const wchar_t* goal; // the goal the window blends to
        RectF rect;          // where it ends
    } cases[] = {
        // Text 100 x 40 = 4000 in LEFT (200 x 100 about (120, 300)): 89.44 x 44.72, plus 20 x 10.
        {L"LEFT", L"BIG", {120 - 54.72136f, 300 - 27.36068f, 120 + 54.72136f, 300 + 27.36068f}},
        // SMALL (50 x 50): 63.25 is wider, so 50 x 80, cut to the goal's height; no extra fits.
        {L"SMALL", L"BIG", {350, 250, 400, 300}},
        // A goal without width leaves the target as it was and is taken itself.
        {L"FLAT", L"FLAT", {20, 250, 20, 350}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.chosen)));
        const RectF bigBefore = bigRect();
        Made<TutorialPage> page =
            pageFrom(L"<PAGE GUIWINDOW=\"Box\" TEXT_LABEL=\"Text\" TEXT=\"ab\"><ANIMGOALS AUSWEICHEN=\"2\" "
                     L"ANIM_GOAL_TO_CHANGE=\"BIG\" EXTRA_SIZE_OFF=\"20 10\"><ANIMGOAL GOALNAME=\"" +
                     std::wstring(c.chosen) + L"\"/></ANIMGOALS></PAGE>");
        page->show(true);
        EXPECT_EQ(page->getTextRect().right - page->getTextRect().left, 100.0f);
        EXPECT_EQ(page->getLastGoal(), c.goal);
        system()->update(1.0);
        const RectF& rect = box->getAbsoluteRect();
        EXPECT_NEAR(rect.left, c.rect.left, 0.01);
        EXPECT_NEAR(rect.top, c.rect.top, 0.01);
        EXPECT_NEAR(rect.right, c.rect.right, 0.01);
        EXPECT_NEAR(rect.bottom, c.rect.bottom, 0.01);
        if (std::wstring(c.goal) == L"FLAT") {
            EXPECT_EQ(bigRect().right, bigBefore.right) << "the target goal is left alone";
        }
        page->show(false);
        system()->update(1.0);
    }
}

TEST_F(TutorialPageTest, ConstantCheckPlacesAgainOnUpdatesAndBlendsOnChangeOrAlways)
{
    GUIWindow* pointed = find(L"TopLeft");
    int blends = 0;
    box->goalStarted.connect(this, [&blends](GUIWindow&, GUIAnimationsGoal&) { ++blends; });
    const struct {
        int constantCheck;
        int blendsWhileStill; // over three updates
        int blendsAfterMove;  // the next update, after the pointed-at window moved
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {2, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.constantCheck);
        pointed->getGuiRect().getPosition().X_OFF = 20;
        pointed->updateRect();
        Made<TutorialPage> page = pageFrom(
            L"<PAGE GUIWINDOW=\"Box\" CONSTANT_CHECK=\"" + std::to_wstring(c.constantCheck) +
            L"\"><ANIMGOALS AUSWEICHEN=\"1\"><ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" </ANIMGOAL>"
            L"<ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" </ANIMGOAL></ANIMGOALS>" +
            pairTo(L"TopLeft") + L"</PAGE>");
        page->show(true);
        EXPECT_EQ(page->getLastGoal(), L"RIGHT");
        blends = 0;
        for (int i = 0; i < 3; ++i)
            page->update(0.1);
        EXPECT_EQ(blends, c.blendsWhileStill);
        blends = 0;
        pointed->getGuiRect().getPosition().X_OFF = 650;
        pointed->updateRect();
        page->update(0.1);
        EXPECT_EQ(blends, c.blendsAfterMove);
        EXPECT_EQ(page->getLastGoal(), c.constantCheck == 0 ? L"RIGHT" : L"LEFT");
        page->show(false);
    }
}

// [SECTION] Texts and pictures

TEST_F(TutorialPageTest, TheTextGoesToTheLabelOrTheButtonsCaptionByKeyOrLiterally)
{
    const struct {
        std::wstring keys;
        const wchar_t* window;
        bool keyMode;
        const wchar_t* shown; // the key in key mode, else the literal text
    } cases[] = {
        {L"TEXT_ID=\"TUT_1\"", L"Text", true, L"TUT_1"},
        {L"TEXT_ID=\"TUT_1\" TEXT=\"literal\"", L"Text", false, L"literal"},
        {L"TEXT_ID=\"TUT_1\" TEXT=\"literal\" USE_TEXTID=\"1\"", L"Text", true, L"TUT_1"},
        {L"TEXT_ID=\"TUT_1\" USE_TEXTID=\"0\"", L"Text", false, L""},
        {L"TEXT=\"on the button\"", L"Btn", false, L"on the button"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        Made<TutorialPage> page =
            pageFrom(L"<PAGE GUIWINDOW=\"Box\" TEXT_LABEL=\"" + std::wstring(c.window) + L"\" " + c.keys + L"/>");
        page->show(true);
        GUILabel* label = dynamic_cast<GUILabel*>(find(c.window));
        if (!label)
            label = dynamic_cast<GUIButton*>(find(c.window))->getLabel();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->isTextIdMode(), c.keyMode);
        EXPECT_EQ(c.keyMode ? label->getTextId() : label->getText(), c.shown);
        page->show(false);
    }
    // A listener supplies the text and switches to the literal text.
    Made<TutorialPage> page = pageFrom(L"<PAGE GUIWINDOW=\"Box\" TEXT_LABEL=\"Text\" TEXT_ID=\"TUT_2\"/>");
    std::wstring askedKey;
    page->textRequested.connect(this, [&askedKey](TutorialPage&, const std::wstring& key, std::wstring& text, bool& useKey) {
        askedKey = key;
        text = L"from the game";
        useKey = false;
    });
    page->show(true);
    auto* label = dynamic_cast<GUILabel*>(find(L"Text"));
    EXPECT_EQ(askedKey, L"TUT_2");
    EXPECT_FALSE(label->isTextIdMode());
    EXPECT_EQ(label->getText(), L"from the game");
    page->show(false);
}

} // namespace

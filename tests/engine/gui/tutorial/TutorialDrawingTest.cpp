// Tests of a tutorial page drawn on a real device (SDL's offscreen driver): the veil over the
// screen at the page window's alpha times DARKEN_VALUE, the pointed-at window drawn again
// bright above it, the arrow from the page window to the window it points at (plain, or
// pulsing at a fixed length before its goal), and the page window placed in the third away
// from what it points at, or where its arrow crosses none of the places to keep clear. The screen is 128 x 128 pixels; the GUI draws through the batched
// sprite into a target of that size. Each picture is also written to test-output/ of the
// build folder.

#include "tests/engine/gui/GUIDrawingTestSupport.h"

#include "engine/graphics/TextureManager.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "engine/gui/tutorial/TutorialPage.h"
#include "engine/gui/tutorial/TutorialStrip.h"
#include "tests/engine/gui/tutorial/TutorialTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace TutorialTestSupport;
using namespace GUIDrawingTestSupport;
using GUIWindowTestSupport::placed;

namespace {

constexpr int kSize = 128;
// White under a black veil of alpha byte 191: 255 x 64 / 255.
constexpr DWORD kVeiled = 0xFF404040;

// The device (a 128 x 128 screen), the shipped sprite effect, the veil texture "Co_White" and
// the arrow "Arrow" (8 x 4, red).
class TutorialDrawingEnvironment : public GUIDrawingEnvironment {
public:
    TutorialDrawingEnvironment() : GUIDrawingEnvironment(kSize, kSize) {}
    void SetUp() override
    {
        GUIDrawingEnvironment::SetUp();
        addTexture(L"Co_White", 1, 1, kWhite);
        addTexture(L"Arrow", 8, 4, kRed);
    }
    static void addTexture(const std::wstring& name, unsigned width, unsigned height, DWORD colour)
    {
        Texture2D* texture = createTexelTexture(width, height, [colour](unsigned, unsigned) { return colour; });
        texture->setName(name);
        ASSERT_TRUE(D3DInterface::getInstance()->getTextureManager()->addTexture(texture, true));
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new TutorialDrawingEnvironment);

// A goal of the page window: placed, drawn above the other windows.
std::wstring boxGoal(const std::wstring& name, float x, float y, float w, float h)
{
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"4\">" + placed(x, y, w, h) +
           L"<DRAWOPTIONS EBENE=\"1\"/></ANIMATION_GOAL>";
}

class TutorialDrawingTest : public TutorialFixture, public GUIScreenDrawing {
protected:
    TutorialDrawingTest() : GUIScreenDrawing(kSize) {}

    void SetUp() override
    {
        startDrawing();
        // A white screen, a green window in the bottom-right third, and the blue page window
        // with a goal in the left and in the right column.
        load(L"<GUI>" + goalWindow(L"Back", 0, 0, 128, 128, L"") + goalWindow(L"Target", 88, 88, 32, 32, L"") +
             goalWindow(L"Box", 44, 56, 40, 24,
                        L"<DRAWOPTIONS EBENE=\"1\"/>" + boxGoal(L"AN", 44, 56, 40, 24) + boxGoal(L"LEFT", 8, 24, 40, 24) +
                            boxGoal(L"RIGHT", 80, 24, 40, 24) + boxGoal(L"AUS", 44, 200, 40, 24)) +
             L"</GUI>");
        paintWithGoals(*find(L"Back"), GUIDrawOptions::TEX_NORMAL, kWhite);
        paintWithGoals(*find(L"Target"), GUIDrawOptions::TEX_NORMAL, kGreen);
        paintWithGoals(*find(L"Box"), GUIDrawOptions::TEX_NORMAL, kBlue);
    }
    void TearDown() override
    {
        stopDrawing();
        TutorialFixture::TearDown();
    }
};

TEST_F(TutorialDrawingTest, ThePageVeilsTheScreenRedrawsItsTargetAndPointsAnArrowAtItFromTheOtherSide)
{
    // Half thickness 128 x 0.03125 = 4; the arrow runs from the box's centre towards the
    // target's centre (104, 104) and stops where it meets the target, at (88, 89.7). The
    // pulsing arrow is 8 / 4 x 2 x 4 = 16 long, ending there.
    const struct {
        const wchar_t* motion;
        bool midwayRed; // the plain arrow covers the middle of the way, the pulsing one not
        const char* png;
    } cases[] = {
        {L"", true, "tutorial_page_arrow.png"},
        {L"<MOVE_PFEIL WOBBLE=\"1\"/>", false, "tutorial_page_pulsing_arrow.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        // fitsOnly places the page twice: the veil must still be drawn once.
        loadTutorial(tutorialFile(
            L"<STRIP NAME=\"Show\"><PAGE GUIWINDOW=\"Box\" DARKEN_VALUE=\"0.75\" PFEIL=\"Arrow\" PFEIL_SIZE=\"0.03125\" "
            L"PFEIL_DRAW_TYPE=\"SDP_SCALE\"><ANIMGOALS AUSWEICHEN=\"1\" AUSWEICHEN_TO_GOALS_WHERE_TEXT_FITS_ONLY=\"1\">"
            L"<ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" </ANIMGOAL><ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" "
            L"</ANIMGOAL></ANIMGOALS><TUT_POINTS><START GUIWINDOW=\"Box\" RELATIV=\"0.5 0.5\" REDRAW=\"0\"/>"
            L"<GOAL GUIWINDOW=\"Target\" RELATIV=\"0.5 0.5\"/></TUT_POINTS>" +
            std::wstring(c.motion) + L"</PAGE></STRIP>"));
        ASSERT_NE(tutorials()->showStrip(L"Show"), nullptr);
        system()->update(1.0);
        const std::vector<DWORD> pixels = drawAll(c.png);
        // The box went to the left column, away from the target's third.
        EXPECT_EQ(count(pixels, 8, 24, 48, 48, kBlue), 40 * 24);
        EXPECT_EQ(count(pixels, 80, 24, 128, 48, kBlue), 0);
        // The screen under the veil, the target above it.
        expectColourNear(at(pixels, 100, 10), kVeiled, "veiled screen");
        expectColourNear(at(pixels, 20, 110), kVeiled, "veiled screen");
        EXPECT_EQ(at(pixels, 116, 116), kGreen) << "the target is drawn again above the veil";
        EXPECT_EQ(at(pixels, 92, 117), kGreen);
        // The arrow from (28, 36) to the target's edge: just before it, and midway; the
        // target itself stays clear.
        EXPECT_EQ(at(pixels, 85, 87), kRed);
        EXPECT_EQ(at(pixels, 98, 99), kGreen) << "the arrow does not cross its target";
        if (c.midwayRed) {
            EXPECT_EQ(count(pixels, 64, 68, 69, 73, kRed), 25);
        } else {
            expectColourNear(at(pixels, 66, 70), kVeiled, "no arrow midway");
        }
        expectColourNear(at(pixels, 110, 95), kGreen, "no arrow past the goal");
        // Hidden, nothing is veiled any more.
        tutorials()->hideStrip();
        system()->update(1.0);
        const std::vector<DWORD> after = drawAll("tutorial_page_hidden.png");
        EXPECT_EQ(at(after, 100, 10), kWhite);
        EXPECT_EQ(count(after, 0, 0, kSize, kSize, kRed), 0);
        tutorials()->reset();
    }
}

TEST_F(TutorialDrawingTest, OverPlacesToKeepClearThePageWindowGoesWhereItsArrowCrossesNoneOfThem)
{
    // The pulsing arrow is 16 long. From LEFT's centre (28, 36) it ends at the target's edge
    // at (88, 89.7) and reaches back to (76, 79); from RIGHT's centre (100, 36) it ends at
    // (103, 88) and reaches back to (102, 72). Neither place covers a place to keep clear.
    const RectF acrossLeftArrow(70, 72, 82, 84), acrossRightArrow(98, 66, 108, 76);
    std::vector<RectF> keepClear;
    tutorials()->keepClearRequested.connect(this, [&keepClear](std::vector<RectF>& out) {
        out.insert(out.end(), keepClear.begin(), keepClear.end());
    });
    const struct {
        const char* why;
        std::vector<RectF> keepClear;
        const wchar_t* goal;
    } cases[] = {
        {"nothing to keep clear: the target's third rules RIGHT out", {}, L"LEFT"},
        {"LEFT's arrow would cross a place", {acrossLeftArrow}, L"RIGHT"},
        {"both arrows would cross one: the first place that covers none", {acrossLeftArrow, acrossRightArrow},
         L"LEFT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        keepClear = c.keepClear;
        loadTutorial(tutorialFile(
            L"<STRIP NAME=\"Show\"><PAGE GUIWINDOW=\"Box\" PFEIL=\"Arrow\" PFEIL_SIZE=\"0.03125\">"
            L"<ANIMGOALS AUSWEICHEN=\"1\"><ANIMGOAL GOALNAME=\"LEFT\"> \"|001001001|\" </ANIMGOAL>"
            L"<ANIMGOAL GOALNAME=\"RIGHT\"> \"|100100100|\" </ANIMGOAL></ANIMGOALS>"
            L"<TUT_POINTS><START GUIWINDOW=\"Box\" RELATIV=\"0.5 0.5\" REDRAW=\"0\"/>"
            L"<GOAL GUIWINDOW=\"Target\" RELATIV=\"0.5 0.5\"/></TUT_POINTS><MOVE_PFEIL WOBBLE=\"1\"/></PAGE></STRIP>"));
        ASSERT_NE(tutorials()->showStrip(L"Show"), nullptr);
        system()->update(1.0);
        ASSERT_NE(tutorials()->getCurrentPage(), nullptr);
        EXPECT_EQ(tutorials()->getCurrentPage()->getLastGoal(), c.goal);
        const std::vector<DWORD> pixels = drawAll("tutorial_page_keep_clear.png");
        const bool left = std::wstring(c.goal) == L"LEFT";
        EXPECT_EQ(count(pixels, 8, 24, 48, 48, kBlue), left ? 40 * 24 : 0);
        EXPECT_EQ(count(pixels, 80, 24, 120, 48, kBlue), left ? 0 : 40 * 24);
        tutorials()->reset();
    }
}

} // namespace

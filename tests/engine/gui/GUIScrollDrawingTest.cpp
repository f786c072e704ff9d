// Tests of drawn sliders and scroll panels on a real device (SDL's offscreen driver): the knob
// at the minimum, the middle and the maximum of its track; a scroll panel's content clipped to
// the panel and moved by one wheel notch that reaches the GUI by a real mouse event. The screen
// is 128 x 128 pixels and the GUI draws through the batched sprite into a target of that size.
// Each picture is also written to test-output/ of the build folder.

#include "tests/engine/gui/GUIDrawingTestSupport.h"

#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISlider.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIWindowTestSupport;
using namespace GUIDrawingTestSupport;

namespace {

constexpr int kSize = 128;
constexpr DWORD kGrey = 0xFF808080;

// The device (a 128 x 128 screen) and the shipped sprite effect.
const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new GUIDrawingEnvironment(kSize, kSize));

class GUIScrollDrawingTest : public GUIWindowFixture, public GUIScreenDrawing {
protected:
    GUIScrollDrawingTest() : GUIScreenDrawing(kSize) {}

    void SetUp() override { startDrawing(); }
    void TearDown() override
    {
        stopDrawing();
        GUIWindowFixture::TearDown();
    }

    static GUISystem* system() { return GUISystem::getInstance(); }

    // One wheel notch towards the player, as the input devices deliver it.
    void wheelTowardsPlayer()
    {
        mouse.rawState.lZ = -120;
        mouse.deltaWheel = -120.0f;
        mouse.axisMoved.emit(mouse, ACHSE_W_MINUS);
        mouse.axisMoved.emit(mouse, ACHSE_W);
    }
};

TEST_F(GUIScrollDrawingTest, TheKnobStandsAtTheStartMiddleAndEndOfItsTrack)
{
    // A blue track 100 wide at (14, 54), a green 20 x 20 knob, the range 0 to 10.
    loadWindows(L"<WINDOW TYPE=\"SLIDER\" NAME=\"S\"><WINDOW_PARAMS>" + placed(14, 54, 100, 20) +
                L"<OPTIONS LAYOUTMANAGER=\"DEFAULT\"/></WINDOW_PARAMS><SLIDER_PARAMS VALUE=\"0\"><SLIDER_INNEN "
                L"NAME=\"Knob\"><WINDOW_PARAMS>" +
                placed(0, 0, 20, 20) + L"</WINDOW_PARAMS></SLIDER_INNEN></SLIDER_PARAMS></WINDOW>");
    auto* slider = dynamic_cast<GUISlider*>(system()->findWindow(L"S"));
    ASSERT_NE(slider, nullptr);
    paintWithGoals(*slider->getOuter(), GUIDrawOptions::TEX_NORMAL, kBlue);
    paintWithGoals(*slider->getInner(), GUIDrawOptions::TEX_NORMAL, kGreen);
    const struct {
        float value;
        int knobLeft;
        const char* png;
    } cases[] = {{0.0f, 14, "slider_min.png"}, {5.0f, 54, "slider_middle.png"}, {10.0f, 94, "slider_max.png"}};
    for (const auto& c : cases) {
        slider->setValue(c.value);
        const std::vector<DWORD> pixels = drawAll(c.png);
        EXPECT_EQ(count(pixels, c.knobLeft, 54, c.knobLeft + 20, 74, kGreen), 20 * 20) << c.png;
        EXPECT_EQ(count(pixels, 14, 54, 114, 74, kGreen), 20 * 20) << c.png << ": the knob alone is green";
        EXPECT_EQ(count(pixels, 14, 54, 114, 74, kBlue), 80 * 20) << c.png << ": the rest of the track";
        EXPECT_EQ(at(pixels, 13, 60), kBlack);
        EXPECT_EQ(at(pixels, 114, 60), kBlack);
    }
}

TEST_F(GUIScrollDrawingTest, PanelContentIsClippedAndMovedByOneWheelNotch)
{
    // A 128 x 128 scroll panel with a 28-wide vertical bar: the panel is 100 wide. Four bands of
    // 128 x 40 (wider than the panel), red, green, blue and white, stacked from the top; a
    // notch scrolls 16 pixels.
    std::wstring bands;
    const wchar_t* names[4] = {L"Red", L"Green", L"Blue", L"White"};
    for (int i = 0; i < 4; ++i)
        bands += windowText(names[i], placed(0, float(i) * 40.0f, 128, 40));
    loadWindows(L"<WINDOW TYPE=\"SCROLL_PANEL\" NAME=\"S\"><WINDOW_PARAMS>" + placed(0, 0, 128, 128) +
                L"</WINDOW_PARAMS><SCROLL_PANEL_PARAMS VERTICAL_SCROLL=\"1\" SIZE_ABSOLUT=\"28\"><VERTICAL_PARAMS "
                L"SCROLL_CHANGE_WHEEL=\"16 0\"/></SCROLL_PANEL_PARAMS>" +
                bands + L"</WINDOW>");
    auto* panel = dynamic_cast<GUIScrollPanel*>(system()->findWindow(L"S"));
    ASSERT_NE(panel, nullptr);
    const DWORD colours[4] = {kRed, kGreen, kBlue, kWhite};
    for (int i = 0; i < 4; ++i)
        paintWithGoals(*system()->findWindow(names[i]), GUIDrawOptions::TEX_NORMAL, colours[i]);
    paintWithGoals(*panel->getPart(GUIScrollPanel::TRACK_V), GUIDrawOptions::TEX_NORMAL, kGrey);
    // The panel clips its content to its shape.
    paintWithGoals(*panel->getPanel(), GUIDrawOptions::TEX_SHAPE, kWhite);

    const std::vector<DWORD> before = drawAll("scroll_panel_top.png");
    EXPECT_EQ(count(before, 0, 0, 100, 40, kRed), 100 * 40);
    EXPECT_EQ(count(before, 0, 120, 100, 128, kWhite), 100 * 8) << "the last band is cut at the bottom";
    EXPECT_EQ(count(before, 100, 0, 128, 128, kRed), 0) << "nothing of the content right of the panel";
    EXPECT_EQ(count(before, 100, 28, 128, 100, kGrey), 28 * 72) << "the track between the buttons";

    moveMouse(50, 50);
    wheelTowardsPlayer();
    const std::vector<DWORD> after = drawAll("scroll_panel_wheel.png");
    EXPECT_EQ(count(after, 0, 0, 100, 24, kRed), 100 * 24);
    EXPECT_EQ(count(after, 0, 24, 100, 64, kGreen), 100 * 40);
    EXPECT_EQ(count(after, 0, 64, 100, 104, kBlue), 100 * 40);
    EXPECT_EQ(count(after, 0, 104, 100, 128, kWhite), 100 * 24);
    EXPECT_EQ(count(after, 100, 0, 128, 128, kWhite), 0);
}

} // namespace

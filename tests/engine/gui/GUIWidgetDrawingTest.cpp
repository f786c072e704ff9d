// Tests of drawn labels, buttons and tooltip windows on a real device (SDL's offscreen driver):
// a label's text lies between its window's pictures and a later sibling, with bitmap and
// system fonts alike; the text cursor; a caption's style following the button's active
// factor; a tooltip window kept inside the bottom-right corner of the screen. The screen is
// 128 x 128 pixels and the GUI draws through the batched sprite into a target of that size;
// the mouse reaches the GUI system by real events, time advances by fixed steps. Each picture
// is also written to test-output/ of the build folder.

#include "tests/engine/gui/GUIDrawingTestSupport.h"

#include "engine/core/File.h"
#include "engine/graphics/FontManager.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUILabel.h"
#include "engine/gui/GUITooltip.h"
#include "tests/engine/gui/GUIFontTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIFontTestSupport;
using namespace GUIWindowTestSupport;
using namespace GUIDrawingTestSupport;

namespace {

constexpr int kSize = 128;

// The device (a 128 x 128 screen), the shipped sprite effect and the font files' folder.
class WidgetDrawingEnvironment : public GUIDrawingEnvironment {
public:
    WidgetDrawingEnvironment() : GUIDrawingEnvironment(kSize, kSize) {}
    void SetUp() override
    {
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        GUIDrawingEnvironment::SetUp();
        FontManager::getInstance()->createFonts();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new WidgetDrawingEnvironment);

class GUIWidgetDrawingTest : public GUIWindowFixture, public GUIScreenDrawing {
protected:
    GUIWidgetDrawingTest() : GUIScreenDrawing(kSize) {}

    void SetUp() override
    {
        startDrawing();
        clearFonts();
        addBlockFont(L"blocks");
        loadFonts(plainStyle(L"default", L"FFFFFFFF") + plainStyle(L"Red", L"FFFF0000") +
                  plainStyle(L"Blue", L"FF0000FF") +
                  L"<D3DXFONT NAME=\"system\" FONT_NAME=\"DejaVu Sans\" HEIGHT=\"24\" SIZE=\"700\" "
                  L"SCALE_WITH_SCREEN=\"0\"/>");
        ASSERT_NE(FontManager::getInstance()->getFont(L"system"), nullptr);
    }
    void TearDown() override
    {
        stopDrawing();
        GUIWindowFixture::TearDown();
        clearFonts();
    }

    static GUISystem* system() { return GUISystem::getInstance(); }
};

// A LABEL window text.
std::wstring labelText(const std::wstring& name, const std::wstring& params, const std::wstring& labelParams)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + params + L"</WINDOW_PARAMS><LABEL_PARAMS " +
           labelParams + L"/></WINDOW>";
}

// [SECTION] Labels

TEST_F(GUIWidgetDrawingTest, ALabelsTextLiesOverItsWindowsPicturesAndUnderALaterSibling)
{
    // The label has a blue background; its text starts at its top left corner; a red sibling
    // drawn after it covers the right half of the screen. Bitmap text is made of exact white
    // blocks.
    for (const wchar_t* font : {L"blocks", L"system"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(font)));
        loadWindows(rootText(
            L"Root", labelText(L"Text", placed(0, 0, 128, 128),
                               L"TEXT=\"wwwwwwwwwwww\" FLAGS=\"LEFT TOP\" FONT_NAME=\"" + std::wstring(font) + L"\"") +
                         windowText(L"Cover", placed(64, 0, 64, 128))));
        GUIWindow* text = find(L"Text");
        paintWithGoals(*text, GUIDrawOptions::TEX_NORMAL, kBlue);
        paintWithGoals(*find(L"Cover"), GUIDrawOptions::TEX_NORMAL, kRed);
        const bool blocks = std::wstring(font) == L"blocks";
        const std::vector<DWORD> pixels = drawAll(blocks ? "label_order_bitmap.png" : "label_order_system.png");
        EXPECT_EQ(at(pixels, 4, 100), kBlue) << "the label's own picture";
        EXPECT_GT(count(pixels, 0, 0, 64, 40, kWhite), blocks ? 64 * 20 - 1 : 60) << "text over the picture";
        EXPECT_EQ(count(pixels, 64, 0, 128, 128, kRed), 64 * 128) << "the later sibling covers the text";
        if (blocks) {
            EXPECT_EQ(at(pixels, 0, 0), kWhite);
            EXPECT_EQ(at(pixels, 63, 19), kWhite);
            EXPECT_EQ(at(pixels, 8, 20), kBlue) << "20 pixels high";
        }
        system()->reset();
    }
}

TEST_F(GUIWidgetDrawingTest, TheCursorStandsInTheTextOrAfterItOnItsBottomLine)
{
    // Block letters 10 wide, the cursor '_' 6 wide; "abc" at (8, 8), 30 wide.
    loadWindows(rootText(L"Root", labelText(L"Text", placed(8, 8, 112, 40),
                                            L"TEXT=\"abc\" FLAGS=\"LEFT TOP\" "
                                            L"FONT_NAME=\"blocks\" FONT_STYLENAME=\"Red\"")));
    auto* label = dynamic_cast<GUILabel*>(find(L"Text"));
    ASSERT_NE(label, nullptr);
    label->setCursorChar(L'_');
    label->setCursorVisible(true);
    const struct {
        unsigned position;
        int inkRight; // where the red ink ends
        const char* png;
    } cases[] = {
        {2, 8 + 36, "label_cursor_inside.png"},            // a, b, _, c
        {3, 8 + 36, "label_cursor_after.png"},             // abc, then _
        {GUILabel::CURSOR_AT_END, 8 + 36, "label_cursor_end.png"},
    };
    for (const auto& c : cases) {
        label->setCursorPosition(c.position);
        const std::vector<DWORD> pixels = drawAll(c.png);
        EXPECT_EQ(at(pixels, c.inkRight - 1, 20), kRed) << c.png;
        EXPECT_EQ(at(pixels, c.inkRight, 20), kBlack) << c.png;
        EXPECT_EQ(count(pixels, 0, 0, kSize, kSize, kRed), 36 * 20) << c.png;
    }
    // Blinking: the edit link swaps the cursor character between '_' and a blank.
    label->setCursorChar(L' ');
    EXPECT_EQ(count(drawAll("label_cursor_blank.png"), 0, 0, kSize, kSize, kRed), 30 * 20);
    label->setCursorChar(L'_');
    label->setText(L"");
    const std::vector<DWORD> alone = drawAll("label_cursor_alone.png");
    EXPECT_EQ(count(alone, 0, 0, kSize, kSize, kRed), 6 * 20) << "an empty text shows only the cursor";
    EXPECT_EQ(at(alone, 8, 8), kRed);
    label->setCursorVisible(false);
    EXPECT_EQ(count(drawAll("label_cursor_off.png"), 0, 0, kSize, kSize, kRed), 0);
}

// [SECTION] Buttons

TEST_F(GUIWidgetDrawingTest, ACaptionTurnsFromTheNormalToTheMarkedStyleAsTheButtonIsMarked)
{
    loadWindows(L"<WINDOW TYPE=\"BUTTON\" NAME=\"Go\"><WINDOW_PARAMS>" + placed(16, 48, 96, 32) +
                L"<DRAWOPTIONS ACTIVE_BLEND=\"1\" INACTIVE_BLEND=\"1\"/></WINDOW_PARAMS><BUTTON_PARAMS>"
                L"<RAND_SIZE OFF=\"4\"/><LABEL_PARAMS TEXT=\"wwww\" FONT_NAME=\"blocks\" FONT_STYLENAME=\"Red\" "
                L"FONT_STYLENAME_MARK=\"Blue\" FLAGS=\"CENTER VCENTER\"/></BUTTON_PARAMS></WINDOW>");
    GUIButton* button = dynamic_cast<GUIButton*>(find(L"Go"));
    ASSERT_NE(button, nullptr);
    paintWithGoals(*button, GUIDrawOptions::TEX_NORMAL, 0xFF404040);
    // The caption, 40 x 20, centred in the button's 89 x 25 inside: (16 + 4 + 24, 48 + 4 + 2).
    const struct {
        double seconds;
        DWORD colour;
        const char* png;
    } steps[] = {
        {0.0, kRed, "button_caption_normal.png"},
        {0.5, 0xFF800080, "button_caption_half.png"},
        {0.5, kBlue, "button_caption_marked.png"},
    };
    for (const auto& step : steps) {
        if (step.seconds > 0.0) {
            moveMouse(64, 64);
            system()->update(step.seconds);
        }
        const std::vector<DWORD> pixels = drawAll(step.png);
        expectColourNear(at(pixels, 64, 64), step.colour, step.png);
        EXPECT_EQ(at(pixels, 20, 52), 0xFF404040u) << "the button's own picture around the caption";
        EXPECT_EQ(count(pixels, 0, 0, kSize, kSize, at(pixels, 64, 64)), 40 * 20) << step.png;
    }
}

// [SECTION] Tooltips

TEST_F(GUIWidgetDrawingTest, ATooltipNearTheBottomRightCornerIsDrawnInsideTheScreen)
{
    const std::wstring goals =
        L"<ANIMATION_GOAL NAME=\"AN\" SPEED=\"10\" INTERPOLATE_GUIRECTS=\"0\"><DRAWOPTIONS ALPHA=\"1\" "
        L"EBENE=\"5\"/><OPTIONS VISIBLE=\"1\" INPUT_IGNORE=\"3\"/></ANIMATION_GOAL>"
        L"<ANIMATION_GOAL NAME=\"AUS\" SPEED=\"10\" INTERPOLATE_GUIRECTS=\"0\"><DRAWOPTIONS ALPHA=\"0\" "
        L"EBENE=\"5\"/><OPTIONS VISIBLE=\"0\" INPUT_IGNORE=\"3\"/></ANIMATION_GOAL>";
    loadWindows(windowText(L"Board", placed(0, 0, 128, 128) + L"<TOOLTIP TEXT=\"ab\"/>") +
                L"<WINDOW TYPE=\"TOOLTIP\" NAME=\"Tip\"><WINDOW_PARAMS ANIMATION_GOAL=\"AUS\">" + placed(0, 0, 10, 10) +
                L"<DRAWOPTIONS EBENE=\"5\"/>" + goals +
                L"</WINDOW_PARAMS><TOOLTIP_PARAMS TIMER=\"0.5\" LABEL=\"TipText\"><RAND_SIZE OFF=\"10\"/>"
                L"<LABEL_PARAMS FONT_NAME=\"blocks\" FLAGS=\"LEFT TOP\"/></TOOLTIP_PARAMS>"
                L"<WINDOW TYPE=\"LABEL\" NAME=\"TipText\"><WINDOW_PARAMS><GUIRECT><POS_TL/>"
                L"<SIZE X_REL=\"1\" Y_REL=\"1\"/></GUIRECT></WINDOW_PARAMS></WINDOW></WINDOW>");
    paintWithGoals(*find(L"Board"), GUIDrawOptions::TEX_NORMAL, 0xFF404040);
    paintWithGoals(*find(L"Tip"), GUIDrawOptions::TEX_NORMAL, kGreen);
    moveMouse(120, 118);
    for (int i = 0; i < 8; ++i)
        system()->update(0.1);
    auto* tooltip = dynamic_cast<GUITooltip*>(find(L"Tip"));
    ASSERT_TRUE(tooltip && tooltip->isShown());
    // 40 x 40 (the text's 20 x 20 plus 20), its corner at the screen's: (88, 88).
    const std::vector<DWORD> pixels = drawAll("tooltip_corner.png");
    EXPECT_EQ(count(pixels, 88, 88, 128, 128, kGreen) + count(pixels, 88, 88, 128, 128, kWhite), 40 * 40);
    EXPECT_EQ(count(pixels, 98, 98, 118, 118, kWhite), 20 * 20) << "the text inside the inset";
    EXPECT_EQ(at(pixels, 87, 100), 0xFF404040u);
    EXPECT_EQ(at(pixels, 100, 87), 0xFF404040u);
    EXPECT_EQ(at(pixels, 127, 127), kGreen);
}

} // namespace

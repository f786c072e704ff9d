// Tests of the keyboard focus over a menu's buttons: Tab, Shift+Tab and the arrow keys walk the
// shown and enabled buttons of the active menu only (reading order, nearest in the arrow's
// direction, wrapping round), the focused button carries the mark while the cursor rests, Enter
// presses it before the menu's own Enter until the mouse marks another window, and the links'
// own keys come first.

#include "tests/engine/gui/GUIMenuTestSupport.h"

#include "engine/gui/GUIKeyboardFocus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace GUIMenuTestSupport;

namespace {

std::wstring button(const std::wstring& name, float x, float y, float w = 200, float h = 40,
                    const std::wstring& params = L"")
{
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"BUTTON\"><WINDOW_PARAMS>" +
           GUIWindowTestSupport::placed(x, y, w, h) + params + L"</WINDOW_PARAMS></WINDOW>";
}

// A column of three, a row of two below it, a hidden and a disabled button, and a button of
// another menu's screen.
//   B1 (100,100)
//   B2 (100,160)
//   B3 (100,220)
//   Left (100,300)   Right (300,300)
class GUIKeyboardFocusTest : public GUIMenuFixture {
protected:
    void SetUp() override
    {
        GUIMenuFixture::SetUp();
        loadWindows(GUIWindowTestSupport::rootText(L"Screen",
                                 button(L"B1", 100, 100) + button(L"B2", 100, 160) + button(L"B3", 100, 220) +
                                     button(L"Right", 300, 300, 100) + button(L"Left", 100, 300, 100) +
                                     button(L"Hidden", 500, 100, 100, 40, L"<OPTIONS VISIBLE=\"0\"/>") +
                                     button(L"Off", 500, 200, 100, 40, L"<OPTIONS ENABLED=\"0\"/>")) +
                    GUIWindowTestSupport::rootText(L"OtherScreen", button(L"Elsewhere", 600, 500)));
    }

    void loadMenu(const std::wstring& links)
    {
        loadMenus(menusFile(menu(L"M", L"MENU_ID=\"1\"", list(L"LINKED_GUI_WINDOWS", {L"Screen"}) + links) +
                                menu(L"N", L"MENU_ID=\"2\"", list(L"LINKED_GUI_WINDOWS", {L"OtherScreen"})) +
                                L"<GUIEVENT NAME=\"enter\"/><GUIEVENT NAME=\"b2\"/><GUIEVENT NAME=\"right\"/>",
                            L"ACTIVE_MENU=\"M\""));
        frame(0.0);
    }

    static std::wstring focused()
    {
        GUIWindow* window = manager().getKeyboardFocus().getFocused();
        return window ? window->getName() : L"";
    }
};

TEST_F(GUIKeyboardFocusTest, TabAndArrowsWalkTheShownButtonsOfTheActiveMenu)
{
    loadMenu(L"");
    struct Step {
        std::vector<SDL_Scancode> keys;
        const wchar_t* focused;
        const char* why;
    };
    const Step steps[] = {
        {{SDL_SCANCODE_TAB}, L"B1", "nothing focused: Tab starts at the first in reading order"},
        {{SDL_SCANCODE_TAB}, L"B2", "down the column"},
        {{SDL_SCANCODE_TAB}, L"B3", ""},
        {{SDL_SCANCODE_TAB}, L"Left", "a row reads left to right, whatever the file order"},
        {{SDL_SCANCODE_TAB}, L"Right", "hidden, disabled and other menus' buttons are passed"},
        {{SDL_SCANCODE_TAB}, L"B1", "past the last, round to the first"},
        {{SDL_SCANCODE_LSHIFT, SDL_SCANCODE_TAB}, L"Right", "Shift+Tab goes back, round to the last"},
        {{SDL_SCANCODE_LEFT}, L"Left", "the nearest button to the left"},
        {{SDL_SCANCODE_UP}, L"B3", "the nearest button above"},
        {{SDL_SCANCODE_RIGHT}, L"Right", "right of B3 and below it, nearer than anything else that way"},
        {{SDL_SCANCODE_UP}, L"B3", "above Right, B3 lies nearer than B1 straight up a column away"},
        {{SDL_SCANCODE_UP}, L"B2", ""},
        {{SDL_SCANCODE_UP}, L"B1", ""},
        {{SDL_SCANCODE_UP}, L"Right", "nothing above the first: round to the last"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.why);
        for (SDL_Scancode key : step.keys)
            keyEvent(key, true);
        poll();
        for (SDL_Scancode key : step.keys)
            keyEvent(key, false);
        poll();
        EXPECT_EQ(focused(), step.focused);
        EXPECT_TRUE(find(step.focused)->getInteractionState().marked) << "the focused button looks marked";
        EXPECT_EQ(GUISystem::getInstance()->getFocusWindow(), find(step.focused));
        frame(0.1);
        EXPECT_TRUE(find(step.focused)->getInteractionState().marked) << "the resting cursor leaves the mark";
    }
    EXPECT_EQ(calls, std::vector<std::wstring>{});
}

TEST_F(GUIKeyboardFocusTest, EnterPressesTheFocusedButtonUntilTheMouseMarksAnother)
{
    loadMenu(link(L"Default", L"", keys({{L"ENTER"}}) + list(L"CALL_EVENTS", {L"enter"})) +
             link(L"ClickB2", L"", list(L"TRIGGER_WINDOW_LCLICK", {L"B2"}) + list(L"CALL_EVENTS", {L"b2"})));
    tap({SDL_SCANCODE_RETURN});
    tap({SDL_SCANCODE_DOWN});
    tap({SDL_SCANCODE_DOWN});
    tap({SDL_SCANCODE_RETURN});
    tap({SDL_SCANCODE_KP_ENTER});
    find(L"B3")->setMarked(true, nullptr); // the mouse moved onto B3
    tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(calls, (std::vector<std::wstring>{L"event enter", L"event b2", L"event b2", L"event enter"}));
    EXPECT_EQ(focused(), L"") << "the mouse took the focus over";

    // The keys go on from the button the mouse marked. A focused button whose menu is gone
    // leaves Enter to the menu shown now.
    calls.clear();
    tap({SDL_SCANCODE_TAB});
    EXPECT_EQ(focused(), L"Left");
    manager().activateMenuByName(L"N", 0.0);
    tap({SDL_SCANCODE_RETURN});
    EXPECT_EQ(calls, std::vector<std::wstring>{});
}

TEST_F(GUIKeyboardFocusTest, TheLinksOwnKeysComeFirst)
{
    loadMenu(link(L"RightKey", L"", keys({{L"RIGHT"}}) + list(L"CALL_EVENTS", {L"right"})));
    tap({SDL_SCANCODE_RIGHT});
    EXPECT_EQ(calls, std::vector<std::wstring>{L"event right"});
    EXPECT_EQ(focused(), L"");
    tap({SDL_SCANCODE_DOWN});
    EXPECT_EQ(focused(), L"B1");
}

} // namespace

#pragma once
// Helpers of the GUI system tests: a device interface with an 800 x 600 screen for the whole
// program (the system places top-level windows on the screen and hit-tests within it), and a
// fixture whose mouse state is routed to the GUI system through its signals, as the game
// routes its mouse. Include once per program.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/devices/InputStates.h"
#include "engine/gui/GUISystem.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace GUISystemTestSupport {

class ScreenEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(800, 600, 1024, 768, {{800, 600, 60, 22}, {1024, 768, 60, 22}}));
    }
};

const ::testing::Environment* const g_screen = ::testing::AddGlobalTestEnvironment(new ScreenEnvironment);

// A top-level WINDOW text placed at (x, y) with size w x h on the screen; `params` adds
// WINDOW_PARAMS content, `children` child WINDOW texts.
inline std::wstring screenWindow(const std::wstring& name, float x, float y, float w, float h,
                                 const std::wstring& params = L"", const std::wstring& children = L"")
{
    return GUIWindowTestSupport::windowText(name, GUIWindowTestSupport::placed(x, y, w, h) + params, children);
}

// A top-level WINDOW text of a widget TYPE at (100, 50), 200 x 100 on the screen: `params` adds
// WINDOW_PARAMS content, `content` the widget's parameter blocks and child windows, and
// `attributes` WINDOW attributes.
inline std::wstring widgetText(const std::wstring& type, const std::wstring& name, const std::wstring& content,
                               const std::wstring& attributes = L"", const std::wstring& params = L"")
{
    return L"<WINDOW TYPE=\"" + type + L"\" NAME=\"" + name + L"\" " + attributes + L"><WINDOW_PARAMS>" +
           GUIWindowTestSupport::placed(100, 50, 200, 100) + params + L"</WINDOW_PARAMS>" + content + L"</WINDOW>";
}

// A GUI file text holding the window texts.
inline std::wstring guiFile(const std::wstring& windows)
{
    return L"<GUI>" + windows + L"</GUI>";
}

// Base of the GUI system fixtures: a mouse whose signals reach the GUI system.
class GUISystemFixture : public GUIWindowTestSupport::GUIWindowFixture {
protected:
    void SetUp() override
    {
        Lanthorn::GUISystem* gui = system();
        mouse.buttonDown.connect(gui, &Lanthorn::GUISystem::onMouseButtonDown);
        mouse.buttonUp.connect(gui, &Lanthorn::GUISystem::onMouseButtonUp);
        mouse.axisMoved.connect(gui, &Lanthorn::GUISystem::onMouseAxis);
    }

    static Lanthorn::GUISystem* system() { return Lanthorn::GUISystem::getInstance(); }

    // Loads a GUI file holding the window texts and returns the window `name` as a Widget (a
    // failure when there is none of that type).
    template <typename Widget>
    static Widget& loadWidget(const std::wstring& windows, const std::wstring& name)
    {
        load(guiFile(windows));
        auto* widget = dynamic_cast<Widget*>(find(name));
        EXPECT_NE(widget, nullptr) << std::string(name.begin(), name.end());
        return *widget;
    }

    // Moves the cursor to (x, y) as one movement event.
    void moveMouse(float x, float y)
    {
        mouse.absoluteX = x;
        mouse.absoluteY = y;
        mouse.axisMoved.emit(mouse, Lanthorn::ACHSE_X);
    }
    // Presses or releases a button where the cursor is.
    void press(Lanthorn::LanthornMouseButton button = Lanthorn::MOUSE_LEFT)
    {
        mouse.rawState.rgbButtons[button] = 0x80;
        mouse.buttonDown.emit(mouse, button);
    }
    void release(Lanthorn::LanthornMouseButton button = Lanthorn::MOUSE_LEFT)
    {
        mouse.rawState.rgbButtons[button] = 0;
        mouse.buttonUp.emit(mouse, button);
    }

    // Presses the left button at (x, y), drags to (toX, toY) in four moves and lets go.
    void dragMouse(float x, float y, float toX, float toY)
    {
        moveMouse(x, y);
        press();
        for (int i = 1; i <= 4; ++i)
            moveMouse(x + (toX - x) * float(i) / 4.0f, y + (toY - y) * float(i) / 4.0f);
        release();
    }

    Lanthorn::MouseState mouse;
};

} // namespace GUISystemTestSupport

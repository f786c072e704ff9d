#pragma once
// Helpers of the menu tests: input devices of their own whose keyboard the menu manager hears,
// driven by SDL key events through the message queue against a fake clock; the shipped keyboard
// layouts on the "us" keymap; menus files from text; and a capture of the log. The manager and
// the GUI system are emptied after each test. Include once per program.

#include "tests/engine/gui/GUISystemTestSupport.h"

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/DirectInputInterface.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUIMenuEventN.h"
#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "platform/Clock.h"
#include "platform/KeyboardLayoutSource.h"
#include "platform/MessageQueue.h"
#include "tests/engine/core/LogCapture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace GUIMenuTestSupport {

// A window at (x, y) of size w x h with the goals AN (at its place) and AUS (moved off by 1000).
inline std::wstring goalWindow(const std::wstring& name, float x = 0, float y = 0, float w = 50, float h = 50,
                               const std::wstring& attributes = L"")
{
    const std::wstring goals = L"<ANIMATION_GOAL NAME=\"AN\">" + GUIWindowTestSupport::placed(x, y, w, h) +
                               L"</ANIMATION_GOAL><ANIMATION_GOAL NAME=\"AUS\">" +
                               GUIWindowTestSupport::placed(x + 1000, y, w, h) + L"</ANIMATION_GOAL>";
    return GUIWindowTestSupport::windowText(name, GUIWindowTestSupport::placed(x, y, w, h) + goals, L"", attributes);
}

// A label window with a literal text.
inline std::wstring labelWindow(const std::wstring& name, const std::wstring& text)
{
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"LABEL\"><WINDOW_PARAMS>" +
           GUIWindowTestSupport::placed(0, 0, 100, 20) + L"</WINDOW_PARAMS><LABEL_PARAMS TEXT=\"" + text +
           L"\"/></WINDOW>";
}

// A menus file holding `body` in its GUIMENUS element, which gets `attributes`.
inline std::wstring menusFile(const std::wstring& body, const std::wstring& attributes = L"")
{
    return L"<MENUS><GUIMENUS " + attributes + L">" + body + L"</GUIMENUS></MENUS>";
}

// A GUIMENU element: NAME, further attributes and content.
inline std::wstring menu(const std::wstring& name, const std::wstring& attributes = L"",
                         const std::wstring& content = L"")
{
    return L"<GUIMENU NAME=\"" + name + L"\" " + attributes + L">" + content + L"</GUIMENU>";
}

// A bare value list element: <NAME> "|a|" "|b|" </NAME>.
inline std::wstring list(const std::wstring& element, const std::vector<std::wstring>& values,
                         const std::wstring& attributes = L"")
{
    std::wstring text = L"<" + element + L" " + attributes + L">";
    for (const std::wstring& value : values)
        text += L" \"|" + value + L"|\"";
    return text + L" </" + element + L">";
}

// TRIGGER_KEYS with one combination per list.
inline std::wstring keys(const std::vector<std::vector<std::wstring>>& combinations)
{
    std::wstring text = L"<TRIGGER_KEYS>";
    for (const std::vector<std::wstring>& combination : combinations)
        text += list(L"TRIGGER_KEYCOMBO", combination);
    return text + L"</TRIGGER_KEYS>";
}

// A GUIMENULINK element.
inline std::wstring link(const std::wstring& name, const std::wstring& attributes, const std::wstring& content = L"")
{
    return L"<GUIMENULINK NAME=\"" + name + L"\" " + attributes + L">" + content + L"</GUIMENULINK>";
}

// The names of the menus, in order.
inline std::vector<std::wstring> namesOf(const std::vector<Lanthorn::GUIMenuN*>& menus)
{
    std::vector<std::wstring> names;
    for (const Lanthorn::GUIMenuN* menu : menus)
        names.push_back(menu->getName());
    return names;
}

// Makes the shipped layouts the process's keyboard layouts, built on the "us" keymap, once.
inline void loadShippedLayouts()
{
    Lanthorn::TastaturLayoutManager* layouts = Lanthorn::TastaturLayoutManager::getInstance();
    if (layouts->getActiveLayout())
        return;
    static Platform::KeyboardLayoutTable us;
    std::string error;
    ASSERT_TRUE(Platform::readKeyboardLayoutByName("us", "", us, &error)) << error;
    layouts->setKeymap(us);
    const std::filesystem::path file = std::filesystem::path(QUINDLE_SOURCE_DIR) / "data" / "tastaturlayout.lay";
    ASSERT_TRUE(layouts->loadFile(file.wstring()));
}

// Base of the menu fixtures (see the top of this file). Every event of the loaded menus is
// written into `calls` as "event <name>" when it is called.
class GUIMenuFixture : public GUISystemTestSupport::GUISystemFixture {
protected:
    Platform::ManualTickSource clock{1000};
    Lanthorn::signal4<HWND&, UINT&, WPARAM&, LPARAM&> windowMessage;
    Lanthorn::signal1<const bool&> consoleToggled;
    Lanthorn::DInputInitParams settings;
    std::unique_ptr<Lanthorn::DirectInputInterface> input;
    std::vector<std::wstring> calls;
    LogCapture log;

    void SetUp() override
    {
        GUISystemFixture::SetUp();
        loadShippedLayouts();
        Platform::MessageQueue::instance().clear();
        settings.useWinapi = true;
        settings.bufferedKeyboard = true;
        settings.keyboardPollInterval = 10;
        settings.keyRepeatDelay = 500;
        settings.keyRepeatInterval = 100;
        input = std::make_unique<Lanthorn::DirectInputInterface>(nullptr);
        Lanthorn::DirectInputInterface::EngineLink engine;
        engine.windowMessage = &windowMessage;
        engine.consoleToggled = &consoleToggled;
        engine.screenWidth = 800;
        engine.screenHeight = 600;
        ASSERT_TRUE(input->init(&settings, engine));
        manager().listenTo(input->getStates().keyboard);
    }

    void TearDown() override
    {
        manager().reset();
        manager().listenTo(Lanthorn::InputStates::getInstance()->keyboard);
        input.reset();
        Platform::MessageQueue::instance().clear();
        GUISystemFixture::TearDown();
    }

    static Lanthorn::GUIMenuManagerN& manager() { return Lanthorn::GUIMenuManagerN::getInstance(); }
    static Lanthorn::GUIMenuN* findMenu(const std::wstring& name) { return manager().findMenu(name); }

    // Loads a GUI file text of the windows into the GUI system.
    static void loadWindows(const std::wstring& windows) { load(GUISystemTestSupport::guiFile(windows)); }

    // Loads a menus file text as the file "test.mnu"; every event is recorded in `calls`.
    void loadMenus(const std::wstring& text)
    {
        Lanthorn::XMLNode root = GUITestSupport::parseNode(text);
        manager().load(root, L"test.mnu");
        for (const Lanthorn::XMLNode* menus : root.children())
            for (const Lanthorn::XMLNode* child : menus->children())
                if (child->getName() == L"GUIEVENT")
                    recordEvent(child->getAttribute(L"NAME")->getValue());
    }

    void recordEvent(const std::wstring& name)
    {
        Lanthorn::GUIMenuEventN* event = manager().findEvent(name);
        ASSERT_NE(event, nullptr) << "no event " << std::string(name.begin(), name.end());
        event->called.disconnect(this);
        event->called.connect(this, [this, name](Lanthorn::GUIMenuLinkN&) { calls.push_back(L"event " + name); });
    }

    // An SDL key event through the message queue, as the program's loop takes it in.
    static void keyEvent(SDL_Scancode scancode, bool down)
    {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.scancode = scancode;
        Platform::MessageQueue::instance().translateEvent(event);
    }

    // Lets `ms` milliseconds pass and polls the input devices.
    void poll(int ms = 10)
    {
        clock.advance(std::uint64_t(ms));
        input->update();
    }

    // Presses the keys in order within one poll, then releases them in the next.
    void tap(std::initializer_list<SDL_Scancode> scancodes)
    {
        for (SDL_Scancode scancode : scancodes)
            keyEvent(scancode, true);
        poll();
        for (SDL_Scancode scancode : scancodes)
            keyEvent(scancode, false);
        poll();
    }

    // One frame of `seconds`: the manager's update, then the GUI system's.
    static void frame(double seconds)
    {
        manager().update(seconds);
        Lanthorn::GUISystem::getInstance()->update(seconds);
    }

    // The name of the goal the window stands at (or blends to).
    static std::wstring goalOf(const std::wstring& window)
    {
        return find(window)->getGoalBlend().getBlendTargetGoal().getName();
    }
};

} // namespace GUIMenuTestSupport

// Fuzz target of menus files: any bytes are read as a property file and loaded into an emptied
// menu manager over a small fixed GUI, which must load what it can, log the rest and never
// crash, hang or allocate without bound. The GUI files the root names are not read (their
// elements are emptied first), so a run reads nothing from the disk and needs no device. Then
// keys are typed, windows clicked, the history stepped and the links updated for a few frames.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/devices/TastaturLayout.h"
#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "platform/DirectInputKeys.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Windows the menus of the corpus name: plain windows with the goals AN and AUS, and a label.
const wchar_t* const GUI_TEXT =
    L"<GUI>"
    L"<WINDOW NAME=\"W1\"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\"/><ANIMATION_GOAL NAME=\"AUS\"/>"
    L"</WINDOW_PARAMS></WINDOW>"
    L"<WINDOW NAME=\"W2\" USER_ID=\"CLICK2\"><WINDOW_PARAMS><ANIMATION_GOAL NAME=\"AN\"/></WINDOW_PARAMS></WINDOW>"
    L"<WINDOW NAME=\"L1\" TYPE=\"LABEL\"><LABEL_PARAMS TEXT=\"Quinn\"/></WINDOW>"
    L"</GUI>";

KeyState& keyboard()
{
    static KeyState keys;
    return keys;
}

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
    // The process's keyboard is not polled here; the manager hears this one.
    GUIMenuManagerN::getInstance().listenTo(keyboard());
    // Key names and typed characters come from the system's keymap.
    XMLNode layouts;
    if (readXML(layouts, L"<TASTATUR_LAYOUTS><TASTATUR_LAYOUT NAME=\"us\"/></TASTATUR_LAYOUTS>", 1))
        TastaturLayoutManager::getInstance()->load(layouts);
}

// Empties the root's GUI elements, which would read files.
void dropFileElements(XMLNode& root)
{
    for (XMLNode* child : root.children())
        if (child->getName() == L"GUI")
            child->clear();
}

void loadWindows()
{
    XMLNode gui;
    if (readXML(gui, GUI_TEXT, 1))
        GUISystem::getInstance()->load(gui, L"fuzz.gui");
}

// Presses the keys together, types the last one, and lets them go.
void typeKeys(GUIMenuManagerN& manager, std::initializer_list<unsigned char> keys)
{
    KeyState& state = keyboard();
    for (unsigned char key : keys) {
        state.keys[key] = 0x80;
        state.pressed[key] = 1;
    }
    manager.onKey(state, *(keys.end() - 1));
    for (unsigned char key : keys) {
        state.keys[key] = 0;
        state.pressed[key] = 0;
    }
}

void clickWindows(GUIMenuManagerN& manager)
{
    std::vector<GUIWindow*> windows;
    GUISystem::getInstance()->getAllWindows(windows);
    MouseState mouse;
    for (GUIWindow* window : windows) {
        window->onLeftButtonDown(mouse);
        window->onLeftButtonUp(mouse);
        manager.onWindowRightClick(*window);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    GUISystem& gui = *GUISystem::getInstance();
    manager.reset();
    gui.reset();
    loadWindows();
    XMLNode root;
    if (readXML(root, decodeFileText(data, size), 1)) {
        dropFileElements(root);
        manager.load(root, L"fuzz.mnu");
        typeKeys(manager, {DIK_ESCAPE});
        typeKeys(manager, {DIK_A});
        typeKeys(manager, {DIK_LCONTROL, DIK_Q});
        typeKeys(manager, {DIK_BACK});
        clickWindows(manager);
        for (int frame = 0; frame < 4; ++frame) {
            manager.update(0.3);
            gui.update(0.3);
        }
        manager.stepHistory(-3, -1.0);
        manager.stepHistory(2, 0.0);
        manager.getHistoryMenu(-1);
        for (GUIMenuN* menu : std::vector<GUIMenuN*>(manager.getMenus()))
            manager.activateMenu(*menu, -1.0);
        manager.update(1.0);
    }
    manager.reset();
    gui.reset();
    return 0;
}

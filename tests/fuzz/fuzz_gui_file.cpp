// Fuzz target of GUI definition files: any bytes are read as a property file and loaded into
// an emptied GUI system, which must load what it can, log the rest and never crash, hang or
// allocate without bound. The root's elements that name other files (texture lists and
// animation files) are emptied first, so a run reads nothing from the disk and needs no
// device. The windows then run a few frames, are placed again, hit-tested and clicked and
// dragged at a few points; every window's absolute rectangle must stay finite.

#include "engine/core/Logger.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

using namespace Lanthorn;

namespace {

void setUpOnce()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    MyLogger_buff::getInstance().setConsoleWriter([](const std::string&) {}, false);
}

// Empties the root's elements that would read files.
void dropFileElements(XMLNode& root)
{
    for (XMLNode* child : root.children()) {
        const std::wstring& name = child->getName();
        if (name == L"TEXTURE_2DFILES" || name == L"ANIMATION" || name == L"TEXTURES")
            child->clear();
    }
}

bool isFinite(const RectF& rect)
{
    return std::isfinite(rect.left) && std::isfinite(rect.top) && std::isfinite(rect.right) &&
           std::isfinite(rect.bottom);
}

void checkRectsFinite(GUISystem& gui)
{
    std::vector<GUIWindow*> windows;
    gui.getAllWindows(windows);
    for (GUIWindow* window : windows)
        if (!isFinite(window->getAbsoluteRect()))
            __builtin_trap(); // a window's rectangle is never infinite or no number
}

// Presses the left button at `from`, drags to `to` and releases there.
void clickAndDrag(GUISystem& gui, MouseState& mouse, const D3DXVECTOR2& from, const D3DXVECTOR2& to)
{
    mouse.absoluteX = from.x;
    mouse.absoluteY = from.y;
    gui.onMouseAxis(mouse, ACHSE_X);
    mouse.rawState.rgbButtons[MOUSE_LEFT] = 0x80;
    gui.onMouseButtonDown(mouse, MOUSE_LEFT);
    mouse.absoluteX = to.x;
    mouse.absoluteY = to.y;
    gui.onMouseAxis(mouse, ACHSE_Y);
    mouse.rawState.rgbButtons[MOUSE_LEFT] = 0;
    gui.onMouseButtonUp(mouse, MOUSE_LEFT);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    setUpOnce();
    GUISystem& gui = *GUISystem::getInstance();
    gui.reset();
    XMLNode root;
    if (readXML(root, decodeFileText(data, size), 1)) {
        dropFileElements(root);
        gui.load(root, L"fuzz.gui");
        for (int frame = 0; frame < 3; ++frame)
            gui.update(0.4);
        gui.updateAllRects();
        checkRectsFinite(gui);
        const D3DXVECTOR2 points[] = {{0, 0}, {5, 5}, {400, 300}, {-10, 2000}};
        MouseState mouse;
        for (const D3DXVECTOR2& point : points) {
            gui.hitTest(point, GUISystem::HIT_TEST_PRESS);
            gui.hitTest(point, GUISystem::HIT_TEST_HOVER);
        }
        clickAndDrag(gui, mouse, points[0], points[2]);
        clickAndDrag(gui, mouse, points[1], points[3]);
        gui.update(2.5);
        checkRectsFinite(gui);
    }
    gui.reset();
    return 0;
}

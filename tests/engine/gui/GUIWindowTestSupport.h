#pragma once
// Helpers of the GUI window tests: windows from property text, a root window of a known size,
// a GUI system emptied after each test, and a record of which windows were destroyed.

#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "tests/engine/gui/GUITestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GUIWindowTestSupport {

// A new window (reference count 1) read from a WINDOW text.
inline Lanthorn::GUIWindow* windowFrom(const std::wstring& text)
{
    Lanthorn::XMLNode node = GUITestSupport::parseNode(text);
    return new Lanthorn::GUIWindow(node);
}

// A WINDOW text: name, extra attributes, WINDOW_PARAMS content and child WINDOW texts.
inline std::wstring windowText(const std::wstring& name, const std::wstring& params,
                               const std::wstring& children = L"", const std::wstring& attributes = L"")
{
    return L"<WINDOW NAME=\"" + name + L"\" " + attributes + L"><WINDOW_PARAMS>" + params + L"</WINDOW_PARAMS>" +
           children + L"</WINDOW>";
}

// GUIRECT keys of a window at (x, y) of size w x h within its reference, in pixels.
inline std::wstring placed(float x, float y, float w, float h)
{
    return L"<GUIRECT><POS_TL X_OFF=\"" + std::to_wstring(x) + L"\" Y_OFF=\"" + std::to_wstring(y) +
           L"\"/><SIZE X_OFF=\"" + std::to_wstring(w) + L"\" Y_OFF=\"" + std::to_wstring(h) + L"\"/></GUIRECT>";
}

// A top-level window of 800 x 600 at the origin, whatever the display size (no maximum size).
inline std::wstring rootText(const std::wstring& name, const std::wstring& children = L"",
                             const std::wstring& params = L"")
{
    return windowText(name, placed(0, 0, 800, 600) + L"<MAX_SIZE X_REL=\"-1\" Y_REL=\"-1\"/>" + params, children);
}

// The window's absolute rectangle as left, top, right, bottom.
inline std::vector<float> edgesOf(const Lanthorn::GUIWindow& window)
{
    const Lanthorn::RectF& r = window.getAbsoluteRect();
    return {r.left, r.top, r.right, r.bottom};
}

// The names of the windows, in order.
inline std::vector<std::wstring> namesOf(const std::vector<Lanthorn::GUIWindow*>& windows)
{
    std::vector<std::wstring> names;
    for (const Lanthorn::GUIWindow* window : windows)
        names.push_back(window->getName());
    return names;
}

// The names of the window's children, in order.
inline std::vector<std::wstring> childNames(const Lanthorn::GUIWindow& window)
{
    return namesOf(window.children());
}

// Base of the window test fixtures: empties the GUI system after each test and records the
// names of destroyed windows that were watched.
class GUIWindowFixture : public ::testing::Test, public Lanthorn::has_slots {
protected:
    void TearDown() override { Lanthorn::GUISystem::getInstance()->reset(); }

    // Records the window's name in `destroyed` when it is destroyed.
    void watch(Lanthorn::GUIWindow& window)
    {
        window.onDestroyed.connect(this, [this](Lanthorn::NamedObject* object) {
            destroyed.push_back(object->getName());
        });
    }
    // Loads a GUI file text into the GUI system.
    static void load(const std::wstring& text)
    {
        Lanthorn::XMLNode root = GUITestSupport::parseNode(text);
        Lanthorn::GUISystem::getInstance()->load(root);
    }
    static Lanthorn::GUIWindow* find(const std::wstring& name)
    {
        std::vector<Lanthorn::GUIWindow*> windows;
        Lanthorn::GUISystem::getInstance()->getTopLevelWindows(windows);
        for (Lanthorn::GUIWindow* window : windows)
            if (Lanthorn::GUIWindow* found = window->findWindow(name))
                return found;
        return nullptr;
    }

    std::vector<std::wstring> destroyed;
};

} // namespace GUIWindowTestSupport

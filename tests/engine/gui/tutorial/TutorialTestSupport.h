#pragma once
// Helpers of the tutorial tests: window and goal texts, tutorial files from text, and a
// fixture that empties the tutorial manager (before the GUI system) after each test.

#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/tutorial/TutorialManager.h"
#include "tests/engine/gui/GUITestSupport.h"
#include "tests/engine/gui/GUIWindowTestSupport.h"

#include <string>

namespace TutorialTestSupport {

// An ANIMATION_GOAL text placing the window at (x, y) with size w x h, reached in a quarter
// second.
inline std::wstring goalText(const std::wstring& name, float x, float y, float w, float h)
{
    return L"<ANIMATION_GOAL NAME=\"" + name + L"\" SPEED=\"4\">" + GUIWindowTestSupport::placed(x, y, w, h) +
           L"</ANIMATION_GOAL>";
}

// A top-level window at (x, y) with size w x h and the goals `goals`; `children` adds windows.
inline std::wstring goalWindow(const std::wstring& name, float x, float y, float w, float h, const std::wstring& goals,
                               const std::wstring& children = L"")
{
    return GUIWindowTestSupport::windowText(name, GUIWindowTestSupport::placed(x, y, w, h) + goals, children);
}

// A LABEL window at (x, y) with size w x h in its parent.
inline std::wstring labelWindow(const std::wstring& name, float x, float y, float w, float h)
{
    return L"<WINDOW TYPE=\"LABEL\" NAME=\"" + name + L"\"><WINDOW_PARAMS>" + GUIWindowTestSupport::placed(x, y, w, h) +
           L"</WINDOW_PARAMS></WINDOW>";
}

// A tutorial file text holding the elements.
inline std::wstring tutorialFile(const std::wstring& elements)
{
    return L"<TUTORIAL>" + elements + L"</TUTORIAL>";
}

// Loads a tutorial file text into the tutorial manager.
inline void loadTutorial(const std::wstring& text, const std::wstring& file = L"test.tut")
{
    Lanthorn::XMLNode root = GUITestSupport::parseNode(text);
    Lanthorn::TutorialManager::getInstance()->load(root, file);
}

// The name of the goal the window blends to (or stands at).
inline std::wstring targetGoal(Lanthorn::GUIWindow& window)
{
    return window.getGoalBlend().getBlendTargetGoal().getName();
}

// Empties the tutorial manager, then the GUI system, after each test.
class TutorialFixture : public GUIWindowTestSupport::GUIWindowFixture {
protected:
    void TearDown() override
    {
        Lanthorn::TutorialManager::getInstance()->reset();
        GUIWindowTestSupport::GUIWindowFixture::TearDown();
    }
    static Lanthorn::TutorialManager* tutorials() { return Lanthorn::TutorialManager::getInstance(); }
    static Lanthorn::GUISystem* system() { return Lanthorn::GUISystem::getInstance(); }
};

} // namespace TutorialTestSupport

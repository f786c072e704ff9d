// Windows blended together by tutorial strips and pages (see TutorialBlendList.h).

#include "engine/gui/tutorial/TutorialBlendList.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

namespace Lanthorn {

// Turns the bare values of an element into window and goal pairs, and applies such pairs, or one
// goal for several windows, to the GUI windows. Windows are stored by name and looked up again at
// each use, so a pair whose window is missing while reading is logged but still kept, and takes
// effect once that window exists.
void readTutorialBlendList(const XMLNode& node, TutorialBlendList& out)
{
    const unsigned count = node.getPropertyCount();
    // Comparing i + 1 with the count, not i with count - 1, keeps an empty element from wrapping
    // the unsigned number. Five values give the pairs 0-1 and 2-3.
    for (unsigned i = 0; i + 1 < count; i += 2)
        out.emplace_back(node.getProperty(i)->getValue(), node.getProperty(i + 1)->getValue());
    if (count % 2 != 0)
        logGUIValueError(node, L"the window \"" + node.getProperty(count - 1)->getValue() +
                                   L"\" has no goal (values come in window, goal pairs); ignored");
    GUISystem* gui = GUISystem::getInstance();
    for (unsigned i = 0; i + 1 < count; i += 2)
        if (!gui->findWindow(node.getProperty(i)->getValue()))
            logGUIValueError(node, L"no window \"" + node.getProperty(i)->getValue() + L"\"");
}

void blendTutorialWindows(const TutorialBlendList& list, double factor)
{
    for (const auto& [windowName, goalName] : list) {
        GUIWindowRefs hold(GUISystem::getInstance()->findWindow(windowName));
        for (GUIWindow* window : hold.windows())
            window->blendToGoal(goalName, factor, false);
    }
}

void setTutorialWindowsGoal(const std::vector<std::wstring>& windows, const std::wstring& goal)
{
    for (const std::wstring& name : windows) {
        GUIWindowRefs hold(GUISystem::getInstance()->findWindow(name));
        for (GUIWindow* window : hold.windows())
            window->setGoal(goal);
    }
}

} // namespace Lanthorn

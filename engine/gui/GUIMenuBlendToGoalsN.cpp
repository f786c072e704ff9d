// A link that blends windows to goals (see GUIMenuBlendToGoalsN.h).

#include "engine/gui/GUIMenuBlendToGoalsN.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>

namespace Lanthorn {

void GUIMenuBlendToGoalsN::load(XMLNode& element)
{
    GUIMenuLinkN::load(element);
    for (XMLNode* child : element.children()) {
        if (child->getName() != L"BLENDGOAL")
            continue;
        BlendEntry entry;
        if (const XMLAttribute* window = child->getAttribute(L"GUIWINDOW"))
            entry.window = window->getValue();
        // The attribute's goal goes in before the bare values, so it has index 0, where cycleIndex
        // starts and, without TOGGLE, stays.
        if (const XMLAttribute* goal = child->getAttribute(L"BLENDGOAL"))
            entry.goals.push_back(goal->getValue());
        for (const std::wstring& goal : bareValuesOf(*child))
            entry.goals.push_back(goal);
        readGUINumber(*child, L"SPEED", entry.speed);
        readGUIFlag(*child, L"TOGGLE", entry.toggle);
        if (entry.goals.empty())
            logGUIValueError(*child, L"names no goal; the entry does nothing");
        m_entries.push_back(entry);
    }
}

bool GUIMenuBlendToGoalsN::execute()
{
    // Entries are taken by reference because blend advances the cycleIndex kept in them between
    // runs.
    for (BlendEntry& entry : m_entries)
        blend(entry);
    return m_breakAfterAction;
}

void GUIMenuBlendToGoalsN::blend(BlendEntry& entry)
{
    // Besides having nothing to blend to, an empty list would make the remainders by count below
    // divide by zero.
    if (entry.goals.empty())
        return;
    const size_t count = entry.goals.size();
    GUIWindowRefs held(GUISystem::getInstance()->findWindow(entry.window));
    if (!held.windows().empty()) {
        GUIWindow& window = *held.windows()[0];
        if (entry.toggle) {
            const std::wstring& current = window.getGoalBlend().getCurrentGoal().getName();
            const auto found = std::find(entry.goals.begin(), entry.goals.end(), current);
            // The window's current goal overrides the stored index: with goals A, B, C and the
            // window in C, (2 + 1) % 3 gives 0, so it blends to A. A current goal outside the list
            // leaves the stored index to choose.
            if (found != entry.goals.end())
                entry.cycleIndex = (size_t(found - entry.goals.begin()) + 1) % count;
        }
        window.blendToGoal(entry.goals[entry.cycleIndex], entry.speed, false);
    }
    // This step is taken even when no window was found, so the next run starts one goal further
    // unless the window's current goal decides.
    if (entry.toggle)
        entry.cycleIndex = (entry.cycleIndex + 1) % count;
}

} // namespace Lanthorn

// A link that steps through the menu history (see GUIMenuLinkNUndo.h).

#include "engine/gui/GUIMenuLinkNUndo.h"

#include "engine/gui/GUIMenuManagerN.h"
#include "engine/gui/GUIMenuN.h"
#include "engine/gui/GUIMenuReading.h"

#include <algorithm>

namespace Lanthorn {

void GUIMenuLinkNUndo::load(XMLNode& element)
{
    // The common keys are read first, so the trigger, conditions and events work as for the base
    // kind.
    GUIMenuLinkN::load(element);
    readMenuInt(element, L"UNDOS", m_undos);
    readNameList(element, L"SKIP_MENUES", m_skipMenus);
}

bool GUIMenuLinkNUndo::execute()
{
    GUIMenuManagerN& manager = GUIMenuManagerN::getInstance();
    // The factor -1.0 is negative, so the menu reached is activated at its own SPEED.
    manager.stepHistory(m_undos, -1.0);
    const int direction = m_undos < 0 ? -1 : (m_undos > 0 ? 1 : 0);
    // Each step moves the position, so the history's length bounds the steps.
    size_t steps = manager.getHistory().size();
    // With UNDOS -1 and the history at position 3, the first step leads to 2. If that menu is
    // listed, next is 1 and the loop steps there. At position 0 next would be -1, so the loop logs
    // and ends. The active menu is not null in here, because activeMenuIsSkipped is false without
    // one.
    while (activeMenuIsSkipped()) {
        const long long next = (long long)manager.getHistoryPosition() + direction;
        if (steps == 0 || direction == 0 || next < 0 || next >= (long long)manager.getHistory().size()) {
            logOnce(LOG_KIND, L"cannot skip menu " + manager.getActiveMenu()->getName() +
                                  L": the history ends there; it stays the active menu");
            break;
        }
        manager.stepHistory(direction, -1.0);
        --steps;
    }
    callEvents();
    return m_breakAfterAction;
}

bool GUIMenuLinkNUndo::activeMenuIsSkipped() const
{
    const GUIMenuN* active = GUIMenuManagerN::getInstance().getActiveMenu();
    return active && std::find(m_skipMenus.begin(), m_skipMenus.end(), active->getName()) != m_skipMenus.end();
}

} // namespace Lanthorn

// A link that clicks windows (see GUIMenuCreateClickN.h).

#include "engine/gui/GUIMenuCreateClickN.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/gui/GUIMenuReading.h"
#include "engine/gui/GUIMenuWorkBudget.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIValues.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

namespace Lanthorn {

// Simulates mouse clicks on windows found by name. Loading reads the left and right name lists and
// the number of rounds, which it caps; the action then makes that many rounds, the left list
// before the right one. Each click is charged to a budget whose account is static, so links set
// off by these clicks draw on it too. Once it runs out, the helper's false ends the whole action.
void GUIMenuCreateClickN::load(XMLNode& element)
{
    GUIMenuLinkN::load(element);
    readNameList(element, L"CREATE_LCLICK", m_leftClicks);
    readNameList(element, L"CREATE_RCLICK", m_rightClicks);
    readMenuUnsigned(element, L"N_TIMES", m_times);
    if (m_times > MAX_TIMES) {
        logGUIValueError(element, L"N_TIMES " + std::to_wstring(m_times) + L" is more than " +
                                      std::to_wstring(MAX_TIMES) + L"; " + std::to_wstring(MAX_TIMES) + L" are made");
        m_times = MAX_TIMES;
    }
}

bool GUIMenuCreateClickN::execute()
{
    // The clicks of links that this link's clicks trigger count against one budget.
    static GUIMenuWorkBudget::Account account;
    GUIMenuWorkBudget budget(account, MAX_NESTED_CLICKS);
    // The handlers do not read the mouse state.
    MouseState mouse;
    // With N_TIMES 2, left names A and B and right name C, the order is A, B, C, A, B, C. With
    // N_TIMES 100 the same three windows would want 300 clicks, so the budget of 256 ends the
    // action early.
    for (unsigned time = 0; time < m_times; ++time)
        if (!clickEach(budget, mouse, m_leftClicks, &GUIWindow::onLeftButtonDown, &GUIWindow::onLeftButtonUp) ||
            !clickEach(budget, mouse, m_rightClicks, &GUIWindow::onRightButtonDown, &GUIWindow::onRightButtonUp))
            break;
    return m_breakAfterAction;
}

bool GUIMenuCreateClickN::clickEach(GUIMenuWorkBudget& budget, MouseState& mouse, const std::vector<std::wstring>& names,
                                    ButtonHandler down, ButtonHandler up)
{
    for (const std::wstring& name : names) {
        // The name is looked up again for every click, so a window that an earlier click disabled
        // is skipped in the next round.
        GUIWindowRefs held(GUISystem::getInstance()->findWindow(name));
        if (held.windows().empty() || !held.windows()[0]->isEnabledUpwards())
            continue;
        // Taken after the checks above, so names that find no window and disabled windows cost
        // nothing.
        if (!budget.take()) {
            logOnce(LOG_KIND, L"its clicks set off more than " + std::to_wstring(MAX_NESTED_CLICKS) +
                                  L" clicks; the rest are skipped");
            return false;
        }
        GUIWindow& window = *held.windows()[0];
        (window.*down)(mouse);
        (window.*up)(mouse);
    }
    return true;
}

} // namespace Lanthorn

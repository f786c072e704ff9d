#pragma once
// Lanthorn::GUIMenuCreateClickN: a menu link that clicks windows.
//
// Its action presses and releases the left button on each window of CREATE_LCLICK, then the
// right button on each of CREATE_RCLICK, N_TIMES times over (at most MAX_TIMES). The windows'
// click rules decide: the simulated left click counts and reaches the menu manager like a real
// one; the simulated right press is too short to count. A window that is disabled (itself or
// an ancestor) is not clicked, as the mouse could not click it either: a key that presses a
// button does nothing while the button is off. Clicks that trigger further clicking links
// share one budget of MAX_NESTED_CLICKS. It does not run the common action.
//
// Keys (besides the common ones, GUIMenuLinkN.h): CREATE_LCLICK and CREATE_RCLICK (children,
// window names) and N_TIMES (1).

#include "engine/gui/GUIMenuLinkN.h"

namespace Lanthorn {

class GUIMenuWorkBudget;
class MouseState;

class GUIMenuCreateClickN : public GUIMenuLinkN {
public:
    // The most repetitions an action makes; a larger N_TIMES is logged and held to it.
    static constexpr unsigned MAX_TIMES = 100;
    // The most simulated clicks one action makes, those of the links its clicks trigger included.
    static constexpr unsigned MAX_NESTED_CLICKS = 256;

    // Reads the common keys and its own.
    void load(XMLNode& element) override;
    unsigned getTimes() const { return m_times; }

protected:
    // Clicks the windows, N_TIMES times over.
    bool execute() override;

private:
    using ButtonHandler = void (GUIWindow::*)(MouseState&);
    // Presses and releases a button on each enabled window of the names that finds one, while
    // the budget lasts; false when it ran out.
    bool clickEach(GUIMenuWorkBudget& budget, MouseState& mouse, const std::vector<std::wstring>& names,
                   ButtonHandler down, ButtonHandler up);

    std::vector<std::wstring> m_leftClicks;
    std::vector<std::wstring> m_rightClicks;
    unsigned m_times = 1;
};

} // namespace Lanthorn

// The keyboard's way over the buttons of a menu (see GUIKeyboardFocus.h).

#include "engine/gui/GUIKeyboardFocus.h"

#include "engine/devices/InputStates.h"
#include "engine/gui/GUIButton.h"
#include "engine/gui/GUICheckboxButton.h"
#include "engine/gui/GUIScrollPanel.h"
#include "engine/gui/GUISystem.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"
#include "platform/DirectInputKeys.h"

#include <algorithm>
#include <cmath>

namespace Lanthorn {

namespace {

// A window below this alpha counts as gone (it is blending out or hidden).
constexpr double SHOWN_ALPHA = 0.05;

bool isButton(GUIWindow& window)
{
    return dynamic_cast<GUIButton*>(&window) || dynamic_cast<GUICheckboxButton*>(&window);
}

// The window and every ancestor are visible and not blended out, and the window has a size.
bool isShown(const GUIWindow& window)
{
    for (const GUIWindow* w = &window; w; w = w->getParent())
        if (!w->getOptions().visible || w->getDrawOptions().alpha < SHOWN_ALPHA)
            return false;
    const RectF& rect = window.getAbsoluteRect();
    return rect.right > rect.left && rect.bottom > rect.top;
}

void collect(GUIWindow& window, std::vector<GUIWindow*>& out)
{
    if (!isShown(window))
        return;
    if (isButton(window)) {
        if (window.isEnabledUpwards())
            out.push_back(&window);
        return;
    }
    // A scroll panel's bars are its own business: only its content is stepped through.
    if (auto* panel = dynamic_cast<GUIScrollPanel*>(&window)) {
        if (GUIWindow* content = panel->getPanel())
            for (GUIWindow* child : content->children())
                collect(*child, out);
        return;
    }
    for (GUIWindow* child : window.children())
        collect(*child, out);
}

float centreX(const GUIWindow& window)
{
    const RectF& r = window.getAbsoluteRect();
    return (r.left + r.right) * 0.5f;
}

float centreY(const GUIWindow& window)
{
    const RectF& r = window.getAbsoluteRect();
    return (r.top + r.bottom) * 0.5f;
}

// Sorts top to bottom; windows whose centres lie within half the height of a row's first
// window form one row, sorted left to right.
void sortReadingOrder(std::vector<GUIWindow*>& windows)
{
    std::stable_sort(windows.begin(), windows.end(),
                     [](GUIWindow* a, GUIWindow* b) { return centreY(*a) < centreY(*b); });
    auto rowStart = windows.begin();
    while (rowStart != windows.end()) {
        const RectF& first = (*rowStart)->getAbsoluteRect();
        const float limit = centreY(**rowStart) + (first.bottom - first.top) * 0.5f;
        auto rowEnd = std::find_if(rowStart, windows.end(), [limit](GUIWindow* w) { return centreY(*w) > limit; });
        std::stable_sort(rowStart, rowEnd, [](GUIWindow* a, GUIWindow* b) { return centreX(*a) < centreX(*b); });
        rowStart = rowEnd;
    }
}

// The nearest button in the arrow's direction: distance along it plus twice the distance
// across it; null when none lies that way.
GUIWindow* nearestInDirection(const std::vector<GUIWindow*>& buttons, GUIWindow& current, GUIKeyboardFocus::Step step)
{
    const float x = centreX(current), y = centreY(current);
    GUIWindow* best = nullptr;
    float bestScore = 0.0f;
    for (GUIWindow* button : buttons) {
        if (button == &current)
            continue;
        const float dx = centreX(*button) - x, dy = centreY(*button) - y;
        float along = 0.0f, across = 0.0f;
        switch (step) {
        case GUIKeyboardFocus::Step::UP: along = -dy; across = dx; break;
        case GUIKeyboardFocus::Step::DOWN: along = dy; across = dx; break;
        case GUIKeyboardFocus::Step::LEFT: along = -dx; across = dy; break;
        default: along = dx; across = dy; break;
        }
        // Only what lies more that way than beside it.
        if (along < 1.0f || std::fabs(across) > along * 2.0f)
            continue;
        const float score = along + 2.0f * std::fabs(across);
        if (!best || score < bestScore) {
            best = button;
            bestScore = score;
        }
    }
    return best;
}

bool stepsBack(GUIKeyboardFocus::Step step)
{
    return step == GUIKeyboardFocus::Step::PREVIOUS || step == GUIKeyboardFocus::Step::UP ||
           step == GUIKeyboardFocus::Step::LEFT;
}

// The first scroll panel above the window, or null.
GUIScrollPanel* scrollPanelAbove(GUIWindow& window)
{
    for (GUIWindow* w = window.getParent(); w; w = w->getParent())
        if (auto* panel = dynamic_cast<GUIScrollPanel*>(w))
            return panel;
    return nullptr;
}

} // namespace

GUIKeyboardFocus::~GUIKeyboardFocus()
{
    clear();
}

std::vector<GUIWindow*> GUIKeyboardFocus::collectButtons(const std::vector<GUIWindow*>& roots)
{
    std::vector<GUIWindow*> buttons;
    for (GUIWindow* root : roots)
        if (root)
            collect(*root, buttons);
    sortReadingOrder(buttons);
    return buttons;
}

GUIWindow* GUIKeyboardFocus::stepFrom(const std::vector<GUIWindow*>& buttons, GUIWindow* current, Step step)
{
    if (buttons.empty())
        return nullptr;
    const auto at = std::find(buttons.begin(), buttons.end(), current);
    if (at == buttons.end())
        return stepsBack(step) ? buttons.back() : buttons.front();
    if (step != Step::NEXT && step != Step::PREVIOUS)
        if (GUIWindow* nearest = nearestInDirection(buttons, *current, step))
            return nearest;
    const std::size_t index = std::size_t(at - buttons.begin());
    const std::size_t count = buttons.size();
    return buttons[stepsBack(step) ? (index + count - 1) % count : (index + 1) % count];
}

bool GUIKeyboardFocus::stepOfKey(const KeyState& keys, unsigned char key, Step& step)
{
    switch (key) {
    case DIK_TAB:
        step = keys.isKeyDown(DIK_LSHIFT) || keys.isKeyDown(DIK_RSHIFT) ? Step::PREVIOUS : Step::NEXT;
        return true;
    case DIK_UP: step = Step::UP; return true;
    case DIK_DOWN: step = Step::DOWN; return true;
    case DIK_LEFT: step = Step::LEFT; return true;
    case DIK_RIGHT: step = Step::RIGHT; return true;
    default: return false;
    }
}

bool GUIKeyboardFocus::pressFocused(unsigned char key, const std::vector<GUIWindow*>& roots)
{
    if ((key != DIK_RETURN && key != DIK_NUMPADENTER) || !m_focused)
        return false;
    if (!m_focused->getInteractionState().marked) {
        clear();
        return false;
    }
    const std::vector<GUIWindow*> buttons = collectButtons(roots);
    if (std::find(buttons.begin(), buttons.end(), m_focused) == buttons.end())
        return false;
    GUIWindowRefs held(m_focused);
    GUIWindow& button = *m_focused;
    // The handlers do not read the mouse state.
    MouseState mouse;
    button.onLeftButtonDown(mouse);
    button.onLeftButtonUp(mouse);
    return true;
}

bool GUIKeyboardFocus::moveFocus(const KeyState& keys, unsigned char key, const std::vector<GUIWindow*>& roots)
{
    Step step = Step::NEXT;
    if (!stepOfKey(keys, key, step))
        return false;
    const std::vector<GUIWindow*> buttons = collectButtons(roots);
    // A button the mouse marks is where the keys go on from, as is the one they focused.
    GUIWindow* current = m_focused && m_focused->getInteractionState().marked ? m_focused : nullptr;
    if (!current)
        for (GUIWindow* button : buttons)
            if (button->getInteractionState().marked)
                current = button;
    GUIWindow* next = stepFrom(buttons, current, step);
    if (!next)
        return false;
    focus(*next);
    return true;
}

void GUIKeyboardFocus::focus(GUIWindow& button)
{
    button.addRef();
    clear();
    m_focused = &button;
    button.setMarked(true, nullptr);
    GUISystem::getInstance()->clearTooltipTarget();
    button.setFocus(true);
    if (GUIScrollPanel* panel = scrollPanelAbove(button))
        panel->setFocusWindow(&button, RectF(0.0f, 0.0f, 1.0f, 1.0f));
}

void GUIKeyboardFocus::clear()
{
    GUIWindow* focused = m_focused;
    m_focused = nullptr;
    if (focused)
        focused->release();
}

} // namespace Lanthorn

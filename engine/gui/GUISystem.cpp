#include "engine/gui/GUISystem.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/InputStates.h"
#include "engine/gui/GUIWindow.h"
#include "engine/gui/GUIWindowRefs.h"

#include <algorithm>

namespace Lanthorn {

namespace {

bool compareWindowLayer(const GUIWindow* a, const GUIWindow* b)
{
    return a->getDrawOptions().layer < b->getDrawOptions().layer;
}

void releaseAll(std::vector<GUIWindow*>& windows)
{
    std::vector<GUIWindow*> held;
    held.swap(windows);
    for (GUIWindow* window : held)
        window->release();
}

} // namespace

GUISystem* GUISystem::getInstance()
{
    static GUISystem system;
    return &system;
}

GUISystem::~GUISystem()
{
    reset();
}

void GUISystem::reset()
{
    replaceRecord(m_marked, nullptr);
    replaceRecord(m_focus, nullptr);
    replaceRecord(m_pressed, nullptr);
    releaseAll(m_windows);
    releaseAll(m_templates);
    m_grabOffsetX = m_grabOffsetY = m_dragX = m_dragY = 0.0f;
}

void GUISystem::load(XMLNode& root)
{
    if (XMLNode* templates = root.getChild(L"VORLAGEN")) {
        for (XMLNode* child : templates->children()) {
            if (child->getName() != L"WINDOW")
                continue;
            if (GUIWindow* window = createWindow(*child)) {
                window->finishLoading();
                m_templates.push_back(window);
            }
        }
    }
    for (XMLNode* child : root.children()) {
        if (child->getName() != L"WINDOW")
            continue;
        if (GUIWindow* window = createWindow(*child)) {
            m_windows.push_back(window);
            GUIWindowRefs hold(window);
            window->finishLoading();
            window->updateRect();
        }
    }
    sortTopLevelWindows();
}

GUIWindow* GUISystem::createWindow(XMLNode& node)
{
    return new GUIWindow(node);
}

GUIWindow* GUISystem::findTemplate(const std::wstring& name) const
{
    for (GUIWindow* window : m_templates)
        if (GUIWindow* found = window->findWindow(name))
            return found;
    return nullptr;
}

void GUISystem::getTopLevelWindows(std::vector<GUIWindow*>& out) const
{
    out.insert(out.end(), m_windows.begin(), m_windows.end());
}

bool GUISystem::takeOutTopLevel(GUIWindow& window)
{
    auto it = std::find(m_windows.begin(), m_windows.end(), &window);
    if (it == m_windows.end())
        return false;
    m_windows.erase(it);
    return true;
}

void GUISystem::bringWindowToFront(GUIWindow& window)
{
    if (takeOutTopLevel(window))
        m_windows.push_back(&window);
    sortTopLevelWindows();
}

void GUISystem::sendWindowToBack(GUIWindow& window)
{
    if (takeOutTopLevel(window))
        m_windows.insert(m_windows.begin(), &window);
    sortTopLevelWindows();
}

void GUISystem::sortTopLevelWindows()
{
    std::stable_sort(m_windows.begin(), m_windows.end(), compareWindowLayer);
}

bool GUISystem::replaceRecord(GUIWindow*& record, GUIWindow* window)
{
    GUIWindow* old = record;
    if (window)
        window->addRef();
    record = window;
    if (old)
        old->release();
    return old != window;
}

void GUISystem::setMarkedWindow(GUIWindow* window)
{
    if (replaceRecord(m_marked, window))
        markedWindowChanged.emit(window);
}

void GUISystem::setFocusWindow(GUIWindow* window)
{
    if (replaceRecord(m_focus, window))
        focusWindowChanged.emit(window);
}

void GUISystem::setPressedWindow(GUIWindow* window, MouseState& state)
{
    replaceRecord(m_pressed, window);
    if (!window)
        return;
    const RectF& rect = window->getAbsoluteRect();
    m_grabOffsetX = rect.left - state.absoluteX;
    m_grabOffsetY = rect.top - state.absoluteY;
    m_dragX = state.absoluteX;
    m_dragY = state.absoluteY;
}

void GUISystem::getScreenRect(RectF& out) const
{
    RECT screen{};
    D3DInterface::getInstance()->getScreenRect(screen);
    out = RectF(screen);
}

} // namespace Lanthorn

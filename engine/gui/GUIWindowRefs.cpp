#include "engine/gui/GUIWindowRefs.h"

#include "engine/gui/GUIWindow.h"

namespace Lanthorn {

GUIWindowRefs::GUIWindowRefs(GUIWindow* window)
{
    if (window) {
        window->addRef();
        m_windows.push_back(window);
    }
}

GUIWindowRefs::GUIWindowRefs(const std::vector<GUIWindow*>& windows) : m_windows(windows)
{
    for (GUIWindow* window : m_windows)
        window->addRef();
}

GUIWindowRefs::~GUIWindowRefs()
{
    for (GUIWindow* window : m_windows)
        window->release();
}

} // namespace Lanthorn

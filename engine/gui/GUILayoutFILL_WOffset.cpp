// Lanthorn::GUILayoutFILL_WOffset (see GUILayoutFILL_WOffset.h).

#include "engine/gui/GUILayoutFILL_WOffset.h"

#include "engine/gui/GUILayoutFILL.h"

namespace Lanthorn {

std::wstring GUILayoutFILL_WOffset::getKindName() const
{
    return L"DEFAULT_USEOFFEST";
}

void GUILayoutFILL_WOffset::layout(GUIWindow& window)
{
    // The offset is added to a child's position only after its strip has left the free space, so
    // it shifts children without changing how they dock.
    GUILayoutFILL::dockChildren(window, m_offsetX, m_offsetY);
}

void GUILayoutFILL_WOffset::setOffset(float x, float y)
{
    m_offsetX = x;
    m_offsetY = y;
}

} // namespace Lanthorn

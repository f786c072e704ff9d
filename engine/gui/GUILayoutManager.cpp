// Lanthorn::GUILayoutManager (see GUILayoutManager.h).

#include "engine/gui/GUILayoutManager.h"

namespace Lanthorn {

void GUILayoutManager::layout(GUIWindow& window)
{
    (void)window;
}

GUILayoutManager* GUILayoutManager::create(const std::wstring& name)
{
    (void)name; // no layout kind is registered yet
    return nullptr;
}

} // namespace Lanthorn

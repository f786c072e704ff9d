// Lanthorn::GUILayoutManager (see GUILayoutManager.h).

#include "engine/gui/GUILayoutManager.h"

#include "engine/gui/GUILayoutFILL.h"
#include "engine/gui/GUILayoutFILL_WOffset.h"

namespace Lanthorn {

void GUILayoutManager::layout(GUIWindow& window)
{
    (void)window;
}

GUILayoutManager* GUILayoutManager::create(const std::wstring& name)
{
    // Names must match whole and in case. Each is what that class's getKindName returns, so a
    // manager's kind name creates another, its offset back at 0, 0.
    if (name == L"DEFAULT_USEOFFEST")
        return new GUILayoutFILL_WOffset();
    if (name == L"DEFAULT")
        return new GUILayoutFILL();
    return nullptr;
}

} // namespace Lanthorn

// Templates of a GUI window: copying groups of properties from a template window (see
// GUITemplateRef.h).

#include "engine/gui/GUIWindow.h"

#include "engine/gui/GUISystem.h"

namespace Lanthorn {

void GUIWindow::applyTemplateByName(const GUITemplateRef& ref)
{
    if (GUIWindow* source = GUISystem::getInstance()->findTemplate(ref.name))
        applyTemplate(*source, ref.flags);
}

void GUIWindow::applyTemplate(GUIWindow& source, const int& flags)
{
    (void)source;
    (void)flags;
}

} // namespace Lanthorn

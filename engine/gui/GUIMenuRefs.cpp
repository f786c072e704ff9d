// Counted references on menus or links for a scope (see GUIMenuRefs.h).

#include "engine/gui/GUIMenuRefs.h"

#include "engine/gui/GUIMenuLinkN.h"
#include "engine/gui/GUIMenuN.h"

namespace Lanthorn {

GUIMenuRefs::GUIMenuRefs(const std::vector<GUIMenuN*>& menus) : m_menus(menus)
{
    for (GUIMenuN* menu : m_menus)
        menu->addRef();
}

GUIMenuRefs::GUIMenuRefs(const std::vector<GUIMenuLinkN*>& links) : m_links(links)
{
    for (GUIMenuLinkN* link : m_links)
        link->addRef();
}

GUIMenuRefs::~GUIMenuRefs()
{
    for (GUIMenuN* menu : m_menus)
        menu->release();
    for (GUIMenuLinkN* link : m_links)
        link->release();
}

} // namespace Lanthorn

// A link that triggers nested links (see GUIMenuCombinationN.h).

#include "engine/gui/GUIMenuCombinationN.h"

#include "engine/core/XMLNode.h"
#include "engine/gui/GUIMenuRefs.h"

namespace Lanthorn {

// Runs a list of nested links as one link: loading fills the list, the destructor gives back one
// reference for each entry, and the update and the action both pass their call on to the nested
// links.
GUIMenuCombinationN::~GUIMenuCombinationN()
{
    for (GUIMenuLinkN* link : m_links)
        link->release();
}

void GUIMenuCombinationN::load(XMLNode& element)
{
    GUIMenuLinkN::load(element);
    GUIMenuLinkN::createAll(element, m_links);
}

void GUIMenuCombinationN::update(const double& seconds)
{
    GUIMenuLinkN::update(seconds);
    GUIMenuRefs links(m_links);
    for (GUIMenuLinkN* link : links.links())
        link->update(seconds);
}

bool GUIMenuCombinationN::execute()
{
    GUIMenuRefs links(m_links);
    // A nested link with a wait only queues it here; the update above counts it down and lets it
    // act later.
    for (GUIMenuLinkN* link : links.links())
        link->trigger();
    return GUIMenuLinkN::execute();
}

} // namespace Lanthorn

// Loading an object file into the object manager: one world object per "OBJEKT" element, built
// by the object factory, registered under its name (the first object of a name wins), given
// its post-load phases and put into the engine's scene graph as the file and the object ask;
// the scene graph's sun then takes the load's cloud layers as the targets of its cloud records.

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/SunObjekt.h"

#include <algorithm>

namespace Lanthorn {

namespace {

// The bare values of the first child of that name (its object names), marked read.
std::vector<std::wstring> namesOfChild(const XMLNode& root, const wchar_t* name)
{
    std::vector<std::wstring> names;
    const XMLNode* child = root.getChild(name);
    if (!child)
        return names;
    child->markRead();
    for (unsigned i = 0; i < child->getPropertyCount(); ++i)
        if (const XMLProperty* value = child->getProperty(i))
            names.push_back(value->getValue());
    return names;
}

bool listed(const std::vector<std::wstring>& names, const std::wstring& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

} // namespace

std::vector<BaseObjekt*> ObjektManager::loadObjects(XMLNode& root)
{
    clipmapToHeightMap = false;
    if (const XMLAttribute* request = root.getAttribute(L"MAKE_CLIPMAP_2_HEIGHTMAP"))
        clipmapToHeightMap = request->getBool();
    if (const XMLAttribute* effect = root.getAttribute(L"HEIGHTMAP_EFFECT"); effect && clipmapToHeightMap)
        heightMapEffectName = effect->getValue();

    // The objects, registered; a name taken already releases the newcomer.
    std::vector<BaseObjekt*> loaded;
    unsigned phases = 0;
    for (XMLNode* child : root.children()) {
        if (!child || child->getName() != L"OBJEKT")
            continue;
        BaseObjekt* object = createObjekt(*child, this);
        if (!object)
            continue;
        const std::wstring name = object->getName();
        if (!add(object, true)) {
            logDataError(ObjektReadScope::currentFile(), child->getLine(),
                         L"an object named \"" + name + L"\" exists already; this one is left out");
            continue;
        }
        loaded.push_back(object);
        phases = std::max(phases, unsigned(object->getLoadPhaseCount()));
    }
    const std::vector<std::wstring> add = namesOfChild(root, L"ADD_2_SCENEGRAPH");
    const std::vector<std::wstring> keepOut = namesOfChild(root, L"DONTADD_2_SCENEGRAPH");

    // Every object finishes a phase before any starts the next.
    for (unsigned phase = 0; phase < phases; ++phase)
        for (BaseObjekt* object : loaded)
            object->postLoad(int(phase));

    for (BaseObjekt* object : loaded) {
        const std::wstring& name = object->getName();
        const bool wanted = listed(add, name) || (!listed(keepOut, name) && object->getInsertInSceneGraph());
        if (wanted && m_sceneGraph)
            m_sceneGraph->addObject(object, true);
    }

    // Arrangements of copies come with their own work; physics lists are read and have no effect.
    for (XMLNode* child : root.children())
        if (child && child->getName() == L"OBJEKT_ANORDNUNG")
            logDataError(ObjektReadScope::currentFile(), child->getLine(),
                         L"object arrangements are not built yet; skipped");
    namesOfChild(root, L"CREATE_PHYSX");
    namesOfChild(root, L"DONTCREATE_PHYSX");

    // The sun's cloud records drive the cloud layers of this load.
    if (m_sceneGraph)
        assignCloudTargets(m_sceneGraph->getSunLightSystem(), loaded);
    return loaded;
}

} // namespace Lanthorn

/*
 * Looks a terrain up by name in the engine's object manager and casts the world object across to
 * its HeightMap side, null at any failure.
 */
#include "engine/world/HeightMap.h"

#include "engine/core/LanthornEngine.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/ObjektManager.h"

namespace Lanthorn {

HeightMap* findHeightMap(const std::wstring& name)
{
    LanthornEngine* engine = LanthornEngine::getInstance();
    ObjektManager* manager = engine ? engine->getObjektManager() : nullptr;
    if (!manager || name.empty())
        return nullptr;
    return dynamic_cast<HeightMap*>(manager->find(name));
}

} // namespace Lanthorn

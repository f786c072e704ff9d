/*
 * Turns one object element into a world object by comparing its type word with fixed words. Before
 * building, it records in heightMapFromClipmap whether a height map comes from a converted clip
 * map, going by the clipmapToHeightMap switch the loader sets from the file's root. Words without
 * a branch of their own end in a mesh object, with a data error logged unless the word is "MESH"
 * or "IMESH".
 */
#include "engine/world/ObjektFactory.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/world/AnimatedMeshObjekt.h"
#include "engine/world/CoordsObjekt.h"
#include "engine/world/HeightMapObjekt.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/SunObjekt.h"
#include "engine/world/WaterObjekt.h"

#include <new>

namespace Lanthorn {

namespace {

// The type words of kinds that are not built yet; each builds a mesh object for now.
const wchar_t* const kLaterKinds[] = {L"CLIPMAP", L"TREE", L"STREET"};

bool isLaterKind(const std::wstring& type)
{
    for (const wchar_t* kind : kLaterKinds)
        if (type == kind)
            return true;
    return false;
}

} // namespace

BaseObjekt* createObjekt(const XMLNode& element, ObjektManager* owner)
{
    const XMLAttribute* typeAttribute = element.getAttribute(L"TYPE");
    const std::wstring type = typeAttribute ? typeAttribute->getValue() : std::wstring();
    // Set before the constructor runs, so the flag already holds this element's value while the
    // height map is built; other types leave it as it was.
    if (type == L"HEIGHTMAP")
        heightMapFromClipmap = false;
    else if (type == L"CLIPMAP" && clipmapToHeightMap)
        heightMapFromClipmap = true;

    if (type == L"COORDS")
        return new (std::nothrow) CoordsObjekt(element, owner);
    if (type == L"HEIGHTMAP" || (type == L"CLIPMAP" && clipmapToHeightMap))
        return new (std::nothrow) HeightMapObjekt(element, owner);
    if (type == L"ANI_MESH")
        return new (std::nothrow) AnimatedMeshObjekt(element, owner);
    if (type == L"SUN")
        return new (std::nothrow) SunObjekt(element, owner);
    if (type == L"WATER")
        return new (std::nothrow) WaterObjekt(element, owner);
    if (type == L"ICE")
        return new (std::nothrow) IceObjekt(element, owner);
    if (type == L"REFLECTION")
        return new (std::nothrow) ReflektionObjekt(element, owner);
    // A "CLIPMAP" gets here only with the conversion off; a missing TYPE arrives as an empty
    // string and is logged as "no TYPE".
    if (type != L"MESH" && type != L"IMESH") {
        const std::wstring what = isLaterKind(type) ? L"the kind \"" + type + L"\" is not built yet"
                                  : type.empty()    ? std::wstring(L"no TYPE")
                                                    : L"unknown TYPE \"" + type + L"\"";
        logDataError(ObjektReadScope::currentFile(), element.getLine(), L"OBJEKT " + what + L"; built as a mesh object");
    }
    return new (std::nothrow) MeshObjekt(element, owner);
}

} // namespace Lanthorn

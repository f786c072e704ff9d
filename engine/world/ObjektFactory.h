#pragma once
// The object factory: builds the world object an "OBJEKT" element of an object file describes,
// of the kind its "TYPE" names, and the process-wide values that steer the height-map kinds.

#include <string>

namespace Lanthorn {

class BaseObjekt;
class ObjektManager;
class XMLNode;

// The conversion request of the object file being loaded ("MAKE_CLIPMAP_2_HEIGHTMAP"): clip-map
// objects are then built as height maps. Set at the start of every load.
inline bool clipmapToHeightMap = false;
// Set by the factory just before it builds a height-map object: whether the element was a
// "CLIPMAP" converted by the request.
inline bool heightMapFromClipmap = false;
// The last "HEIGHTMAP_EFFECT" read with the request set: the effect of converted height maps.
inline std::wstring heightMapEffectName;

// A new object of the kind the element's "TYPE" names ("MESH", "IMESH" and any word not known
// build a mesh object; kinds not built yet are logged and built as mesh objects), made from the
// element for the owner:
// reference count 1, not registered, not in the scene graph. Null only when it cannot be made.
BaseObjekt* createObjekt(const XMLNode& element, ObjektManager* owner);

} // namespace Lanthorn

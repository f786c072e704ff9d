#include "engine/world/ObjektFactory.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/world/BaseObjekt.h"

namespace Lanthorn {

// No kind is built yet: every element is logged and skipped.
BaseObjekt* createObjekt(const XMLNode& element, ObjektManager*)
{
    logDataError(ObjektReadScope::currentFile(), element.getLine(), L"no world object kind can be built yet");
    return nullptr;
}

} // namespace Lanthorn

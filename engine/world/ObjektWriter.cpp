// Writing world objects back into object files: the base's part of every "OBJEKT" element.

#include "engine/world/BaseObjekt.h"

#include "engine/core/XMLNode.h"

namespace Lanthorn {

void BaseObjekt::save(XMLNode& element)
{
}

} // namespace Lanthorn

// The object manager's mouse and keyboard editor of world objects.

#include "engine/world/ObjektManager.h"

namespace Lanthorn {

void ObjektManager::showCoordsMarker(bool on)
{
}

} // namespace Lanthorn

/*
 * Chooses the GUI sprite anew at each request, so setting or clearing the override takes effect
 * with the next call.
 */
#include "engine/gui/GUIDrawSettings.h"

#include "engine/devices/D3DInterface.h"
#include "engine/graphics/SpritePair.h"

namespace Lanthorn {

BaseSprite* GUIDrawSettings::getSprite()
{
    if (s_sprite)
        return s_sprite;
    return D3DInterface::getInstance()->getSpritePair();
}

void GUIDrawSettings::setSprite(BaseSprite* sprite)
{
    s_sprite = sprite;
}

} // namespace Lanthorn

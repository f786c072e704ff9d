/*
 * Looks up textures through the device singleton's manager and writes effect constants by
 * resolving the name to a parameter on each call, so no handle is kept between calls; a texture is
 * first unwrapped to its device object.
 */
#include "engine/world/ObjektConstants.h"

#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"
#include "engine/world/BaseObjekt.h"

namespace Lanthorn {

Texture2D* findObjektTexture2D(const XMLNode& textures, const XMLAttribute& name)
{
    D3DInterface* d3d = D3DInterface::getInstance();
    // Without a device or its manager the lookup counts as not found, so it is logged the same way
    // and gives null.
    TextureManager* manager = d3d ? d3d->getTextureManager() : nullptr;
    Texture2D* texture = manager ? manager->getTexture2D(name.getValue()) : nullptr;
    if (!texture)
        logObjektData(textures, name.getName() + L": no texture named \"" + name.getValue() + L"\"");
    return texture;
}

GLTexture* deviceTexture(BaseTexture* texture)
{
    // Either unwrapping step can end in null, and setTextureNamed hands that null on to the
    // effect.
    DeviceBaseTexture* base = texture ? texture->getBaseTexture() : nullptr;
    return base ? base->getGLTexture() : nullptr;
}

void setFloatNamed(Effect& effect, const wchar_t* name, float value)
{
    effect.setFloat(effect.getParameter(name), value);
}

void setIntNamed(Effect& effect, const wchar_t* name, int value)
{
    effect.setInt(effect.getParameter(name), value);
}

void setBoolNamed(Effect& effect, const wchar_t* name, bool value)
{
    effect.setBool(effect.getParameter(name), value);
}

void setTextureNamed(Effect& effect, const wchar_t* name, BaseTexture* texture)
{
    effect.setTexture(effect.getParameter(name), deviceTexture(texture));
}

void setRawNamed(Effect& effect, const wchar_t* name, const void* data, unsigned bytes)
{
    effect.setValue(effect.getParameter(name), data, bytes);
}

} // namespace Lanthorn

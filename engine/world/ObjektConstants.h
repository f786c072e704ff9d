#pragma once
// Small helpers the world-object kinds share when they read texture names and set their
// effect's constants by name.

#include <string>

namespace Lanthorn {

class BaseTexture;
class Effect;
class GLTexture;
class Texture2D;
class XMLAttribute;
class XMLNode;

// The texture manager's 2D texture of the attribute's name; null (logged against the
// "TEXTURES" element) when it holds none.
Texture2D* findObjektTexture2D(const XMLNode& textures, const XMLAttribute& name);
// The device texture of a texture (none for null).
GLTexture* deviceTexture(BaseTexture* texture);

// Set the effect's parameter of the name; a name the effect lacks is passed over.
void setFloatNamed(Effect& effect, const wchar_t* name, float value);
void setIntNamed(Effect& effect, const wchar_t* name, int value);
void setBoolNamed(Effect& effect, const wchar_t* name, bool value);
void setTextureNamed(Effect& effect, const wchar_t* name, BaseTexture* texture);
void setRawNamed(Effect& effect, const wchar_t* name, const void* data, unsigned bytes);

} // namespace Lanthorn

#pragma once
// Texture lists (".tex" files): property files whose "TEXTUR2D" elements define 2D textures
// by name, image file and creation parameters, with "TEX_PART" children cutting named parts
// out of them (atlases); "TEXTUR3D" and "TEXTURCUBE" elements define volume and cube
// textures (loaded by Texture3D and TextureCube).
//
// The element loaders are members of Texture2D (`loadFromXML`, `loadPart`, in
// TextureList.cpp), because a suspended or lost texture loads itself again from its copy of
// the element. `TextureManager::loadTextures` walks a list; `loadTextureListFile` reads one
// from a file for it. Rectangles of parts are worked out by `readPartRect`.

#include "engine/core/XMLNode.h"
#include "platform/WinTypes.h"

#include <string>

namespace Lanthorn {

class TextureManager;
struct TextureSizeLimits;

// The rectangle of a "TEX_PART" element in its parent's pixels, from its "TEX_RECT" child
// or from the attributes "L", "T", "LC", "TC", "R", "B", "W", "H". Edges no key sets are 0.
RECT readPartRect(const XMLNode& part);

// Reads a texture-list file (through the archive order "DEFAULT") into `manager`; false,
// with a log line naming the file, when the file cannot be read.
bool loadTextureListFile(TextureManager& manager, const std::wstring& fileName,
                         const TextureSizeLimits& limits);

} // namespace Lanthorn

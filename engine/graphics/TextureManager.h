#pragma once
// The registry of textures by name: 2D, volume and cube textures, each kind in a list of its own.
//
// The device interface owns one texture manager for the whole program; texture animations,
// bitmap fonts, card sets and backgrounds keep private ones. Texture lists are loaded into a
// manager with `loadTextures` (the first definition of a name wins); drawing code asks it for
// textures by name. Each listed texture holds one reference, released by `releaseAll` and the
// destructor. Pointers returned by the lookups carry no reference.

#include "engine/core/NamedObject.h"

#include <string>
#include <vector>

namespace Lanthorn {

class BaseTexture;
class Texture2D;
class Texture3D;
class TextureCube;
class XMLNode;
struct TextureSizeLimits;

class TextureManager : public NamedObject {
public:
    TextureManager() = default;
    TextureManager(const TextureManager&) = delete;
    TextureManager& operator=(const TextureManager&) = delete;
    // Releases every texture.
    ~TextureManager() override;

    // Lists a texture in the list of its class (2D, volume or cube); takes a reference unless
    // `adopt` (then it keeps the caller's). False for null or a texture of no known class.
    bool addTexture(BaseTexture* texture, bool adopt = false);
    // The first 2D texture of exactly that name, or null.
    Texture2D* getTexture2D(const std::wstring& name) const;
    // Like getTexture2D; `out` is written only when one is found.
    bool findTexture2D(const std::wstring& name, Texture2D*& out) const;
    // Like findTexture2D, for volume textures.
    bool findTexture3D(const std::wstring& name, Texture3D*& out) const;
    // The first cube texture of exactly that name, or null.
    TextureCube* getTextureCube(const std::wstring& name) const;
    // Like getTextureCube; `out` is written only when one is found.
    bool findTextureCube(const std::wstring& name, TextureCube*& out) const;
    // The first texture of that name in the 2D list, else the volume list, else the cube
    // list; null when none has it.
    BaseTexture* getTexture(const std::wstring& name) const;
    // Every 2D texture whose name contains the text, in list order (the empty text: all).
    std::vector<Texture2D*> getTextures2DContaining(const std::wstring& text) const;
    // Loads every "TEXTUR2D" element of the node (with its "TEX_PART" children), then every
    // "TEXTUR3D", then every "TEXTURCUBE"; names already listed in the list of their kind are
    // skipped. Definitions that fail are logged and left out. With `suspended` the 2D textures
    // and their parts read only their sizes, and load their pixels at their first use.
    void loadTextures(const XMLNode& node, const TextureSizeLimits& limits, bool suspended = false);
    // Releases every 2D, then every volume, then every cube texture and empties the lists.
    void releaseAll();

    // The number of listed 2D textures.
    unsigned getTexture2DCount() const { return unsigned(m_textures2D.size()); }

private:
    // Returns the first volume texture of that name, or null.
    Texture3D* getTexture3D(const std::wstring& name) const;
    void loadTextures2D(const XMLNode& node, const TextureSizeLimits& limits, bool suspended);
    void loadVolumeAndCubeTextures(const XMLNode& node);

    std::vector<Texture2D*> m_textures2D;
    std::vector<TextureCube*> m_texturesCube;
    std::vector<Texture3D*> m_textures3D;
};

} // namespace Lanthorn

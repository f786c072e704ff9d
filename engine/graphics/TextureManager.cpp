/*
 * Keeps three lists of textures, one per class, and fills them from XML elements or single
 * additions. Lookups scan a list by name through `findByName` and hand out plain pointers without
 * a reference. The loaders follow one pattern: skip a name that its list already has, create the
 * object, let it read its element, list it on success, then release the loader's own reference.
 * What stays listed is therefore held by the manager alone until `releaseAll`, which the
 * destructor also calls.
 */
#include "engine/graphics/TextureManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture3D.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureInitParams.h"

namespace Lanthorn {

TextureManager::~TextureManager()
{
    releaseAll();
}

// [SECTION] Lists and lookups

bool TextureManager::addTexture(BaseTexture* texture, bool adopt)
{
    // A `dynamic_cast` of null gives null, so a null texture falls through all three tests to the
    // `return false`, before `addRef` could be called on it.
    if (auto* texture2D = dynamic_cast<Texture2D*>(texture))
        m_textures2D.push_back(texture2D);
    else if (auto* volume = dynamic_cast<Texture3D*>(texture))
        m_textures3D.push_back(volume);
    else if (auto* cube = dynamic_cast<TextureCube*>(texture))
        m_texturesCube.push_back(cube);
    else
        return false;
    // Without `adopt` the caller still owns its own reference and must release it, as the loaders
    // below do. With `adopt` the caller's reference becomes the list's, and releasing it as well
    // would leave a dangling pointer in the list.
    if (!adopt)
        texture->addRef();
    return true;
}

Texture2D* TextureManager::getTexture2D(const std::wstring& name) const
{
    return findByName(m_textures2D, name);
}

Texture3D* TextureManager::getTexture3D(const std::wstring& name) const
{
    return findByName(m_textures3D, name);
}

TextureCube* TextureManager::getTextureCube(const std::wstring& name) const
{
    return findByName(m_texturesCube, name);
}

bool TextureManager::findTexture3D(const std::wstring& name, Texture3D*& out) const
{
    Texture3D* found = getTexture3D(name);
    if (found)
        out = found;
    return found != nullptr;
}

bool TextureManager::findTextureCube(const std::wstring& name, TextureCube*& out) const
{
    TextureCube* found = getTextureCube(name);
    if (found)
        out = found;
    return found != nullptr;
}

bool TextureManager::findTexture2D(const std::wstring& name, Texture2D*& out) const
{
    Texture2D* found = getTexture2D(name);
    if (found)
        out = found;
    return found != nullptr;
}

BaseTexture* TextureManager::getTexture(const std::wstring& name) const
{
    if (BaseTexture* found = getTexture2D(name))
        return found;
    if (BaseTexture* found = getTexture3D(name))
        return found;
    return getTextureCube(name);
}

std::vector<Texture2D*> TextureManager::getTextures2DContaining(const std::wstring& text) const
{
    std::vector<Texture2D*> found;
    for (Texture2D* texture : m_textures2D)
        if (texture->getName().find(text) != std::wstring::npos)
            found.push_back(texture);
    return found;
}

// [SECTION] Texture lists

void TextureManager::loadTextures(const XMLNode& node, const TextureSizeLimits& limits, bool suspended)
{
    loadTextures2D(node, limits, suspended);
    loadVolumeAndCubeTextures(node);
}

void TextureManager::loadVolumeAndCubeTextures(const XMLNode& node)
{
    for (const XMLNode* element : node.children()) {
        if (element->getName() != L"TEXTUR3D")
            continue;
        XMLAttribute* name = element->getAttribute(L"NAME");
        // An element without "NAME" is looked up under the empty name, so once a texture with that
        // name is listed, further nameless elements are skipped.
        if (getTexture3D(name ? name->getValue() : std::wstring()))
            continue; // the first definition of a name wins
        auto* texture = new Texture3D();
        if (texture->loadFromXML(*element))
            addTexture(texture);
        // Runs on both paths: after a successful load the list holds its own reference and this
        // drops the loader's; after a failed one nothing else was given the object here.
        texture->release();
    }
    for (const XMLNode* element : node.children()) {
        if (element->getName() != L"TEXTURCUBE")
            continue;
        XMLAttribute* name = element->getAttribute(L"NAME");
        if (getTextureCube(name ? name->getValue() : std::wstring()))
            continue;
        auto* texture = new TextureCube();
        if (texture->loadFromXML(*element))
            addTexture(texture);
        texture->release();
    }
}

void TextureManager::loadTextures2D(const XMLNode& node, const TextureSizeLimits& limits, bool suspended)
{
    const bool suspendOnLoad = suspended || TextureSystemSettings::get().suspendOnLoad;
    for (const XMLNode* element : node.children()) {
        if (element->getName() != L"TEXTUR2D")
            continue;
        XMLAttribute* name = element->getAttribute(L"NAME");
        if (getTexture2D(name ? name->getValue() : std::wstring()))
            continue; // the first definition of a name wins
        auto* texture = new Texture2D();
        // Suspending has to come before `loadFromXML`, since the object's state at that moment
        // decides whether the pixels are read or only the sizes.
        if (suspendOnLoad && texture->canSuspend())
            texture->suspend();
        if (texture->loadFromXML(*element, limits)) {
            addTexture(texture);
            // Parts are read only once their parent has loaded and been listed. They share the 2D
            // list with it, so a part bearing the name of its parent, or of any earlier texture or
            // part, is skipped.
            for (const XMLNode* part : element->children()) {
                if (part->getName() != L"TEX_PART")
                    continue;
                XMLAttribute* partName = part->getAttribute(L"NAME");
                if (getTexture2D(partName ? partName->getValue() : std::wstring()))
                    continue;
                auto* piece = new Texture2D();
                if (suspendOnLoad && piece->canSuspend())
                    piece->suspend();
                // The parent is passed as a pointer and is still held by the loader's reference
                // here; that reference is released only after the last part.
                if (piece->loadPart(*part, texture))
                    addTexture(piece);
                piece->release();
            }
        }
        texture->release();
    }
}

void TextureManager::releaseAll()
{
    // The `Lanthorn::` prefix is needed: inside the class the plain name finds this member, which
    // takes no argument, and hides the namespace function that works on a list.
    Lanthorn::releaseAll(m_textures2D);
    Lanthorn::releaseAll(m_textures3D);
    Lanthorn::releaseAll(m_texturesCube);
}

} // namespace Lanthorn

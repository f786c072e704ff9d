#include "engine/graphics/TextureManager.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureInitParams.h"

namespace Lanthorn {

TextureManager::~TextureManager()
{
    releaseAll();
}

bool TextureManager::addTexture(BaseTexture* texture, bool adopt)
{
    auto* texture2D = dynamic_cast<Texture2D*>(texture);
    if (!texture2D)
        return false;
    if (!adopt)
        texture2D->addRef();
    m_textures2D.push_back(texture2D);
    return true;
}

Texture2D* TextureManager::getTexture2D(const std::wstring& name) const
{
    for (Texture2D* texture : m_textures2D)
        if (texture->getName() == name)
            return texture;
    return nullptr;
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
    return getTexture2D(name);
}

std::vector<Texture2D*> TextureManager::getTextures2DContaining(const std::wstring& text) const
{
    std::vector<Texture2D*> found;
    for (Texture2D* texture : m_textures2D)
        if (texture->getName().find(text) != std::wstring::npos)
            found.push_back(texture);
    return found;
}

void TextureManager::loadTextures(const XMLNode& node, const TextureSizeLimits& limits)
{
    const bool suspendOnLoad = TextureSystemSettings::get().suspendOnLoad;
    for (const XMLNode* element : node.children()) {
        const std::wstring& kind = element->getName();
        if (kind == L"TEXTUR3D" || kind == L"TEXTURCUBE") {
            XMLAttribute* name = element->getAttribute(L"NAME");
            logMessage(LOG_KIND_WARNING, 100, L"texture list: " + kind + L" \"" + (name ? name->getValue() : L"") +
                                                  L"\" skipped (volume and cube textures are not supported)");
            continue;
        }
        if (kind != L"TEXTUR2D")
            continue;
        XMLAttribute* name = element->getAttribute(L"NAME");
        if (getTexture2D(name ? name->getValue() : std::wstring()))
            continue; // the first definition of a name wins
        auto* texture = new Texture2D();
        if (suspendOnLoad && texture->canSuspend())
            texture->suspend();
        if (texture->loadFromXML(*element, limits)) {
            addTexture(texture);
            for (const XMLNode* part : element->children()) {
                if (part->getName() != L"TEX_PART")
                    continue;
                XMLAttribute* partName = part->getAttribute(L"NAME");
                if (getTexture2D(partName ? partName->getValue() : std::wstring()))
                    continue;
                auto* piece = new Texture2D();
                if (suspendOnLoad && piece->canSuspend())
                    piece->suspend();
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
    std::vector<Texture2D*> textures;
    textures.swap(m_textures2D);
    for (Texture2D* texture : textures)
        texture->release();
}

} // namespace Lanthorn

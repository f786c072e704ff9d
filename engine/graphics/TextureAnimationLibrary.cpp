/*
 * Merges animation files into one process-wide list of prototypes and one texture manager, and
 * finds prototypes by name. A file passes from loadFile to load, which takes in its textures
 * first, so the manager is filled before createTextureAnimation builds a prototype. The library
 * owns one reference to each prototype until reset releases it.
 */
#include "engine/graphics/TextureAnimationLibrary.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/Texture2DAnimation.h"
#include "engine/graphics/TextureAnimationDefinition.h"
#include "engine/graphics/TextureList.h"

namespace Lanthorn {

TextureAnimationLibrary* TextureAnimationLibrary::getInstance()
{
    static TextureAnimationLibrary library;
    return &library;
}

TextureAnimationLibrary::~TextureAnimationLibrary()
{
    reset();
}

void TextureAnimationLibrary::reset()
{
    // The list is emptied before the first release, so a lookup made during a release cannot
    // return a prototype that is going away.
    std::vector<Texture2DAnimation*> prototypes;
    prototypes.swap(m_prototypes);
    for (Texture2DAnimation* prototype : prototypes)
        prototype->release();
    m_textures.releaseAll();
    // Without this, loadFile would answer true for a file whose animations were just released.
    m_filesMerged.clear();
}

void TextureAnimationLibrary::load(XMLNode& root, const std::wstring& fileName)
{
    // Kept alive for the whole call: the log lines below take their file name from
    // AnimationDefinitionSource::current().
    AnimationDefinitionSource source(fileName);
    const TextureSizeLimits limits(0, 0xFFFFFFFFu, true, true);
    if (const XMLNode* textures = root.getChild(L"TEXTURES"))
        m_textures.loadTextures(*textures, limits);
    if (const XMLNode* files = root.getChild(L"TEXTURE_FILES"))
        for (const XMLProperty* file : files->properties())
            loadTextureListFile(m_textures, file->getValue(), limits);

    for (XMLNode* element : root.children()) {
        if (element->getName() != L"ANIMATION_2D")
            continue;
        element->markRead();
        const XMLAttribute* name = element->getAttribute(L"NAME");
        // Checked before the prototype is built, so a duplicate costs nothing to drop. An element
        // without NAME skips the check and is added.
        if (name && getAnimation(name->getValue())) {
            logDataError(AnimationDefinitionSource::current(), element->getLine(),
                         L"animation \"" + name->getValue() + L"\" is defined already; the first definition stays");
            continue;
        }
        Texture2DAnimation* prototype = createTextureAnimation(*element);
        const auto* directional = dynamic_cast<Texture2DAnimation360*>(prototype);
        // A 360 animation may hold its frames in angle sets, so a frame count of 0 alone does not
        // make it empty.
        const bool hasSets = directional && !directional->getAngleSets().empty();
        if (prototype->getFrameCount() == 0 && !hasSets)
            logDataError(AnimationDefinitionSource::current(), element->getLine(),
                         L"animation \"" + prototype->getName() + L"\" has no frames; it draws nothing");
        m_prototypes.push_back(prototype);
    }
}

bool TextureAnimationLibrary::loadFile(const std::wstring& fileName)
{
    if (m_filesMerged.count(fileName))
        return true;
    XMLNode root;
    if (!readXML(root, fileName, 0)) {
        logDataError(fileName, 0, L"animation file cannot be read; no animations loaded from it");
        return false;
    }
    load(root, fileName);
    // Recorded after the merge, so a file that could not be read is tried again on the next call.
    m_filesMerged.insert(fileName);
    return true;
}

Texture2DAnimation* TextureAnimationLibrary::createTextureAnimation(XMLNode& element)
{
    const XMLAttribute* type = element.getAttribute(L"TYPE");
    if (type && type->getValue() == L"360")
        return new Texture2DAnimation360(element);
    return new Texture2DAnimation(element);
}

Texture2DAnimation* TextureAnimationLibrary::getAnimation(const std::wstring& name) const
{
    return findByName(m_prototypes, name);
}

} // namespace Lanthorn

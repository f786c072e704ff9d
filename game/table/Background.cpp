// The table picture (see Background.h).

#include "game/table/Background.h"

#include "engine/core/Logger.h"
#include "engine/core/Random.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "engine/graphics/Texture.h"
#include "engine/graphics/TextureManager.h"

#include <algorithm>

using namespace Lanthorn;

namespace Solitaire {

// Holds a set of pictures and draws one of them, picked at random, across the target rectangle.
// Loading drops the old set, collects the new one, scales it for the last known screen size and
// then picks. Each picture carries one reference for the list, and the current one carries a
// second, so both are released separately.
Background::Background(XMLNode& root, const std::wstring& sourceFile)
    : RenderObjekt(root), m_sourceFile(sourceFile)
{
    load(root);
}

Background::~Background()
{
    releaseTextures();
}

void Background::releaseTextures()
{
    for (Texture2D* texture : m_textures)
        texture->release();
    m_textures.clear();
    // The current picture has its own reference besides the list's; nulling the pointer lets this
    // run again on reload and destruction without a double release.
    if (m_current) {
        m_current->release();
        m_current = nullptr;
    }
}

void Background::load(XMLNode& root)
{
    RenderObjekt::load(root);
    // A second load replaces the pictures of the first.
    releaseTextures();

    // Only the picture the table shows needs its pixels: every picture waits suspended and
    // the first draw of the current one brings it back.
    TextureManager registry;
    registry.loadTextures(root, TextureSizeLimits(1, 4294967295u, true, true), true);
    for (Texture2D* texture : registry.getTextures2DContaining(L"BACKGROUND")) {
        // The local registry gives up its references when load returns, so the list needs its own.
        texture->addRef();
        m_textures.push_back(texture);
    }
    applyScreenSize();
    if (m_textures.empty() && !root.isEmpty())
        logDataError(m_sourceFile.empty() ? std::wstring(L"background") : m_sourceFile, root.getLine(),
                     L"BACKGROUND \"" + getName() + L"\" lists no texture named like \"BACKGROUND\"; nothing is drawn");
    pickRandomTexture();
    // The registry's own references go with it.
}

void Background::pickRandomTexture()
{
    // An empty list would make the modulo below divide by zero.
    if (m_textures.empty())
        return;
    // Every picture is equally likely.
    unsigned index = unsigned(randomNext() % m_textures.size());
    // The same picture may be drawn again: the list's reference keeps it alive between this
    // release and the addRef below.
    if (m_current) {
        m_current->setSuspended(true);
        m_current->release();
    }
    m_current = m_textures[index];
    m_current->addRef();
}

void Background::fitToScreen(unsigned width, unsigned height)
{
    // Remembered so that a later load scales its new pictures too.
    m_screenWidth = width;
    m_screenHeight = height;
    applyScreenSize();
}

void Background::decodeAhead()
{
    if (m_current)
        m_current->decodeAhead();
}

void Background::applyScreenSize()
{
    for (Texture2D* texture : m_textures) {
        const unsigned sourceWidth = texture->getSourceWidth();
        const unsigned sourceHeight = texture->getSourceHeight();
        float scale = 1.0f;
        // The larger ratio covers both edges: a 2560x1600 picture on a 1920x1080 screen gives
        // max(0.75, 0.675) = 0.75, so 1920x1200. Any zero size keeps 1.
        if (m_screenWidth > 0 && m_screenHeight > 0 && sourceWidth > 0 && sourceHeight > 0)
            scale = std::min(1.0f, std::max(float(m_screenWidth) / float(sourceWidth),
                                            float(m_screenHeight) / float(sourceHeight)));
        texture->setDrawScale(scale);
    }
}

void Background::addToRenderList(RenderContext& context, RenderList& list)
{
    (void)context;
    list.add(this, 0.0f);
}

void Background::render(RenderContext& context)
{
    if (!m_current || !context.spriteRenderer)
        return;
    RECT source = m_current->getRect();
    context.spriteRenderer->drawTextureInRect(m_current, &source, context.targetRect, SDP_SCALE, SDP_SCALE,
                                              0xFFFFFFFFu);
}

SpriteDrawParams Background::getBoundingRect()
{
    return SpriteDrawParams();
}

} // namespace Solitaire

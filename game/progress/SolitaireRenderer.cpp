#include "game/progress/SolitaireRenderer.h"
// [SECTION] Construction and settings
// [SECTION] Render target
// [SECTION] Drawing

#include "engine/core/Logger.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DFormat.h"
#include "engine/graphics/RenderToTexture.h"
#include "game/progress/PartikelManager.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <string>

namespace Solitaire {

namespace {

// The largest side of a render target the renderer asks the device for; larger areas are
// refused rather than allocated.
constexpr LONG MAX_TARGET_SIDE = 16384;

std::wstring describeRect(const RECT& rect)
{
    return std::to_wstring(rect.left) + L", " + std::to_wstring(rect.top) + L", " + std::to_wstring(rect.right) +
           L", " + std::to_wstring(rect.bottom);
}

} // namespace

// [SECTION] Construction and settings

SolitaireRenderer::SolitaireRenderer(Lanthorn::BaseSprite* sprite_, SolitaireCamera* camera_)
    : sprite(sprite_), camera(camera_)
{
}

SolitaireRenderer::~SolitaireRenderer()
{
    deleteRenderTarget();
}

void SolitaireRenderer::setSpriteRenderer(Lanthorn::BaseSprite* sprite_)
{
    sprite = sprite_;
}

void SolitaireRenderer::setRect(const RECT& rect_, const bool& on)
{
    const bool resized = rect_.right - rect_.left != rect.right - rect.left ||
                         rect_.bottom - rect_.top != rect.bottom - rect.top;
    rect = rect_;
    // A target of the old size would show the table squeezed or cut: build it anew.
    if (resized && on && renderToTexture) {
        deleteRenderTarget();
        renderToTexture = false;
    }
    setRenderToTexture(on);
}

void SolitaireRenderer::setRenderToTexture(const bool& on)
{
    if (on == renderToTexture)
        return;
    deleteRenderTarget();
    if (on && !createRenderTarget()) {
        renderToTexture = false;
        return;
    }
    renderToTexture = on;
}

Lanthorn::RectF SolitaireRenderer::getScreenRect() const
{
    return Lanthorn::RectF(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
}

// [SECTION] Render target

bool SolitaireRenderer::createRenderTarget()
{
    const LONG width = rect.right - rect.left;
    const LONG height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0 || width > MAX_TARGET_SIDE || height > MAX_TARGET_SIDE) {
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 50,
                             L"Tischrenderer: kein Renderziel fuer den Zeichenbereich " + describeRect(rect) +
                                 L" (Breite und Hoehe muessen zwischen 1 und " + std::to_wstring(MAX_TARGET_SIDE) +
                                 L" liegen); der Tisch wird direkt gezeichnet");
        return false;
    }
    const RECT area{0, 0, width, height};
    renderTarget = new Lanthorn::RenderToTexture(area, D3DFMT_A8R8G8B8, D3DFMT_D24S8, false);
    // The first filling waits for the next render: the signals are connected after the build.
    renderTarget->recreate();
    renderTarget->draw.connect(this, &SolitaireRenderer::onRenderTargetDraw);
    renderTarget->created.connect(this, &SolitaireRenderer::onRenderTargetCreated);
    if (!renderTarget->isCreated())
        Lanthorn::logMessage(Lanthorn::LOG_KIND_WARNING, 50,
                             L"Tischrenderer: das Renderziel " + std::to_wstring(width) + L" x " +
                                 std::to_wstring(height) + L" konnte nicht angelegt werden");
    return true;
}

void SolitaireRenderer::deleteRenderTarget()
{
    delete renderTarget;
    renderTarget = nullptr;
}

void SolitaireRenderer::onRenderTargetCreated(Lanthorn::RenderToTexture& target)
{
    if (&target != renderTarget)
        return;
    drawFlags = RenderContext::FLAG_ALL;
    if (renderToTexture)
        renderTarget->render();
}

// [SECTION] Drawing

void SolitaireRenderer::render(const unsigned& flags)
{
    drawFlags = int(flags);
    if (renderToTexture && renderTarget)
        renderTarget->render();
}

void SolitaireRenderer::onRenderTargetDraw(Lanthorn::RenderToTexture& target)
{
    if (!sprite || &target != renderTarget)
        return;
    if (Lanthorn::D3DDevice* device = Lanthorn::D3DInterface::getInstance()->getDevice())
        device->clear(D3DCLEAR_TARGET, 0x00000000u, 1.0f, 0);
    if (!sprite->Begin(Lanthorn::SPRITE_ALPHABLEND))
        return;
    const Lanthorn::RectF area(0.0f, 0.0f, float(rect.right - rect.left), float(rect.bottom - rect.top));
    RenderContext context(sprite, camera, area);
    context.flags = drawFlags;
    context.layer = 0;
    RenderList list(0);
    collectTable(context, list);
    drawList(context, list);
    sprite->End();
}

void SolitaireRenderer::drawPartikel(const short& layer, const D3DXVECTOR2& offset)
{
    if (!sprite || !partikelShown())
        return;
    RenderContext context(sprite, camera, getScreenRect());
    context.flags = RenderContext::FLAG_PARTIKEL;
    context.layer = layer;
    context.offset = offset;
    RenderList list(0);
    collectPartikel(context, list);
    list.sortByDepth();
    drawList(context, list);
}

void SolitaireRenderer::collectTable(RenderContext& context, RenderList& list)
{
    Kartenmanager::getInstance()->addToRenderList(context, list);
    if ((context.flags & RenderContext::FLAG_PARTIKEL) != 0 && partikelShown())
        collectPartikel(context, list);
    list.sortByDepth();
}

void SolitaireRenderer::collectPartikel(RenderContext& context, RenderList& list)
{
    for (SolPartikel* partikel : PartikelManager::getInstance()->getLive())
        partikel->addToRenderList(context, list);
}

void SolitaireRenderer::drawList(RenderContext& context, RenderList& list)
{
    for (const RenderListEntry& entry : list.getEntries())
        if (RenderObjekt* objekt = entry.getObjekt())
            objekt->render(context);
}

bool SolitaireRenderer::partikelShown()
{
    return StyleManager::getInstance()->getPartikelSpawnMult() > 0.0f;
}

} // namespace Solitaire

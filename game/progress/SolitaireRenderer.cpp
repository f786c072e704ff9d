// Solitaire::SolitaireRenderer: the card table drawn inside the game screen's windows, directly
// or through an off-screen target, and the conversions between the screen and the table's
// drawing area.
//
// [SECTION] Construction and settings
// [SECTION] Windows
// [SECTION] Conversions
// [SECTION] Render target
// [SECTION] Drawing

#include "game/progress/SolitaireRenderer.h"

#include "engine/core/Logger.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/BaseSprite.h"
#include "engine/graphics/D3DFormat.h"
#include "engine/graphics/RenderToTexture.h"
#include "engine/graphics/Texture.h"
#include "engine/gui/GUIWindow.h"
#include "game/particles/PartikelManager.h"
#include "game/table/KartenObjekt.h"
#include "game/table/Kartenmanager.h"
#include "game/table/StyleManager.h"

#include <string>

namespace Solitaire {

namespace {

// The largest side of a render target the renderer asks the device for; larger areas are
// refused rather than allocated.
constexpr LONG MAX_TARGET_SIDE = 16384;

// The colour the filled target is drawn in: opaque white, the texture as it is.
constexpr D3DCOLOR FILL_COLOUR = 0xFFFFFFFFu;

// The particle layers: the table's (drawn with the cards) and the overlay's.
constexpr short TABLE_LAYER = PartikelManager::TABLE_LAYER;
constexpr short OVERLAY_LAYER = PartikelManager::OVERLAY_LAYER;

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
    replaceWindows(nullptr, nullptr, nullptr);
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

// [SECTION] Windows

void SolitaireRenderer::setWindows(Lanthorn::GUIWindow* draw, Lanthorn::GUIWindow* render)
{
    replaceWindows(draw, render, overlayWindow);
}

void SolitaireRenderer::setOverlayWindow(Lanthorn::GUIWindow* overlay)
{
    replaceWindows(drawWindow, renderWindow, overlay);
}

void SolitaireRenderer::replaceWindows(Lanthorn::GUIWindow* draw, Lanthorn::GUIWindow* render,
                                       Lanthorn::GUIWindow* overlay)
{
    Lanthorn::GUIWindow* const old[3] = {drawWindow, renderWindow, overlayWindow};
    // Cutting a window's connections cuts all of them, so every held window is cut first and
    // every new one connected afterwards; the new ones are referenced before the old ones go,
    // in case they are the same.
    for (Lanthorn::GUIWindow* window : old)
        if (window)
            window->afterDrawSelf.disconnect(this);
    for (Lanthorn::GUIWindow* window : {draw, render, overlay})
        if (window)
            window->addRef();
    drawWindow = draw;
    renderWindow = render;
    overlayWindow = overlay;
    for (Lanthorn::GUIWindow* window : old)
        if (window)
            window->release();
    if (drawWindow)
        drawWindow->afterDrawSelf.connect(this, &SolitaireRenderer::onDrawWindowDrawn);
    if (renderWindow)
        renderWindow->afterDrawSelf.connect(this, &SolitaireRenderer::onRenderWindowDrawn);
    if (overlayWindow)
        overlayWindow->afterDrawSelf.connect(this, &SolitaireRenderer::onOverlayWindowDrawn);
}

// [SECTION] Conversions

void SolitaireRenderer::scaleAboutWindow(D3DXVECTOR2& out, const D3DXVECTOR2& point, const bool& toTarget) const
{
    if (!drawWindow) {
        out = D3DXVECTOR2(0.0f, 0.0f);
        return;
    }
    const Lanthorn::RectF& w = drawWindow->getAbsoluteRect();
    const D3DXVECTOR2 window(w.right - w.left, w.bottom - w.top);
    const D3DXVECTOR2 area(float(rect.right - rect.left), float(rect.bottom - rect.top));
    // A window or an area of no width or height has nothing to scale by: the point stays.
    if (window.x == 0.0f || window.y == 0.0f || area.x == 0.0f || area.y == 0.0f) {
        out = point;
        return;
    }
    const D3DXVECTOR2 to = toTarget ? area : window;
    const D3DXVECTOR2 from = toTarget ? window : area;
    out = D3DXVECTOR2(w.left + (point.x - w.left) * to.x / from.x, w.top + (point.y - w.top) * to.y / from.y);
}

void SolitaireRenderer::screenToTarget(D3DXVECTOR2& out, const D3DXVECTOR2& screen) const
{
    scaleAboutWindow(out, screen, true);
}

void SolitaireRenderer::targetToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& target) const
{
    scaleAboutWindow(out, target, false);
}

void SolitaireRenderer::relativeToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& relative) const
{
    if (!drawWindow) {
        out = relative;
        return;
    }
    const Lanthorn::RectF& w = drawWindow->getAbsoluteRect();
    out = D3DXVECTOR2(w.left + (w.right - w.left) * relative.x, w.top + (w.bottom - w.top) * relative.y);
}

Lanthorn::RectF SolitaireRenderer::getScreenRect() const
{
    return drawWindow ? drawWindow->getAbsoluteRect() : getDrawingArea();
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
    drawTable(Lanthorn::RectF(0.0f, 0.0f, float(rect.right - rect.left), float(rect.bottom - rect.top)), drawFlags);
    sprite->End();
}

void SolitaireRenderer::onDrawWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn)
{
    if (!drawn || !sprite)
        return;
    if (renderToTexture) {
        if (!renderTarget)
            return;
        const Lanthorn::RectF& area = window.getAbsoluteRect();
        const Lanthorn::RectF whole(float(int(area.left)), float(int(area.top)), float(int(area.right)),
                                    float(int(area.bottom)));
        sprite->drawTextureInRect(&renderTarget->getTexture(), nullptr, whole, Lanthorn::SDP_SCALE,
                                  Lanthorn::SDP_SCALE, FILL_COLOUR);
        return;
    }
    // The render window draws the background behind the table; the table pass leaves it out.
    const int flags = renderWindow ? drawFlags & ~RenderContext::FLAG_BACKGROUND : drawFlags;
    drawTable(getDrawingArea(), flags);
}

void SolitaireRenderer::onRenderWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn)
{
    if (!drawn || !sprite)
        return;
    const Lanthorn::RectF area = renderWindow ? renderWindow->getAbsoluteRect() : getDrawingArea();
    drawTable(area, RenderContext::FLAG_BACKGROUND);
}

void SolitaireRenderer::onOverlayWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn)
{
    if (drawn)
        drawPartikel(OVERLAY_LAYER, D3DXVECTOR2(0.0f, 0.0f));
}

void SolitaireRenderer::drawPartikel(const short& layer, const D3DXVECTOR2& offset)
{
    if (!sprite || !partikelShown())
        return;
    RenderContext context(sprite, camera, getDrawingArea());
    context.flags = RenderContext::FLAG_PARTIKEL;
    context.layer = layer;
    context.offset = offset;
    RenderList list(0);
    collectPartikel(context, list);
    list.sortByDepth();
    drawList(context, list);
    PartikelManager::getInstance()->markLayerDrawn(layer, offset);
}

void SolitaireRenderer::drawTable(const Lanthorn::RectF& area, const int& flags)
{
    RenderContext context(sprite, camera, area);
    context.flags = flags;
    context.layer = TABLE_LAYER;
    RenderList list(0);
    collectTable(context, list);
    drawList(context, list);
}

Lanthorn::RectF SolitaireRenderer::getDrawingArea() const
{
    return Lanthorn::RectF(float(rect.left), float(rect.top), float(rect.right), float(rect.bottom));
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
    PartikelManager::getInstance()->addToRenderList(context, list);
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

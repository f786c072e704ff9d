#pragma once
// Solitaire::SolitaireRenderer: draws the card table, either straight away or into an
// off-screen render target that holds the whole table as one texture.
//
// [SECTION] SolitaireRenderer

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

namespace Lanthorn {
class BaseSprite;
class RenderToTexture;
} // namespace Lanthorn

namespace Solitaire {

class RenderList;
struct RenderContext;
class SolitaireCamera;

// [SECTION] SolitaireRenderer

// The card table's renderer, owned by the game application object: once per frame `render`
// lets the card manager and the particle manager put their drawables into a render list, sorts
// it by depth and draws it through the table camera with the sprite renderer. In
// render-to-texture mode it owns an off-screen target of the drawing area's size, fills it on
// each `render` and again whenever the target is rebuilt (after a lost device).
// What it does not do yet: it is not tied to any GUI window, so it neither shows the target
// inside a window, nor draws the table, its background or the overlay particles when a
// window is drawn, nor converts positions between the screen and the drawing area; until the
// windows exist the table's screen area is simply the drawing area `rect`.
class SolitaireRenderer : public Lanthorn::has_slots {
public:
    // A renderer drawing with the sprite renderer (may be null) through the camera (may be
    // null); drawing area 0, 0, 1024, 768, every kind of object, direct mode.
    SolitaireRenderer(Lanthorn::BaseSprite* sprite, SolitaireCamera* camera);
    // Deletes the render target.
    ~SolitaireRenderer() override;
    SolitaireRenderer(const SolitaireRenderer&) = delete;
    SolitaireRenderer& operator=(const SolitaireRenderer&) = delete;

    // Sets the sprite renderer the table is drawn with (null: nothing is drawn).
    void setSpriteRenderer(Lanthorn::BaseSprite* sprite);
    Lanthorn::BaseSprite* getSpriteRenderer() const { return sprite; }
    SolitaireCamera* getCamera() const { return camera; }

    // Sets the drawing area (its size is the render target's) and the mode. A target of the
    // old size is rebuilt when the mode stays on and the size changes. An area without width
    // or height cannot hold a target: it is logged and the renderer stays in direct mode.
    void setRect(const RECT& rect, const bool& renderToTexture);
    const RECT& getRect() const { return rect; }

    // Switches render-to-texture mode on (a new target of the drawing area's size) or off
    // (the target is deleted). Switching to the mode already set does nothing.
    void setRenderToTexture(const bool& on);
    bool isRenderToTexture() const { return renderToTexture; }
    // The off-screen target while render-to-texture mode is on, else null.
    Lanthorn::RenderToTexture* getRenderTarget() const { return renderTarget; }

    // Once per frame: remembers which kinds of objects to draw (the flags of RenderContext,
    // -1 for all) and, in render-to-texture mode, fills the target with the table.
    void render(const unsigned& flags);
    // The kinds of objects the next drawing takes.
    int getDrawFlags() const { return drawFlags; }

    // Draws the live particles of one layer at once, moved by the offset when they are not on
    // the table layer; nothing while the style's particle spawn multiplier is 0 or less.
    void drawPartikel(const short& layer, const D3DXVECTOR2& offset);

    // The table's area on the screen: the drawing area, as no window hosts the table yet.
    Lanthorn::RectF getScreenRect() const;

    // Slot on the target's draw signal: clears the target to transparent and draws the table
    // into it in one sprite batch. Does nothing without a sprite renderer.
    void onRenderTargetDraw(Lanthorn::RenderToTexture& target);
    // Slot on the target's created signal: draws everything into the new target at once.
    void onRenderTargetCreated(Lanthorn::RenderToTexture& target);

private:
    // Makes the target for the present drawing area and connects its signals; false (logged)
    // when the area has no size or the device cannot build the target.
    bool createRenderTarget();
    // Deletes the target, if any.
    void deleteRenderTarget();
    // Lets the card manager and, when the flags ask and the style allows, the particle
    // manager add their drawables, then sorts the list by depth.
    void collectTable(RenderContext& context, RenderList& list);
    // Lets every live particle add itself to the list.
    static void collectPartikel(RenderContext& context, RenderList& list);
    // Draws the list's objects from the lowest depth up.
    static void drawList(RenderContext& context, RenderList& list);
    // True while the style lets particles be drawn.
    static bool partikelShown();

    Lanthorn::RenderToTexture* renderTarget = nullptr;
    Lanthorn::BaseSprite* sprite = nullptr;
    SolitaireCamera* camera = nullptr;
    int drawFlags = -1;
    bool renderToTexture = false;
    RECT rect{0, 0, 1024, 768};
};

} // namespace Solitaire

#pragma once
// Solitaire::SolitaireRenderer: draws the card table, either straight away or into an
// off-screen render target that holds the whole table as one texture, inside the GUI windows
// of the game screen.
//
// [SECTION] Windows
// [SECTION] Drawing area and mode
// [SECTION] Drawing
// [SECTION] Conversions between the screen and the drawing area
// [SECTION] Slots

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

namespace Lanthorn {
class BaseSprite;
class GUIWindow;
class RenderToTexture;
} // namespace Lanthorn

namespace Solitaire {

class RenderList;
struct RenderContext;
class SolitaireCamera;

// The card table's renderer, owned by the game application object. Three GUI windows of the
// game screen host the table: the draw window (the table's area on the screen), the render
// window (the table's background) and the overlay window (the overlay particles); each time the
// GUI draws one of them, the renderer lets the card manager and the particle manager put their
// drawables into a render list, sorts it by depth and draws it through the table camera with
// the sprite renderer. In render-to-texture mode it owns an off-screen target of the drawing
// area's size, fills it on each `render` (and again whenever the target is rebuilt after a lost
// device) and shows it scaled into the draw window. It also converts positions between the
// screen and the drawing area (target coordinates), for the mouse and the tutorial arrows.
class SolitaireRenderer : public Lanthorn::has_slots {
public:
    // A renderer drawing with the sprite renderer (may be null) through the camera (may be
    // null); drawing area 0, 0, 1024, 768, every kind of object, direct mode.
    SolitaireRenderer(Lanthorn::BaseSprite* sprite, SolitaireCamera* camera);
    // Lets go of the windows and deletes the render target.
    ~SolitaireRenderer() override;
    SolitaireRenderer(const SolitaireRenderer&) = delete;
    SolitaireRenderer& operator=(const SolitaireRenderer&) = delete;

    // Sets the sprite renderer the table is drawn with (null: nothing is drawn).
    void setSpriteRenderer(Lanthorn::BaseSprite* sprite);
    Lanthorn::BaseSprite* getSpriteRenderer() const { return sprite; }
    SolitaireCamera* getCamera() const { return camera; }

    // [SECTION] Windows

    // Hosts the table in the draw window and its background in the render window (either may
    // be null). The renderer holds a reference on each and draws when the GUI draws them; the
    // windows it held before are let go first.
    void setWindows(Lanthorn::GUIWindow* drawWindow, Lanthorn::GUIWindow* renderWindow);
    // Draws the overlay particles when the GUI draws this window (null: nowhere).
    void setOverlayWindow(Lanthorn::GUIWindow* overlayWindow);
    Lanthorn::GUIWindow* getDrawWindow() const { return drawWindow; }
    Lanthorn::GUIWindow* getRenderWindow() const { return renderWindow; }
    Lanthorn::GUIWindow* getOverlayWindow() const { return overlayWindow; }

    // [SECTION] Drawing area and mode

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

    // [SECTION] Drawing

    // Once per frame, before the GUI draws: remembers which kinds of objects to draw (the
    // flags of RenderContext, -1 for all) and, in render-to-texture mode, fills the target
    // with the table. In direct mode the table is drawn when the GUI draws the draw window.
    void render(const unsigned& flags);
    // The kinds of objects the next drawing takes.
    int getDrawFlags() const { return drawFlags; }

    // Draws the live particles of one layer at once, moved by the offset when they are not on
    // the table layer, and tells the particle manager the layer was drawn this frame; nothing
    // while the style's particle spawn multiplier is 0 or less.
    void drawPartikel(const short& layer, const D3DXVECTOR2& offset);

    // [SECTION] Conversions between the screen and the drawing area

    // Target coordinates are screen coordinates scaled about the draw window's top-left corner
    // by the drawing area's size over the window's size, so the two are exact inverses. Without
    // a draw window both answer (0, 0); with a window or a drawing area of no width or height
    // (nothing to scale by) they give the point back unchanged.
    void screenToTarget(D3DXVECTOR2& out, const D3DXVECTOR2& screen) const;
    void targetToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& target) const;
    // A point given as fractions of the draw window (0, 0 its top left, 1, 1 its bottom right)
    // on the screen; without a draw window the point itself.
    void relativeToScreen(D3DXVECTOR2& out, const D3DXVECTOR2& relative) const;
    // The table's area on the screen: the draw window's rectangle, or the drawing area when
    // there is no draw window.
    Lanthorn::RectF getScreenRect() const;

    // [SECTION] Slots

    // Slots on the windows' content-drawn signals; each draws only when its window drew.
    // The draw window shows the filled target (render-to-texture mode) or the table itself,
    // without its background while a render window draws that; the render window draws the
    // background alone; the overlay window the particles of layer 1.
    void onDrawWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn);
    void onRenderWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn);
    void onOverlayWindowDrawn(Lanthorn::GUIWindow& window, const bool& drawn);

    // Slot on the target's draw signal: clears the target to transparent and draws the table
    // into it in one sprite batch. Does nothing without a sprite renderer.
    void onRenderTargetDraw(Lanthorn::RenderToTexture& target);
    // Slot on the target's created signal: draws everything into the new target at once.
    void onRenderTargetCreated(Lanthorn::RenderToTexture& target);

private:
    // Holds the three windows in place of those held so far: the old ones are cut from the
    // slots and let go, the new ones (any may be null, one window may hold several roles)
    // referenced and connected to their slots.
    void replaceWindows(Lanthorn::GUIWindow* draw, Lanthorn::GUIWindow* render, Lanthorn::GUIWindow* overlay);
    // The point scaled about the draw window's top-left corner from the window's size to the
    // drawing area's (`toTarget`) or back; see the conversions above.
    void scaleAboutWindow(D3DXVECTOR2& out, const D3DXVECTOR2& point, const bool& toTarget) const;
    // Makes the target for the present drawing area and connects its signals; false (logged)
    // when the area has no size or the device cannot build the target.
    bool createRenderTarget();
    // Deletes the target, if any.
    void deleteRenderTarget();
    // Draws the table's objects of the kinds in `flags` into the area, on the table layer,
    // inside the sprite batch that is open.
    void drawTable(const Lanthorn::RectF& area, const int& flags);
    // The drawing area `rect` as a float rectangle.
    Lanthorn::RectF getDrawingArea() const;
    // Lets the card manager and, when the flags ask and the style allows, the particle
    // manager add their drawables, then sorts the list by depth.
    void collectTable(RenderContext& context, RenderList& list);
    // Lets the particle manager add the live particles of the context's layer to the list.
    static void collectPartikel(RenderContext& context, RenderList& list);
    // Draws the list's objects from the lowest depth up.
    static void drawList(RenderContext& context, RenderList& list);
    // True while the style lets particles be drawn.
    static bool partikelShown();

    Lanthorn::RenderToTexture* renderTarget = nullptr;
    Lanthorn::GUIWindow* drawWindow = nullptr;    // "I_DRAW", one reference
    Lanthorn::GUIWindow* renderWindow = nullptr;  // "I_RenderWindow", one reference
    Lanthorn::GUIWindow* overlayWindow = nullptr; // "I_RenderWindowOverlay", one reference
    Lanthorn::BaseSprite* sprite = nullptr;
    SolitaireCamera* camera = nullptr;
    int drawFlags = -1;
    bool renderToTexture = false;
    RECT rect{0, 0, 1024, 768};
};

} // namespace Solitaire

#pragma once
// The drawing interface for textured quads, through which everything two-dimensional reaches
// the screen: cards, backgrounds, GUI windows, text, splash pictures.
//
// Two classes implement it: `D3DXSprite` (engine/graphics/D3DXSprite.h), a thin layer over a
// simple sprite drawer, and `Sprite` (engine/graphics/Sprite.h), the engine's batched
// renderer. The device interface keeps one of each in its `SpritePair`. Draws happen between
// `Begin` and `End`; the placing and fitting forms split a draw into pieces
// (engine/graphics/SpriteDrawParams.h) and draw each with `draw2D` or `DrawSprite2D`.

#include "engine/core/RectF.h"
#include "engine/core/Signals.h"
#include "engine/graphics/SpriteDrawParams.h"
#include "platform/D3DXMath.h"
#include "platform/WinTypes.h"

namespace Lanthorn {

class BaseTexture;
class DeviceTexture2D;
class Effect;

// [SECTION] Begin flags (one set for both sprites)

constexpr DWORD SPRITE_DONOTSAVESTATE = 0x1;      // do not save the device states at Begin
constexpr DWORD SPRITE_DONOTMODIFY_RENDERSTATE = 0x2; // do not set the sprite render states
constexpr DWORD SPRITE_BILLBOARD = 0x8;           // 3D quads face the camera (batched sprite)
constexpr DWORD SPRITE_ALPHABLEND = 0x10;         // alpha blending
constexpr DWORD SPRITE_SORT_TEXTURE = 0x20;       // sort 2D quads by texture
constexpr DWORD SPRITE_SORT_FRONTTOBACK = 0x40;   // sort 3D quads front to back
constexpr DWORD SPRITE_SORT_BACKTOFRONT = 0x80;   // sort 3D quads back to front
constexpr DWORD SPRITE_ALPHATEST = 0x200;         // alpha test for 3D quads (batched sprite)
constexpr DWORD SPRITE_CULL_OUTSIDE = 0x400;      // drop 2D quads wholly outside the target
constexpr DWORD SPRITE_DRAW_AT_ONCE = 0x800;      // draw each 2D quad at once, not at End

// See the file comment. Derives from `has_slots` to hear the device interface's signals.
class BaseSprite : public has_slots {
public:
    BaseSprite() = default;
    BaseSprite(const BaseSprite&) = delete;
    BaseSprite& operator=(const BaseSprite&) = delete;
    ~BaseSprite() override = default;

    // (Re)creates the device objects and connects to the device signals.
    virtual bool init() = 0;
    // Starts a batch with the Begin flags above; the batched sprite draws with `effect`, or
    // its default effect when null. True when the batch started (or, nested, was counted).
    virtual bool Begin(DWORD flags, Effect* effect = nullptr) = 0;
    // Ends a batch (the batched sprite draws what it queued).
    virtual bool End() = 0;
    // Restarts a batch interrupted by `pauseBatch`, with its flags and nesting depth.
    virtual void resumeBatch() = 0;
    // Ends the running batch for a while, remembering its nesting depth.
    virtual void pauseBatch() = 0;
    // Whether a batch is running.
    virtual bool isInBatch() const = 0;
    // Slot for the device's before-reset signal: releases device objects.
    virtual void onLostDevice() = 0;
    // Slot for the device's after-reset signal: creates them again.
    virtual void onResetDevice() = 0;

    // Draws a placed sprite, split into pieces by the modes. The source rectangle (texture
    // pixels) defaults to the texture's rectangle of use. False for a null texture; true when
    // at least one piece drew.
    virtual bool drawTexture(BaseTexture* texture, const RECT* sourceRect, const SpriteDrawParams& placement,
                             SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical, D3DCOLOR colour);
    // The same for a device texture; false when it or the source rectangle is null.
    virtual bool drawD3DTexture(DeviceTexture2D* const& texture, const RECT* sourceRect,
                                const SpriteDrawParams& placement, SpriteDrawPartMode horizontal,
                                SpriteDrawPartMode vertical, D3DCOLOR colour);
    // Draws the texture fitted into a rectangle by the modes. False for a null texture; for a
    // single clamped or stretched quad the draw's own result, else true.
    virtual bool drawTextureInRect(BaseTexture* texture, const RECT* sourceRect, const RectF& destination,
                                   SpriteDrawPartMode horizontal, SpriteDrawPartMode vertical, D3DCOLOR colour);
    // The same for a device texture; false when it or the source rectangle is null.
    virtual bool drawD3DTextureInRect(DeviceTexture2D* const& texture, const RECT* sourceRect,
                                      const RectF& destination, SpriteDrawPartMode horizontal,
                                      SpriteDrawPartMode vertical, D3DCOLOR colour);
    // Draws one quad of the source rectangle's size (default: the rectangle of use) placed by
    // D3DXMatrixTransformation2D (scaling, rotation centre, rotation in radians, translation;
    // null pointers mean none). The colour (0xAARRGGBB) multiplies the texture. False for a
    // null texture; otherwise `DrawSprite2D` with its device texture.
    virtual bool draw2D(BaseTexture* texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                        const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                        D3DCOLOR colour);
    // The same for a device texture.
    virtual bool DrawSprite2D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR2* scaling,
                              const D3DXVECTOR2* rotationCentre, float rotation, const D3DXVECTOR2* translation,
                              D3DCOLOR colour) = 0;
    // Draws one quad in 3D placed by scaling, rotation and translation about a centre.
    virtual bool drawD3D3D(DeviceTexture2D* const& texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                           const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                           const D3DXVECTOR3* centre, D3DCOLOR colour) = 0;
    // The same for a texture; the source rectangle defaults to its rectangle of use. False
    // for a null texture.
    virtual bool draw3D(BaseTexture* texture, const RECT* sourceRect, const D3DXVECTOR3* scaling,
                        const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                        const D3DXVECTOR3* centre, D3DCOLOR colour);

protected:
    // The texture's rectangle of use (for a texture that has none: its whole level 0).
    static RECT rectOfUse(BaseTexture* texture);
    // The texture's device texture, resumed when suspended; null when it has none.
    static DeviceTexture2D* deviceTextureOf(BaseTexture* texture);
};

} // namespace Lanthorn

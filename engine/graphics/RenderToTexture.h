#pragma once
// An off-screen target: a texture that drawing code draws into instead of the screen.
//
// `Lanthorn::RenderToTexture` holds a render-target texture ("RT_RENDER") and the surface its
// drawing goes to, and rebuilds both around every device loss and reset (announcing each
// rebuild with `created`, so owners can draw again what the texture showed). Its owner
// either calls `render`, which switches the device to the texture and emits `draw` for the
// connected drawing code, or brackets drawing of its own with `begin` and `end`; afterwards
// the texture draws like any other (`getTexture`). The card-table renderer draws the whole
// table into one; the bitmap-font builder draws glyphs into one and copies them out.

#include "engine/core/Signals.h"
#include "engine/devices/D3DTypes.h"
#include "engine/devices/RenderStates.h"
#include "engine/graphics/Texture.h"
#include "platform/WinTypes.h"

#include <memory>

namespace Lanthorn {

class GLRenderTarget;

class RenderToTexture : public has_slots {
public:
    // Emitted by `render` while the texture is the device's target: draw now.
    signal1<RenderToTexture&> draw;
    // Emitted every time the target has been built (after `recreate` and each device reset).
    signal1<RenderToTexture&> created;

    // A target for the rectangle (its size is the texture's; its corner the viewport's
    // origin), in `format` (0: the display format), with a depth buffer of `depthFormat`
    // (0: D24S8) when `withDepth`. Nothing is built until `recreate`.
    RenderToTexture(const RECT& rectangle, const D3DFORMAT& format, const D3DFORMAT& depthFormat, const bool& withDepth);
    // Releases the texture and the surface.
    ~RenderToTexture() override;
    RenderToTexture(const RenderToTexture&) = delete;
    RenderToTexture& operator=(const RenderToTexture&) = delete;

    // Throws away what was built and builds the target again.
    void recreate();
    // Builds texture and surface and emits `created`; silent on failure (then `isCreated`
    // stays false). Also the slot on the device's reset signal.
    void create();
    // Switches the device to the texture, emits `draw`, and switches back. Nothing unless built.
    void render();
    // Switches the device to the texture for drawing of the caller's own; false when not built.
    bool begin();
    // Switches back to the target in use before `begin`; false when not built.
    bool end();

    // The texture drawn into.
    Texture2D& getTexture() { return m_texture; }
    // The address of the surface the drawing goes to (null while not built).
    GLRenderTarget** getSurface() { return &m_surface; }
    bool isCreated() const { return m_created; }
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    // The format and depth format the target was built with (0 before).
    D3DFORMAT getBuiltFormat() const { return m_builtFormat; }
    D3DFORMAT getBuiltDepthFormat() const { return m_builtDepthFormat; }
    const D3DVIEWPORT9& getViewport() const { return m_viewport; }

    // Slot on the device's lost signal: releases texture and surface.
    void onDeviceLost();
    // Slots on the texture's own lost and reset signals.
    void onTextureLost(BaseTexture* texture);
    void onTextureReset(BaseTexture* texture);

private:
    void release();
    bool beginScene();
    bool endScene();

    std::unique_ptr<GLRenderTarget> m_target; // owns what m_surface points to
    GLRenderTarget* m_surface = nullptr;
    Texture2D m_texture;
    D3DVIEWPORT9 m_viewport{0, 0, 0, 0, 0.0f, 1.0f};
    unsigned m_width;
    unsigned m_height;
    RECT m_rectangle;
    D3DFORMAT m_format;
    D3DFORMAT m_depthFormat;
    bool m_withDepth;
    bool m_created = false;
    D3DFORMAT m_builtFormat = D3DFMT_UNKNOWN;
    D3DFORMAT m_builtDepthFormat = D3DFMT_UNKNOWN;
    // While a scene runs: the target and viewport to go back to.
    bool m_inScene = false;
    GLRenderTarget* m_previousTarget = nullptr;
    D3DVIEWPORT9 m_previousViewport{};
};

} // namespace Lanthorn

#pragma once
// Draws a scene into a render-target texture with a depth buffer of its own, and puts the
// device's outer target and viewport back afterwards.
//
// Render passes that draw the world into a texture (shadow, water, reflection, depth) make one
// per target size: `BeginScene (texture, viewport)` switches the device to the texture, with
// this object's depth buffer and the viewport given (the whole texture for null); `EndScene`
// returns to the target and viewport that were current before, and rebuilds the texture's
// smaller levels when it has D3DUSAGE_AUTOGENMIPMAP (every level is then the 2 x 2 mean of the
// one above, for R32F shadow maps as for X8R8G8B8 reflection maps). The framebuffer and its
// depth buffer are made at the first BeginScene on a texture and kept while the same texture is
// drawn into. A cube-map pass draws its six faces through one helper of the cube's edge:
// `BeginScene (cube, face, viewport)` moves the same framebuffer from face to face (see
// GLRenderTarget.h for which way round a face is drawn).
//
// What passes drawing into a texture can rely on (pinned by
// tests/engine/devices/D3DRenderToSurfaceTest.cpp):
// - Which way up: the texture holds the picture as the camera saw it, row 0 at the top, and is
//   sampled with Direct3D's texture coordinates, v = 0 at the top. A world point p seen by the
//   camera's view x projection at clip position c is found at u = c.x / c.w * 0.5 + 0.5,
//   v = 0.5 - c.y / c.w * 0.5 (what shadow and water effects compute; no extra flip).
// - Culling: GL stores a texture target upside down, which turns the winding round; the
//   device makes up for it (RenderStateShadow::applyRenderStates), so culling in a texture
//   target is the same as on the screen: a face clockwise as the camera sees it survives the
//   default D3DCULL_CCW. A mirrored view (D3DXMatrixReflect in the view, as reflection passes
//   draw) turns the winding round for real: draw it after D3DInterface::toggleCullMode and
//   toggle back afterwards, on the screen and in a texture alike.
// - User clip planes (D3DDevice::SetClipPlane) are Direct3D clip-space planes in a texture as
//   on the screen: a world plane becomes one through transpose(inverse(view x projection)).

#include "engine/devices/D3DDevice.h"
#include "engine/devices/GLTexture.h"

#include <memory>

namespace Lanthorn {

// See the file comment.
class D3DRenderToSurface {
public:
    // A helper for textures of `width` x `height`; `depthStencil` false draws without depth.
    D3DRenderToSurface(D3DDevice& device, UINT width, UINT height, D3DFORMAT format, bool depthStencil,
                       D3DFORMAT depthFormat = D3DFMT_D24X8);
    ~D3DRenderToSurface();
    D3DRenderToSurface(const D3DRenderToSurface&) = delete;
    D3DRenderToSurface& operator=(const D3DRenderToSurface&) = delete;

    // Makes the texture the device's target with the viewport (null: the whole texture).
    // D3DERR_INVALIDCALL while a scene is open, for a null texture, one that is no render
    // target or has another size than this helper's, or a viewport that does not fit.
    HRESULT BeginScene(GLTexture* surface, const D3DVIEWPORT9* viewport);
    // Makes one face of a render-target cube texture the device's target, as `BeginScene`
    // does for a 2D texture. D3DERR_INVALIDCALL as there, for a texture that is no cube and
    // for a face past the sixth.
    HRESULT BeginScene(GLTexture* cube, D3DCUBEMAP_FACES face, const D3DVIEWPORT9* viewport);
    // Puts the outer target and viewport back; with D3DUSAGE_AUTOGENMIPMAP the texture's
    // smaller levels are rebuilt (`mipFilter` is accepted for Direct3D's signature).
    // D3DERR_INVALIDCALL when no scene is open.
    HRESULT EndScene(DWORD mipFilter = 0);
    // Whether a scene is open.
    bool inScene() const { return m_inScene; }
    // Size and formats asked for.
    UINT getWidth() const { return m_width; }
    UINT getHeight() const { return m_height; }
    D3DFORMAT getFormat() const { return m_format; }

private:
    // Shared by both BeginScene: checks, finds or makes the target, switches the device.
    HRESULT begin(GLTexture* surface, bool cube, D3DCUBEMAP_FACES face, const D3DVIEWPORT9* viewport);

    D3DDevice& m_device;
    UINT m_width;
    UINT m_height;
    D3DFORMAT m_format;
    bool m_depthStencil;
    D3DFORMAT m_depthFormat;
    std::unique_ptr<GLRenderTarget> m_target;
    GLTexture* m_surface = nullptr;  // the texture `m_target` draws into, and its GL name
    unsigned m_surfaceName = 0;
    bool m_inScene = false;
    GLRenderTarget* m_outerTarget = nullptr;
    D3DVIEWPORT9 m_outerViewport{};
};

} // namespace Lanthorn

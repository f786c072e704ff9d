#pragma once
// A render-to-texture target: an OpenGL framebuffer object drawing into level 0 of a
// render-target `GLTexture`, with an optional depth and stencil buffer.
//
// The render-to-texture objects of engine/graphics create one over their texture and make it
// the device's target with `D3DDevice::SetRenderTarget`; `SetRenderTarget(nullptr)` returns to
// the back buffer. Orientation: target row 0 is the top, as on the screen, and it is stored as
// the texture's row 0, so the texture then samples the right way up with v = 0 at the top. The
// device turns the image round for texture targets (see `D3DDevice::getClipFix`).

#include "engine/graphics/D3DFormat.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>

namespace Lanthorn {

class GLTexture;

// A framebuffer over a texture; see the file comment.
class GLRenderTarget {
public:
    ~GLRenderTarget();
    GLRenderTarget(const GLRenderTarget&) = delete;
    GLRenderTarget& operator=(const GLRenderTarget&) = delete;

    // Creates a target drawing into level 0 of `texture`, which must be a render target
    // (D3DUSAGE_RENDERTARGET) and outlive the target. With `withDepth`, a depth and stencil
    // buffer of the texture's size comes with it (D24S8 whatever `depthFormat` asks, the only
    // layout GL guarantees; D16 and D24X8 simply leave the stencil unused). Needs a current GL
    // context. Null, with the reason in `error`, when the texture cannot be drawn into.
    // Return the device to another target before destroying the one it draws into.
    static std::unique_ptr<GLRenderTarget> create(GLTexture& texture, bool withDepth,
                                                  D3DFORMAT depthFormat = D3DFMT_D24S8,
                                                  std::string* error = nullptr);

    // The texture drawn into.
    GLTexture& getTexture() const { return m_texture; }
    // Size in pixels.
    UINT getWidth() const { return m_width; }
    UINT getHeight() const { return m_height; }
    // Whether it has a depth and stencil buffer.
    bool hasDepth() const { return m_depthStencil != 0; }
    // The GL framebuffer name.
    unsigned getFramebuffer() const { return m_framebuffer; }

private:
    explicit GLRenderTarget(GLTexture& texture) : m_texture(texture) {}

    GLTexture& m_texture;
    UINT m_width = 0;
    UINT m_height = 0;
    unsigned m_framebuffer = 0;
    unsigned m_depthStencil = 0;
};

} // namespace Lanthorn

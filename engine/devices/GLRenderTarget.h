#pragma once
// A render-to-texture target: an OpenGL framebuffer object drawing into level 0 of a
// render-target `GLTexture`, with an optional depth and stencil buffer.
//
// The render-to-texture objects of engine/graphics create one over their texture and make it
// the device's target with `D3DDevice::SetRenderTarget`; `SetRenderTarget(nullptr)` returns to
// the back buffer. Orientation: target row 0 is the top, as on the screen, and it is stored as
// the texture's row 0, so the texture then samples the right way up with v = 0 at the top. The
// device turns the image round for texture targets (see `D3DDevice::getClipFix`).
//
// A target can also draw into one face of a render-target cube texture (`createFace`), and move
// to another face of the same cube (`setFace`) keeping its depth buffer. Row 0 of the target is
// row 0 of the face, the face's top as Direct3D samples it, so what a camera at the centre draws
// looking along the face's axis with a 90 degree field of view, aspect 1 and Direct3D's up
// vectors (+Y for the faces +X, -X, +Z and -Z, -Z for +Y, +Z for -Y) is what a shader sampling
// the cube in those directions reads, the right way round (pinned by
// tests/engine/devices/GLCubeTargetTest.cpp).

#include "engine/devices/GLTexture.h"
#include "engine/graphics/D3DFormat.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>

namespace Lanthorn {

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
    // Creates a target drawing into level 0 of one face of `cube`, a render-target cube texture
    // that must outlive the target; depth as for `create`. Null, with the reason in `error`,
    // for another kind of texture, one that cannot be drawn into, or a face past the sixth.
    static std::unique_ptr<GLRenderTarget> createFace(GLTexture& cube, D3DCUBEMAP_FACES face, bool withDepth,
                                                      D3DFORMAT depthFormat = D3DFMT_D24S8,
                                                      std::string* error = nullptr);
    // Draws into another face of the same cube from now on (the depth buffer stays). False
    // for a target over a 2D texture or a face past the sixth.
    bool setFace(D3DCUBEMAP_FACES face);
    // The cube face drawn into (D3DCUBEMAP_FACE_POSITIVE_X for a 2D texture), and whether the
    // texture is a cube.
    D3DCUBEMAP_FACES getFace() const { return m_face; }
    bool isCubeFace() const { return m_cube; }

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
    // Makes the framebuffer with `colourTarget` (GL_TEXTURE_2D or a cube face) as colour.
    static std::unique_ptr<GLRenderTarget> build(GLTexture& texture, unsigned colourTarget, bool withDepth,
                                                 std::string* error);

    GLTexture& m_texture;
    D3DCUBEMAP_FACES m_face = D3DCUBEMAP_FACE_POSITIVE_X;
    bool m_cube = false;
    UINT m_width = 0;
    UINT m_height = 0;
    unsigned m_framebuffer = 0;
    unsigned m_depthStencil = 0;
};

} // namespace Lanthorn

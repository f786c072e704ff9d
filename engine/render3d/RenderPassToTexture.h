#pragma once
// The to-texture pass ("RENDERPASS" with "TYPE" "TO_TEXTURE"): draws its objects into an
// A8R8G8B8 texture of its own instead of the screen.
//
// "SIZE_TEXTURE" gives the picture's width, or width and height ("300 200"); the texture is
// that size with each side rounded up to a power of two, and the pass draws into its top-left
// width x height corner (a viewport of the size asked for). A side below 1 keeps the default
// 512, and one above MAX_TO_TEXTURE_SIZE or the device's texture limit is cut to the
// smaller of them, each with a log line naming the file and line. The texture is made at the
// first render, never at load, dropped on deactivation and before a device reset.

#include "engine/devices/RenderStates.h"
#include "engine/render3d/RenderPass.h"

#include <memory>

namespace Lanthorn {

class D3DRenderToSurface;
class GLTexture;

// The largest side "SIZE_TEXTURE" may ask for.
constexpr UINT MAX_TO_TEXTURE_SIZE = 4096;

class RenderPassToTexture : public RenderPass {
public:
    // A to-texture pass from its element (see the file comment).
    RenderPassToTexture(XMLNode& element, RenderManager& manager);
    // Releases the texture.
    ~RenderPassToTexture() override;

    // Drops the texture on deactivation (it is made again at the next render).
    void setActive(bool active) override;
    // Clears the picture to opaque white and draws the pass's objects into it for the camera.
    void render(Camera* camera) override;

    // The picture (null before the first render and while inactive).
    GLTexture* getTexture() const { return m_texture.get(); }
    // The size asked for (after the caps); the texture has them rounded up to powers of two.
    UINT getWidth() const { return m_width; }
    UINT getHeight() const { return m_height; }
    // The viewport drawn into.
    const D3DVIEWPORT9& getViewport() const { return m_viewport; }
    bool areTargetsCreated() const { return m_targetsCreated; }

private:
    // Reads one side of "SIZE_TEXTURE": below 1 keeps `side`, above the cap is cut to it.
    void readSide(const std::wstring& text, UINT& side, const XMLNode& element, const std::wstring& file);
    void createTargets();
    void releaseTargets();

    bool m_targetsCreated = false;
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    std::unique_ptr<GLTexture> m_texture;
    D3DVIEWPORT9 m_viewport{};
    UINT m_width = 512;
    UINT m_height = 512;
    has_slots m_slots; // device signals
};

} // namespace Lanthorn

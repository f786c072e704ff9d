#pragma once
// Linear-depth passes: the linear-depth pass ("RENDERPASS" with "TYPE" "DEPTH_LINEAR") and the
// render manager's depth-buffer pass "ZBUFFER".
//
// Both hand every effect they start the depth range "g_depth" (two floats, near and far), so
// that the objects' "RenderDepthLinear" permutations (technique T_DEPTH_LINEAR) write the view
// distance v as (v - near) / (far - near) into red. The linear-depth pass takes the range from
// "MIN" and "MAX", or with "FROMCAMERA" (the default) from the camera's near and far.
//
// The depth-buffer pass draws every object the camera sees into a 16-bit (L16) image of the
// quality's target edge, at most every 250 ms while the camera stands still, and copies it to
// system memory only when somebody reads it. `readDepthAt` answers the world point under a
// screen point (u, v from the top-left corner); cameras use it for their focal distance. The
// image keeps the near and far it was drawn with and the camera's matrices of that moment, so
// a read decodes with them even after the camera changed. The images are made at the first
// render, never at load, and dropped before a device reset.
//
// [SECTION] RenderPassDepthLinear
// [SECTION] RenderPassZBuffer

#include "engine/devices/RenderStates.h"
#include "engine/graphics/Texture.h"
#include "engine/render3d/RenderPass.h"

#include <memory>

namespace Lanthorn {

class D3DRenderToSurface;
class GLTexture;

// [SECTION] RenderPassDepthLinear

class RenderPassDepthLinear : public RenderPass {
public:
    // A linear-depth pass from its element: "MIN", "MAX" (a range that is no finite one with
    // MIN below MAX is logged and the defaults 0 and 10 are kept) and "FROMCAMERA".
    RenderPassDepthLinear(XMLNode& element, RenderManager& manager);
    ~RenderPassDepthLinear() override;

    // With "FROMCAMERA" takes the camera's near and far as the range, then draws.
    void render(Camera* camera) override;

    float getMinDepth() const { return m_depth[0]; }
    float getMaxDepth() const { return m_depth[1]; }
    bool isFromCamera() const { return m_fromCamera; }

private:
    float m_depth[2] = {0.0f, 10.0f}; // "g_depth": minimum, maximum
    bool m_fromCamera = true;
    has_slots m_slots; // the own effectChanged
};

// [SECTION] RenderPassZBuffer

class RenderPassZBuffer : public RenderPass {
public:
    // Emitted when the system-memory copy of the depth image has been refreshed.
    signal1<Texture2D*> depthTextureUpdated;

    // The depth-buffer pass "ZBUFFER": technique T_DEPTH_LINEAR, quality 3, every 250 ms.
    explicit RenderPassZBuffer(RenderManager& manager);
    ~RenderPassZBuffer() override;

    // Draws the depth image for the camera, unless the camera's matrices are those of the last
    // image and less than 250 ms have passed (and not forced).
    void render(Camera* camera) override;
    // Releases the images on deactivation.
    void setActive(bool active) override;

    // The system-memory copy of the depth image, refreshed first when it is older than the
    // image; empty before the first render.
    Texture2D& getDepthTexture();
    // The world point under the screen point (u, v in [0, 1), from the top-left corner) in
    // `out`. A `renderMode` of 0 renders first by the 250 ms rule, above 0 renders in any
    // case, below 0 reads the last image. False (out untouched) without an image, outside
    // [0, 1) or when the read fails.
    bool readDepthAt(D3DXVECTOR3& out, Camera* camera, const D3DXVECTOR2& screen, int renderMode);

    // The depth range of the last image.
    float getNear() const { return m_depth[0]; }
    float getFar() const { return m_depth[1]; }
    // The GPU image (null before the first render) and its edge.
    GLTexture* getDepthTarget() const { return m_depthTexture.get(); }
    bool areTargetsCreated() const { return m_targetsCreated; }
    // Renders so far that drew an image (for tests and the benchmark).
    unsigned getImagesDrawn() const { return m_imagesDrawn; }
    // Copies of the image to system memory so far.
    unsigned getCopiesMade() const { return m_copiesMade; }

private:
    void createTargets();
    void releaseTargets();

    float m_depth[2] = {0.0f, 1.0f}; // "g_depth": near, far of the last image
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    std::unique_ptr<GLTexture> m_depthTexture;
    Texture2D m_copy;
    bool m_targetsCreated = false;
    bool m_hasImage = false;
    D3DVIEWPORT9 m_viewport{};
    bool m_copyDirty = true;
    bool m_forceRender = false;
    D3DXMATRIX m_projection;
    D3DXMATRIX m_inverseView;
    unsigned m_imagesDrawn = 0;
    unsigned m_copiesMade = 0;
    has_slots m_slots; // device signals and the own effectChanged
};

} // namespace Lanthorn

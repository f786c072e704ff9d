#pragma once
// The forward-shading stage of the render manager: one full-screen target and two lists of
// render passes.
//
// List 0 holds the passes that run while deferred shading is off, list 1 those that run while
// it is on; the passes of the active list hold one activation from the renderer, so their own
// targets exist, and switching deferred shading moves the activations from one list to the
// other (adding the new ones first, so a pass in both lists never loses its targets). The
// render manager embeds one, fills its lists from the render-pass file and configures it from
// the "FORWARD_RENDERING" block.
//
// The target follows the device (dropped before a reset, made again after it) and the
// manager's target size. It takes GPU storage only at first use (`getTarget`), so a program
// that never draws through it pays nothing for it.

#include "engine/core/Signals.h"
#include "engine/graphics/D3DFormat.h"

#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class D3DInterface;
class GLRenderTarget;
class GLTexture;
class RenderManager;
class RenderPass;
class SceneGraph;
class XMLNode;

class ForwardRenderer : public has_slots {
public:
    // A renderer for the manager with the default settings; builds its target once the
    // device exists.
    explicit ForwardRenderer(RenderManager& manager);
    // Releases the target; the passes are not released (the lists hold no references).
    ~ForwardRenderer() override;
    ForwardRenderer(const ForwardRenderer&) = delete;
    ForwardRenderer& operator=(const ForwardRenderer&) = delete;

    // Reads the "FORWARD_RENDERING" block: "CLEAR_COLOR", "USE_ALPHA", "ENABLE".
    void load(XMLNode& node);
    // Sets the target up at the manager's target size (nothing when it is, or while the
    // renderer is disabled); its storage is made at first use.
    void createTarget();
    // Gives the target back.
    void releaseTarget();
    // Switches the renderer on (its target is made again) or off (its target goes).
    void setEnabled(bool enabled);
    // Takes the HDR mode; a change of the forward bit (1) rebuilds an existing target.
    void setHDRMode(int mode);
    // Stores the scene graph.
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }

    // Adds the manager's pass of that name to list 0, 1 or the active one (-1).
    void addRenderPass(const std::wstring& name, int list);
    // Adds a pass to a list once; a pass added to the active list is activated.
    void addRenderPass(RenderPass* pass, int list);
    // Takes every entry of a pass out of a list; the active list's pass loses its activation.
    void removeRenderPass(RenderPass* pass, int list);
    // Empties a list, deactivating its passes when it is the active one.
    void clearRenderPasses(int list);
    // Makes list 1 (true) or list 0 the active one, moving the activations.
    void setDeferredActive(bool active);

    // The texture the forward stage draws into; made now when it has no storage yet. Null
    // while no target is set up, or when it cannot be made (then the target is given up until
    // the next rebuild).
    GLTexture* getTarget();
    // The surface (framebuffer) over the target; made like `getTarget`.
    GLRenderTarget* getSurface();

    // Whether the target is set up (its storage may still wait for first use).
    bool isTargetCreated() const { return m_targetCreated; }
    // Whether the target has GPU storage.
    bool hasTargetStorage() const { return m_texture != nullptr; }
    // The format and size the target is set up with.
    D3DFORMAT getTargetFormat() const { return m_targetFormat; }
    int getTargetWidth() const { return m_targetWidth; }
    int getTargetHeight() const { return m_targetHeight; }
    const std::vector<RenderPass*>& getRenderPasses(int list) const { return list == 0 ? m_forward : m_deferred; }
    bool isDeferredActive() const { return m_deferredActive; }
    bool isEnabled() const { return m_enabled; }
    bool usesAlpha() const { return m_useAlpha; }
    int getHDRMode() const { return m_hdrMode; }
    // The clear colour as r, g, b, a from 0 to 1.
    const float* getClearColour() const { return m_clearColour; }

    // Slots: the device's reset, creation and the manager's target size.
    void onDeviceLost() { releaseTarget(); }
    void onDeviceReset() { createTarget(); }
    void onDeviceCreated() { createTarget(); }
    void onTargetSizeChanged(RenderManager& manager);

private:
    std::vector<RenderPass*>& chooseList(int list);
    bool isActiveList(int list) const;
    bool makeStorage();

    int m_hdrMode = 0;
    bool m_deferredActive = false;
    D3DInterface* m_d3d;
    std::unique_ptr<GLTexture> m_texture;
    std::unique_ptr<GLRenderTarget> m_surface;
    SceneGraph* m_sceneGraph = nullptr;
    bool m_targetCreated = false;
    std::vector<RenderPass*> m_forward;
    std::vector<RenderPass*> m_deferred;
    RenderManager* m_renderManager;
    float m_clearColour[4] = {128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f};
    bool m_enabled = true;
    bool m_useAlpha = true;
    D3DFORMAT m_targetFormat = D3DFMT_UNKNOWN;
    int m_targetWidth = 0;
    int m_targetHeight = 0;
};

} // namespace Lanthorn

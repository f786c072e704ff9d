#pragma once
// The owner of everything the 3D pipeline renders with.
//
// The render manager holds the named render passes and post effects of the render-pass file,
// the string mappings through which the console and the file address post-effect parameters,
// and four embedded renderers: forward, deferred, high-dynamic-range and post-effect. The
// engine object builds one at start-up (width and height -1: full-screen targets follow the
// display) and hands it the scene graph; the game reads "data\GUI\renderpass.rp" into it once
// (`load`) and asks `getTargetSize` every frame. Everything else reaches it through lookups by
// name, quality and skip-level changes, the device's reset signals and its renderers' signals.
//
// Loading is forgiving: what the file names but does not define is skipped, and each such
// thing (an unknown pass kind, a name that finds nothing, a second pass of a name, a value
// that is no finite number) gets a log line naming the file, the line and the element.
//
// [SECTION] Types
// [SECTION] RenderManager

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Signals.h"
#include "engine/graphics/D3DFormat.h"
#include "engine/render3d/DeferredRenderer.h"
#include "engine/render3d/ForwardRenderer.h"
#include "engine/render3d/HDRRenderer.h"
#include "engine/render3d/PostEffect.h"
#include "engine/render3d/PostEffectRenderer.h"
#include "engine/render3d/RenderPass.h"
#include "platform/D3DXMath.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Lanthorn {

class D3DInterface;
class RenderPassZBuffer;
class SceneGraph;
class XMLNode;

// [SECTION] Types

// The depth-stencil surface the render manager keeps on request: its size and format. The
// device has no free-standing depth-stencil surfaces yet, so it holds no GPU storage; nothing
// binds it.
struct DepthStencilSurface {
    int width = 0;
    int height = 0;
    D3DFORMAT format = D3DFMT_D24S8;
};

// One parameter a mapping reaches: a post effect and its parameter's name.
struct StringMappingEntry {
    PostEffect* effect = nullptr;
    std::wstring param;
};

// [SECTION] RenderManager

class RenderManager : public ConsoleCommandReceiver {
public:
    // Emitted with the new skip level when it changes.
    signal1<unsigned long> skipPostEffectsChanged;
    // Emitted with the new shadow quality when it changes.
    signal1<MyQuality> shadowQualityChanged;
    // Emitted with the new water quality when it changes.
    signal1<MyQuality> waterQualityChanged;
    // Emitted after a display-size change when a full-screen dimension follows the display.
    signal1<RenderManager&> targetSizeChanged;

    // A manager whose full-screen targets are `width` x `height` pixels (-1: the display's).
    RenderManager(const int& width, const int& height);
    // Gives back the passes, post effects and surfaces, then the renderers.
    ~RenderManager() override;
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Creates and activates the passes and post effects of a render-pass file's root and
    // hands the renderer blocks on; `file` names the file in log lines. Adds to what exists.
    void load(XMLNode& root, const std::wstring& file = std::wstring());
    // The size of full-screen targets: the stored one, or the display's where it is -1.
    void getTargetSize(int& width, int& height) const;
    // Hands the scene graph to every pass, post effect and renderer.
    void setSceneGraph(SceneGraph* sceneGraph);
    SceneGraph* getSceneGraph() const { return m_sceneGraph; }

    // The first pass of the name (exact), null when none.
    RenderPass* findRenderPass(const std::wstring& name) const;
    // The first post effect (or child of one) of the name, null when none.
    PostEffect* findPostEffect(const std::wstring& name) const;
    // Puts a post effect into the active chain, ordered by priority (nothing when it is).
    void activatePostEffect(PostEffect* effect);
    // Takes a post effect out of the active chain; its targets go in any case.
    void deactivatePostEffect(PostEffect* effect);
    // Adds a pass to the overlay list and activates it (once per pass).
    void addOverlayPass(RenderPass* pass);

    // Hands the quality to the shadow passes and the deferred lights.
    void setShadowQuality(MyQuality quality);
    // Hands the quality to the water and reflection passes.
    void setWaterQuality(MyQuality quality);
    // Sets the post-effect skip level on every active effect.
    void setSkipPostEffects(unsigned level);
    // Sets the HDR mode; the renderers follow.
    void setHDRMode(int mode);

    // Sets a mapped parameter on every effect the mapping reaches; false when the name is no
    // mapping or an effect refused.
    bool setMappedParamFloat(const std::wstring& name, float value);
    bool setMappedParamVector(const std::wstring& name, const D3DXVECTOR4& value);
    bool setMappedParamMatrix(const std::wstring& name, const D3DXMATRIX& value);
    // Reads a mapped parameter (the last entry's value); false when the name is no mapping.
    bool getMappedParamFloat(const std::wstring& name, float& out) const;
    bool getMappedParamVector(const std::wstring& name, D3DXVECTOR4& out) const;
    // Every parameter the mappings reach, mappings in the order they were made.
    std::vector<PostEffectParamDescription> getMappedParams() const;

    // The depth-buffer pass, made and activated on the first call.
    RenderPassZBuffer& getZBufferPass();
    // Stores the depth-stencil settings and builds the surface again (when `create`).
    void setDepthStencil(bool create, int format);

    DeferredRenderer& getDeferredRenderer() { return m_deferredRenderer; }
    ForwardRenderer& getForwardRenderer() { return m_forwardRenderer; }
    HDRRenderer& getHDRRenderer() { return m_hdrRenderer; }
    PostEffectRenderer& getPostEffectRenderer() { return m_postEffectRenderer; }
    const std::vector<RenderPass*>& getRenderPasses() const { return m_passes; }
    const std::vector<RenderPass*>& getOverlayPasses() const { return m_overlayPasses; }
    const std::vector<PostEffect*>& getPostEffects() const { return m_postEffects; }
    unsigned getSkipPostEffects() const { return m_skipLevel; }
    int getShadowQuality() const { return m_shadowQuality; }
    int getWaterQuality() const { return m_waterQuality; }
    bool getStretchToOriginal() const { return m_stretch; }
    bool getCreateDepthStencil() const { return m_createDepthStencil; }
    int getDepthStencilFormat() const { return m_depthStencilFormat; }
    const DepthStencilSurface* getDepthStencilSurface() const { return m_depthStencil.get(); }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    // The render-pass file being loaded (empty outside `load`), for the passes' log lines.
    const std::wstring& getLoadingFile() const { return m_file; }

    // Slots on the renderers and the device.
    void onHDRModeChanged(unsigned long mode);
    void onDeferredEnabledChanged(bool enabled);
    void onDeviceLost();
    void onDeviceReset();
    void onDisplayResized(const unsigned& width, const unsigned& height);

private:
    struct Mapping {
        std::wstring name;
        std::vector<StringMappingEntry> entries;
    };

    RenderPass* createRenderPass(XMLNode& element, const std::wstring& where);
    PostEffect* createPostEffect(XMLNode& element, const std::wstring& where);
    void addLoadedPass(RenderPass* pass, const std::wstring& where, int line);
    void readPassList(XMLNode& root, const wchar_t* key, int list);
    void readPostEffectList(XMLNode& root, const wchar_t* key, bool activate);
    void readStringMappings(XMLNode& root);
    void applyInitialValues(XMLNode& element, const std::wstring& mapping, const std::wstring& where);
    void sortActiveList();
    void releaseDepthStencil() { m_depthStencil.reset(); }
    void createDepthStencil();
    Mapping* findMapping(const std::wstring& name);
    const Mapping* findMapping(const std::wstring& name) const;
    void logProblem(int line, const std::wstring& where, const std::wstring& message) const;

    int m_width;
    int m_height;
    std::vector<RenderPass*> m_passes;
    // The pass of each name: a later pass of a name replaces the earlier, so there is one.
    std::unordered_map<std::wstring, RenderPass*> m_passByName;
    std::vector<RenderPass*> m_overlayPasses;
    RenderPassZBuffer* m_zBufferPass = nullptr;
    std::vector<PostEffect*> m_postEffects;
    std::vector<Mapping> m_mappings; // in the order they were made
    std::unordered_map<std::wstring, size_t> m_mappingIndex;
    SceneGraph* m_sceneGraph = nullptr;
    D3DInterface* m_d3d;
    unsigned m_skipLevel = 0;
    int m_shadowQuality = 4;
    int m_waterQuality = 4;
    bool m_stretch = true;
    ForwardRenderer m_forwardRenderer;
    DeferredRenderer m_deferredRenderer;
    HDRRenderer m_hdrRenderer;
    PostEffectRenderer m_postEffectRenderer;
    bool m_createDepthStencil = false;
    int m_depthStencilFormat = D3DFMT_D24S8;
    std::unique_ptr<DepthStencilSurface> m_depthStencil;
    std::wstring m_file; // the file being loaded, for log lines
};

} // namespace Lanthorn

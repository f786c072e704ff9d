#pragma once
// Shadow passes: the shadow pass ("SHADOW") and the parallel-split shadow-map pass
// ("SHADOW_MAP").
//
// Both split the camera's depth range into slices (at most MAX_SHADOW_SPLITS), farthest first,
// and draw the shadow casters of each slice into a depth map seen from a light camera placed
// along the light's direction; an inner plain pass (technique T_DEPTH, names: the outer pass's
// name and "CAST") draws the casters. The shadow pass then draws its receivers (its name and
// "RECEIVE") for each slice with that slice's map, cut to the slice by the user clip planes 0
// and 1; its quality sets the map edge (1024, 2048, 4096), and a device that cannot make the
// map steps the quality down until it can (quality 0 draws the receivers unshadowed). The
// shadow-map pass only makes the maps: one per slice, into the surfaces its user hands it
// (`setSplitTargets`), with one light matrix per slice for the user to read back.
//
// The "PSSM" child of a pass element holds the light distance "LIGHTDIST", the light
// camera's near offset "ZMIN_OFFSET", its field of view "LIGHT_FOV", the slice weight
// "LAMBDA" (0 even slices, 1 logarithmic) and the number of slices "SPLITS".
//
// [SECTION] Split settings
// [SECTION] RenderPassShadow
// [SECTION] RenderPassPSSMShadowMap

#include "engine/core/XMLNode.h"
#include "engine/devices/RenderStates.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderPass.h"

#include <array>
#include <memory>
#include <vector>

namespace Lanthorn {

class D3DRenderToSurface;
class GLTexture;

// [SECTION] Split settings

// The most slices a shadow pass draws; "SPLITS" above it is cut to it.
constexpr int MAX_SHADOW_SPLITS = 8;

// The distances of the slices: out[0] = nearDistance, out[splits] = farDistance, and between
// them lambda x near x (far / near)^(i / splits) + (1 - lambda) x (near + i / splits x
// (far - near)), lambda clamped into 0..1. `splits` must lie in 1..MAX_SHADOW_SPLITS.
void calcSplitDistances(float* out, int splits, float nearDistance, float farDistance, float lambda);

// The "PSSM" keys both shadow passes read.
struct ShadowSplitSettings {
    float lightDistance = 10000.0f; // "LIGHTDIST"
    float nearOffset = 1000.0f;     // "ZMIN_OFFSET"
    float lightFov = 45.0f;         // "LIGHT_FOV", degrees
    int splits = 2;                 // "SPLITS", 1..MAX_SHADOW_SPLITS
    float lambda = 0.5f;            // "LAMBDA"
};

// Reads the keys of a "PSSM" element into the settings; a "SPLITS" outside 1..MAX_SHADOW_SPLITS
// is brought into it, and a float that is no finite number or makes no light camera ("LIGHTDIST"
// up to 0, a negative "ZMIN_OFFSET", "LIGHT_FOV" outside 0.1..179) is refused, each with a log
// line naming `file` and the element's line.
void readShadowSplitSettings(const XMLNode& pssm, ShadowSplitSettings& settings, const std::wstring& file);

// [SECTION] RenderPassShadow

class RenderPassShadow : public RenderPass {
public:
    // A shadow pass from its element: "SHADOW_QUALITY" (a quality word), "SHADOWCAMERA_ZOOM",
    // "SHADOWCAMERA_DIST" and the "PSSM" child. Its technique is T_SHADOW whatever
    // "TECHNIQUE" says.
    RenderPassShadow(XMLNode& element, RenderManager& manager);
    ~RenderPassShadow() override;

    // Stores the scene graph, hands it to the casters pass and makes the targets.
    void setSceneGraph(SceneGraph* sceneGraph) override;
    // Makes (true) or releases (false) the targets; the casters pass follows the activation.
    void setActive(bool active) override;
    // Draws the receivers slice by slice with the casters' shadows; without targets or at
    // quality 0 it draws them unshadowed.
    void render(Camera* camera) override;
    // Takes the quality and makes the targets again at its map edge.
    void setQuality(MyQuality quality);

    // Whether the targets exist (at quality 0: whether the pass needs none).
    bool areTargetsCreated() const { return m_targetsCreated; }
    // The shadow map ("g_ShadowTexture"), null when none exists.
    GLTexture* getShadowMap() const { return m_shadowMap.get(); }
    // The edge of the shadow map in texels (0 when none exists).
    UINT getMapEdge() const;
    // The view-to-light projection of the slice drawn last ("g_ViewToLightProj").
    const D3DXMATRIX& getViewToLightProjection() const { return m_viewToLightProj; }
    // The "PSSM" keys as read.
    const ShadowSplitSettings& getSplitSettings() const { return m_settings; }
    // "ENABLE" of the "PSSM" child; kept only, the render always splits.
    bool isSplitEnabled() const { return m_splitEnable; }
    // The camera "SHADOWCAMERA_ZOOM" and "SHADOWCAMERA_DIST" set up; the render does not use it.
    DirectionalCamera& getDirectionalCamera() { return m_directionalCamera; }
    // The camera the maps are drawn from.
    LookAtCamera& getLightCamera() { return m_lightCamera; }
    // The inner pass that draws the casters (technique T_DEPTH).
    RenderPass& getDepthPass() { return m_depthPass; }

private:
    void createTargets();
    void releaseTargets();
    void onDeviceLost();
    void onDeviceReset();
    void onEffectChanged(RenderPass& pass, Effect* effect, Effect* previous);
    void renderSlices(Camera& camera, std::vector<BaseObjekt*>& receivers);
    void renderUnshadowed(Camera* camera);

    DirectionalCamera m_directionalCamera;
    LookAtCamera m_lightCamera;
    bool m_targetsCreated = false;
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    std::unique_ptr<GLTexture> m_shadowMap; // level 0 is the surface drawn into
    D3DVIEWPORT9 m_viewport{};
    D3DXMATRIX m_viewToLightProj;
    RenderPass m_depthPass;
    bool m_splitEnable = true;
    ShadowSplitSettings m_settings;
};

// [SECTION] RenderPassPSSMShadowMap

class RenderPassPSSMShadowMap : public RenderPass {
public:
    // A shadow-map pass from its element: the "PSSM" child with "TOGGLE_CULL" besides the
    // split keys. Its technique is T_SHADOW whatever "TECHNIQUE" says.
    RenderPassPSSMShadowMap(XMLNode& element, RenderManager& manager);
    ~RenderPassPSSMShadowMap() override;

    // Stores the scene graph and hands it to the casters pass.
    void setSceneGraph(SceneGraph* sceneGraph) override;
    // Makes (true) or releases (false) the render-to-surface helper; the casters pass follows.
    void setActive(bool active) override;
    // Draws the casters of each slice into its surface and keeps each slice's light matrix.
    void render(Camera* camera) override;

    // What the pass draws into: surface i takes slice i (R32F render targets of mapEdge x
    // mapEdge, not owned; fewer surfaces than "SPLITS" draw fewer slices), the direction in
    // which the light travels, and the maps' edge in texels. Until a user hands them the pass
    // has nothing to draw into and draws nothing.
    void setSplitTargets(const std::vector<GLTexture*>& surfaces, const D3DXVECTOR3& lightDirection, int mapEdge);

    // Whether the render-to-surface helper exists.
    bool areTargetsCreated() const { return m_targetsCreated; }
    // The slices drawn by the last render (at most the number of surfaces).
    int getSplits() const { return m_settings.splits; }
    // The slice weight, clamped into 0..1 by the first render.
    float getLambda() const { return m_settings.lambda; }
    // "TOGGLE_CULL": whether the casters draw with the cull mode swapped.
    bool getToggleCull() const { return m_toggleCull; }
    // The "PSSM" keys, with the slices and weight the last render kept.
    const ShadowSplitSettings& getSplitSettings() const { return m_settings; }
    // Per slice: light view x light projection, from the last render.
    const std::vector<D3DXMATRIX>& getSplitMatrices() const { return m_splitMatrices; }
    // The split distances of the last render (getSplits() + 1 of them).
    const float* getSplitDistances() const { return m_splitDistances.data(); }
    // The inner pass that draws the casters (technique T_DEPTH).
    RenderPass& getDepthPass() { return m_depthPass; }

private:
    void createTargets();
    void releaseTargets();
    void onDeviceLost();
    void onDeviceReset();

    LookAtCamera m_lightCamera;
    bool m_targetsCreated = false;
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    std::vector<GLTexture*> m_splitSurfaces;
    std::vector<D3DXMATRIX> m_splitMatrices;
    D3DVIEWPORT9 m_viewport{};
    RenderPass m_depthPass;
    ShadowSplitSettings m_settings;
    std::array<float, MAX_SHADOW_SPLITS + 1> m_splitDistances{};
    D3DXVECTOR3 m_lightDirection{0.0f, -1.0f, 0.0f};
    int m_mapEdge = 0;
    bool m_toggleCull = true;
};

} // namespace Lanthorn

#pragma once
// Planar mirrors: the reflection pass ("REFLECTION") and the water pass ("WATER").
//
// The reflection pass finds the mirrors (`ReflektionObjekt`) among its visible objects, draws
// the scene mirrored in each one's plane into a reflection texture through an inner pass, and
// then draws its compose objects with that texture. The water pass does the same for water
// objects (`WaterObjekt` and its kinds) and, at medium and high quality, also draws a depth
// image and a refraction image of what lies below the water plane, then draws the water
// surfaces with the three textures. The shaders find the textures as "g_ReflectionMap",
// "g_RefractionMap" and "g_DepthMap" and project them with "g_TexProj" (the object's world
// matrix x the camera's view-projection x the texture bias).
//
// Objects take part through their render-pass names: a pass named P draws the mirrored scene
// from the objects of (P, "REFLECTION"), the refracted one from (P, "REFRACTION"), the depth
// image from (P, "DEPTH"), and composes (P, "COMPOSE") for mirrors or (P, "WATER") for water.
//
// Targets: square X8R8G8B8 textures with a mip chain, sized by the water quality from the
// display (`qualityTargetEdge`). They are set up while the pass is active (and again after a
// device reset or a quality change) and take GPU storage at the first render that needs them.
// When the device refuses them, the quality steps down until they can be made; at quality 0
// the passes only compose, with null textures.
//
// [SECTION] MirrorTargets
// [SECTION] RenderPassReflection
// [SECTION] RenderPassWater

#include "engine/core/Signals.h"
#include "engine/devices/RenderStates.h"
#include "engine/render3d/RenderPass.h"

#include <memory>
#include <vector>

namespace Lanthorn {

class D3DInterface;
class D3DRenderToSurface;
class GLTexture;
class WaterObjekt;
class XMLNode;

// [SECTION] MirrorTargets

// The square targets of a mirror pass and the one render-to-surface helper they share.
class MirrorTargets {
public:
    // Targets for `count` images.
    explicit MirrorTargets(int count);
    ~MirrorTargets();
    MirrorTargets(const MirrorTargets&) = delete;
    MirrorTargets& operator=(const MirrorTargets&) = delete;

    // Sets the targets up for the quality from the display's size; no storage yet.
    void setUp(D3DInterface& d3d, int quality);
    // Drops the set-up and the storage.
    void release();
    // Makes the storage when it is missing; when the device refuses, `quality` steps down and
    // the smaller edge is tried, down to 0. True when the images can be drawn.
    bool makeStorage(D3DInterface& d3d, int& quality);

    // Whether the targets are set up, their edge (0 at quality 0) and whether they have storage.
    bool isSetUp() const { return m_setUp; }
    unsigned getEdge() const { return m_edge; }
    bool hasStorage() const { return !m_textures.empty() && m_textures[0] != nullptr; }
    // Image `index` (null without storage), the helper and the viewport that draw into them.
    GLTexture* getTexture(int index) const { return m_textures[size_t(index)].get(); }
    D3DRenderToSurface* getRenderToSurface() const { return m_renderToSurface.get(); }
    const D3DVIEWPORT9& getViewport() const { return m_viewport; }

private:
    void releaseStorage();

    bool m_setUp = false;
    unsigned m_edge = 0;
    std::unique_ptr<D3DRenderToSurface> m_renderToSurface;
    std::vector<std::unique_ptr<GLTexture>> m_textures;
    D3DVIEWPORT9 m_viewport{};
};

// [SECTION] RenderPassReflection

class RenderPassReflection : public RenderPass {
public:
    // A reflection pass from its element: the base keys and "QUALITY" (a quality word).
    RenderPassReflection(XMLNode& element, RenderManager& manager);
    // Releases the targets.
    ~RenderPassReflection() override;

    // Stores the scene graph, sets the targets up and hands the graph to the inner pass.
    void setSceneGraph(SceneGraph* sceneGraph) override;
    // Activates (true) or deactivates the inner pass and sets up or releases the targets.
    void setActive(bool active) override;
    // Draws the mirrored scene for each mirror of the list, then the compose objects with it.
    void render(Camera* camera) override;
    // Takes the quality; when it changed the targets are set up again for the new size.
    void setQuality(MyQuality quality);

    // What the pass holds, for its users and tests.
    const MirrorTargets& getTargets() const { return m_targets; }
    GLTexture* getReflectionTexture() const { return m_targets.getTexture(0); }
    RenderPass& getReflectionPass() { return m_reflectionPass; }
    const D3DXMATRIX& getTextureProjection() const { return m_textureProjection; }

private:
    void createTargets();
    void onEffectChanged(RenderPass& pass, Effect* effect, Effect* previous);

    MirrorTargets m_targets{1};
    RenderPass m_reflectionPass;
    D3DXMATRIX m_bias;
    D3DXMATRIX m_textureProjection;
    has_slots m_slots; // device signals and the own effectChanged
};

// [SECTION] RenderPassWater

class RenderPassWater : public RenderPass {
public:
    // A water pass from its element: the base keys and "QUALITY"; its technique is always
    // T_DIFFUSE.
    RenderPassWater(XMLNode& element, RenderManager& manager);
    // Releases the targets.
    ~RenderPassWater() override;

    // Stores the scene graph, sets the targets up and hands the graph to the three inner passes.
    void setSceneGraph(SceneGraph* sceneGraph) override;
    // Activates (true) or deactivates the three inner passes and sets up or releases the targets.
    void setActive(bool active) override;
    // For each water object of the list: its reflection, at quality 2 and 3 its depth and
    // refraction images, then the water surfaces with them.
    void render(Camera* camera) override;
    // Takes the quality; when it changed the targets are set up again for the new size.
    void setQuality(MyQuality quality);

    // What the pass holds, for its users and tests.
    const MirrorTargets& getTargets() const { return m_targets; }
    GLTexture* getReflectionTexture() const { return m_targets.getTexture(0); }
    GLTexture* getRefractionTexture() const { return m_targets.getTexture(1); }
    GLTexture* getDepthTexture() const { return m_targets.getTexture(2); }
    RenderPass& getReflectionPass() { return m_reflectionPass; }
    RenderPass& getRefractionPass() { return m_refractionPass; }
    RenderPass& getDepthPass() { return m_depthPass; }
    const D3DXMATRIX& getTextureProjection() const { return m_textureProjection; }

private:
    void createTargets();
    // Draws the depth and the refraction image below the plane for the camera, into the
    // part `image` of the targets.
    void drawBelow(const D3DXPLANE& refractionPlane, const RECT& image, Camera& camera);
    void onEffectChanged(RenderPass& pass, Effect* effect, Effect* previous);
    void onDepthEffectChanged(RenderPass& pass, Effect* effect, Effect* previous);

    MirrorTargets m_targets{3}; // reflection, refraction, depth
    RenderPass m_reflectionPass;
    RenderPass m_refractionPass;
    RenderPass m_depthPass;
    D3DXMATRIX m_bias;
    WaterObjekt* m_currentWater = nullptr;
    Camera* m_currentCamera = nullptr;
    D3DXMATRIX m_textureProjection;
    has_slots m_slots; // device signals and the effectChanged signals
};

} // namespace Lanthorn

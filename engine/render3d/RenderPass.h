#pragma once
// One named way of drawing the world objects of the scene graph for a camera.
//
// A render pass asks the scene graph for the visible objects that belong to one of its names,
// lets them compute what they need of the camera, drops the ones that cannot draw, orders
// them, and then lets each draw itself with the pass's technique, switching shader effects
// and alpha blending only where they change from one object to the next. The render manager
// builds a plain pass for every "RENDERPASS" element of the render-pass file without a known
// "TYPE"; the composite kinds derive from it. A pass draws only while somebody needs it: its
// activation count (`incActiveRefCnt`, `decActiveRefCnt`) decides that, and the kinds build
// their targets on the first activation and drop them on the last.
//
// [SECTION] Qualities and techniques
// [SECTION] RenderParams
// [SECTION] RenderPass

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "platform/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Lanthorn {

class BaseObjekt;
class Camera;
class D3DInterface;
class D3DStateBlock;
class Effect;
class RenderManager;
class SceneGraph;
class XMLNode;

// [SECTION] Qualities and techniques

// Quality of shadows, water, reflections and the depth buffer.
enum MyQuality : int {
    QUALITY_OFF = 0,
    QUALITY_LOW = 1,
    QUALITY_MEDIUM = 2,
    QUALITY_HIGH = 3,
};

// Technique values of a pass, handed to every drawn object.
enum RenderTechnique : int {
    T_DIFFUSE = 0,
    T_DEPTH = 1,
    T_DEPTH_LINEAR = 2,
    T_DEPTH_WATER = 3,
    T_SHADOW = 4,
    T_SPECIAL = 5,
    T_NORMAL = 6,
    T_MASK = 7,
    T_SSOA = 8,
    T_DEFERRED_3RT = 9,
    T_DEFERRED_1RT = 10,
    T_DISTANCE = 11,
};

// The quality a render-pass file's word means: "HIGH" 3, "MEDIUM" 2, "NONE" 0, any other 1.
MyQuality qualityFromWord(const std::wstring& word);
// The technique value of a "TECHNIQUE" word ("T_DEPTH" and so on); 0 for any other word.
int techniqueFromWord(const std::wstring& word);
// The edge of a pass's square targets for a display of width x height at the quality: 0 at
// quality 0, else the larger side divided by 4, 2 or 1, rounded up to a power of two.
unsigned qualityTargetEdge(int quality, int displayWidth, int displayHeight);

// [SECTION] RenderParams

// How a pass treats its list of objects; copied by value into the pass.
struct RenderParams {
    std::vector<BaseObjekt*> objects; // drawn instead of the scene graph's list with useObjects
    bool useObjects = false;
    bool sort = true;                 // let the scene graph order the list
    bool switchBlending = true;       // blend transparent objects, not opaque ones
    D3DXVECTOR3 cameraPosition{0.0f, 0.0f, 0.0f};
    bool useCameraPosition = false;   // objects see cameraPosition as the viewer's place
};

// [SECTION] RenderPass

class RenderPass : public NamedObject {
public:
    // Emitted when the pass starts drawing with another effect (new, previous), and once at
    // the end with new = null.
    signal3<RenderPass&, Effect*, Effect*> effectChanged;
    // Emitted with the prepared list, before the objects that cannot draw are dropped.
    signal2<RenderPass&, std::vector<BaseObjekt*>&> renderListReady;

    // A pass from a "RENDERPASS" element: "NAME", "EVERY_FRAME", "EVERY_TICK", "TECHNIQUE".
    RenderPass(XMLNode& element, RenderManager& manager);
    // An inner pass of a composite kind: name, technique and quality from the arguments.
    RenderPass(const std::wstring& name, int technique, int quality, RenderManager& manager);
    ~RenderPass() override;
    RenderPass(const RenderPass&) = delete;
    RenderPass& operator=(const RenderPass&) = delete;

    // Stores the scene graph the pass draws from (the kinds also build their targets then).
    virtual void setSceneGraph(SceneGraph* sceneGraph);
    // Copies the record into the pass.
    virtual void setRenderParams(const RenderParams& params);
    // Draws the pass's objects for the camera; nothing while inactive or without scene graph.
    virtual void render(Camera* camera);
    // Whether a frame loop should render the pass at `frame` (every frame / every tick rule).
    virtual bool shouldRender(unsigned frame);
    // One more user needs the pass; the first one activates it.
    virtual void incActiveRefCnt();
    // One user fewer; when none is left the pass is deactivated (again, if it already was).
    virtual void decActiveRefCnt();
    // The number of users.
    virtual int getActiveRefCnt() const { return m_activeCount; }
    // Builds (true) or drops (false) what the pass needs to draw; nothing in the plain pass.
    virtual void setActive(bool active) {}
    // Lets go of the other passes it holds; the render manager calls it before it releases its
    // passes, so passes naming each other do not keep each other alive. Nothing in the plain pass.
    virtual void dropPassLinks() {}

    SceneGraph* getSceneGraph() const { return m_sceneGraph; }
    RenderManager* getRenderManager() const { return m_renderManager; }
    std::vector<std::wstring>& getRenderPassNames() { return m_renderPassNames; }
    int getEveryFrame() const { return m_everyFrame; }
    int getEveryTick() const { return m_everyTick; }
    int getTechnique() const { return m_technique; }
    int getQuality() const { return m_quality; }
    const RenderParams& getRenderParams() const { return m_renderParams; }

    // The effect whose pass is open, shared by every pass (null when none).
    static Effect* getCurrentEffect() { return s_currentEffect; }
    // The vertex declaration last set by a drawing world object, shared by every pass and
    // object (null after a pass starts drawing).
    static const void*& currentVertexDeclaration() { return s_currentDeclaration; }

protected:
    // Opens the effect's technique 0 and its first pass.
    static void openEffect(Effect& effect);
    // Closes the open pass and the effect.
    static void closeEffect(Effect& effect);
    // Sets alpha blending for a transparent (true) or opaque object.
    void setBlending(bool transparent);

    D3DInterface* m_d3d;
    SceneGraph* m_sceneGraph = nullptr;
    RenderManager* m_renderManager;
    std::vector<std::wstring> m_renderPassNames;
    int m_everyFrame = 1;
    int m_everyTick = 0;
    std::uint32_t m_lastTick = 0;
    int m_technique = 0;
    int m_quality = 0;
    std::unique_ptr<D3DStateBlock> m_stateBlock;
    RenderParams m_renderParams;
    int m_activeCount = 0;

private:
    void drawList(std::vector<BaseObjekt*>& list, Camera* camera);

    static Effect* s_currentEffect;
    static const void* s_currentDeclaration;
};

} // namespace Lanthorn

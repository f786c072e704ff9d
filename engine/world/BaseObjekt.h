#pragma once
// The base of every world object of the 3D scene: its place (position, rotation, scale and the
// world matrix built from them), its bounds, the camera and light points attached to it, the
// render passes it joins, the effect it draws with and the shader constants every kind sets
// the same way.
//
// A kind (mesh, water, sun, terrain ...) is built from an "OBJEKT" element of an object file:
// its data constructor runs this base constructor first, which reads the element's
// "BASE_DATA" and "TEXTURES" children, then reads its own block. The scene graph keeps the
// objects it holds in an octree by their world box, hands each render pass its list, and the
// pass lets each object pick its technique and draw. The transform setters are what the
// console editor calls; each returns whether the value changed and tells listeners through the
// four change signals. Values in the data that are no finite number are refused like missing
// ones, with a log line naming the file and line (the loader names the file with an
// `ObjektReadScope`).
//
// Copies share a master (instancing): every clone is linked to the root master of its source,
// which keeps the copies in its instance map and follows their deaths; when the master dies,
// its newest copy becomes the new root of the others. With the instancing switch on, the scene
// graph gathers a master's visible copies into its per-frame instance list each render list,
// and the master draws them all with one set of material constants.
// Lights attached to objects keep what they read; switching them comes with the deferred
// lights.
//
// [SECTION] ObjektReadScope
// [SECTION] BaseObjekt: light attach points and render-pass nodes
// [SECTION] BaseObjekt: construction
// [SECTION] BaseObjekt: transforms and bounds
// [SECTION] BaseObjekt: camera placement and drawing
// [SECTION] BaseObjekt: lights
// [SECTION] BaseObjekt: render passes, techniques and shader constants
// [SECTION] BaseObjekt: scene graph and instancing

#include "engine/core/NamedObject.h"
#include "engine/core/Signals.h"
#include "engine/render3d/AttachPoint.h"
#include "engine/render3d/BoundingVolumes.h"
#include "platform/D3DXMath.h"

#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace Lanthorn {

class Camera;
class D3DInterface;
class Effect;
class EffectBundle;
class ObjektManager;
class OctreeNode;
class SceneGraph;
class TextureCube;
class XMLNode;
class XMLProperty;

// [SECTION] ObjektReadScope

// Names the object file being read in the log lines of world objects built meanwhile; the
// object-file loader opens one around its reading. Scopes nest; the innermost wins.
class ObjektReadScope {
public:
    explicit ObjektReadScope(const std::wstring& file);
    ~ObjektReadScope();
    ObjektReadScope(const ObjektReadScope&) = delete;
    ObjektReadScope& operator=(const ObjektReadScope&) = delete;

    // The file of the innermost open scope; "object file" when none is open.
    static const std::wstring& currentFile();

private:
    std::wstring m_outer;
};

// Logs a problem with a node of an object's data, naming the file of the open read scope and
// the node's line.
void logObjektData(const XMLNode& node, const std::wstring& what);
// Reads a number into `field` when it is a finite float; otherwise logs it (`what` names it)
// and leaves the field. The second form reads the node's attribute `key`, when it has one.
bool readObjektFloat(const XMLNode& node, const XMLProperty& value, const std::wstring& what, float& field);
bool readObjektFloat(const XMLNode& node, const wchar_t* key, float& field);

class BaseObjekt : public NamedObject {
public:
    // [SECTION] BaseObjekt: light attach points and render-pass nodes

    // A point that carries a light of the deferred renderer: an attach point with the light
    // template's name and the times of day it switches on and off (each a base time and a
    // spread for copies). It keeps what it read; switching comes with the deferred lights.
    class LightAttachPoint : public AttachPoint {
    public:
        // The attach point from a "LIGHT_ATTACH" element, then "LIGHT_NAME", "LIGHT_ON" and
        // "LIGHT_OFF" ("time [spread]").
        explicit LightAttachPoint(XMLNode& element);
        // A copy of the attach point, the light's name and its six times; switched off.
        LightAttachPoint(const LightAttachPoint& other);
        LightAttachPoint& operator=(const LightAttachPoint&) = delete;

        // Writes the attach point, then "LIGHT_NAME" and the base times with their spreads
        // ("LIGHT_ON", "LIGHT_OFF"); the times drawn for copies are not written.
        void save(XMLNode& element) override;

        const std::wstring& getLightName() const { return m_lightName; }
        float getOnTime() const { return m_onTime; }
        float getBaseOnTime() const { return m_baseOnTime; }
        float getOnSpread() const { return m_onSpread; }
        float getOffTime() const { return m_offTime; }
        float getBaseOffTime() const { return m_baseOffTime; }
        float getOffSpread() const { return m_offSpread; }
        bool isSwitchedOn() const { return m_switchedOn; }

    private:
        std::wstring m_lightName;
        float m_offTime = 1.5f;
        float m_baseOffTime = 1.5f;
        float m_offSpread = 0.0f;
        float m_onTime = 3.5f;
        float m_baseOnTime = 3.5f;
        float m_onSpread = 0.0f;
        bool m_switchedOn = false;
    };

    // One element of a "RENDERPASSES" block: the pass name it matches (its element name, or
    // its "PASS"), whether it admits ("ENABLED") and the nodes for the pass's deeper names.
    struct RenderPassNode {
        bool enabled = true;
        std::wstring passName;
        std::vector<RenderPassNode> children;
    };

    // Emitted with the new effective position (setPosition, and camera following).
    signal2<BaseObjekt&, const D3DXVECTOR3&> positionChanged;
    // Emitted with the new scale, before the world matrix shows it.
    signal2<BaseObjekt&, const D3DXVECTOR3&> scaleChanged;
    // Emitted with the new rotation.
    signal2<BaseObjekt&, const D3DXQUATERNION&> rotationChanged;
    // Emitted after every change of the world matrix made by a transform setter or camera
    // following (not by billboard turning).
    signal1<BaseObjekt&> transformChanged;

    // [SECTION] BaseObjekt: construction

    // Reads the object's element: its "NAME", its "BASE_DATA" block and its "TEXTURES" child;
    // the owner draws its boxes. Emits nothing.
    BaseObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy with its own id, no signal connections, no scene graph or octree node, and deep
    // copies of the attach points and the render-pass nodes. The copy is linked at once as an
    // instance of the source's root master (the source itself when it is a root).
    BaseObjekt(const BaseObjekt& other);
    BaseObjekt& operator=(const BaseObjekt&) = delete;
    // Releases the attach points, hands the instances to the newest of them as their new root,
    // releases the effect bundle and the sky texture; the named-object part then emits its
    // destroyed signal.
    ~BaseObjekt() override;

    // A new copy of the object (made by the kind's copy constructor), one reference held.
    virtual BaseObjekt* clone() const = 0;
    // The number of phases of postLoad the loader runs after every object of a file exists.
    virtual int getLoadPhaseCount() const { return 1; }
    // One phase of work that needs the other objects of the file; nothing in the base.
    virtual void postLoad(int phase) {}

    // [SECTION] BaseObjekt: transforms and bounds

    // Sets the base position (the effective one adds the camera offset). When it changed:
    // builds the world matrix, emits positionChanged, then transformChanged. `moveChildren`
    // is for kinds that move objects with them. False, and nothing done, for a position that
    // is no finite vector.
    virtual bool setPosition(const D3DXVECTOR3& position, bool moveChildren = false);
    // Sets the scale. When it changed: emits scaleChanged, builds the world matrix, emits
    // transformChanged. False, and nothing done, for a scale that is no finite vector.
    virtual bool setScale(const D3DXVECTOR3& scale);
    // Sets the rotation as stored (not normalised). When it changed: builds the world matrix,
    // emits rotationChanged, then transformChanged. Refuses a quaternion with a non-finite part.
    virtual bool setRotationQuaternion(const D3DXQUATERNION& rotation, bool moveChildren = false);
    // Sets the rotation from yaw, pitch and roll in degrees (through setRotationQuaternion).
    virtual bool setRotationYawPitchRoll(const D3DXVECTOR3& degrees, bool moveChildren = false);
    // Sets the rotation of a rotation matrix, like setRotationQuaternion.
    virtual bool setRotationMatrix(const D3DXMATRIX& rotation, bool moveChildren = false);
    // Sets the rotation from heading, attitude and bank in degrees (through setRotationQuaternion).
    virtual bool setRotationEuler(const D3DXVECTOR3& degrees, bool moveChildren = false);
    // The rotation read back as (heading about y, attitude about z, bank about x) in degrees,
    // heading and bank in (-180, 180], attitude in [-90, 90].
    D3DXVECTOR3 getEulerDegrees() const;
    // The rotation read back as (yaw, pitch, roll) in degrees, each in [0, 360): a yaw of -10
    // degrees reads 350.
    D3DXVECTOR3 getYawPitchRollDegrees() const;
    // Splits the matrix into scale, rotation and translation (a mirrored matrix gives a
    // negative x scale and a true rotation) and sets them with setPosition, setScale and
    // setRotationQuaternion, in that order. False, and nothing done, for a matrix that cannot
    // be split (a zero scale) or holds a non-finite number; else whether anything changed.
    virtual bool setTransform(const D3DXMATRIX& transform, bool moveChildren = false);
    // The velocity the mouse editor hands over while dragging in its velocity mode; no kind
    // moves by itself, so nothing in the base.
    virtual void setVelocity(const D3DXVECTOR3& velocity) {}

    // Builds world = preTransform x scale x rotation x translation, marks the box and sphere
    // stale and hands the world matrix to every attach point.
    void buildWorldMatrix();

    // The world box, recomputed first when stale.
    const AABB& getBoundingBox();
    // The box a camera should cull with; the world box in the base.
    virtual const AABB& getBoundingBoxForCamera(Camera* camera);
    // Recomputes the world box from the kind's own box and the world matrix.
    virtual void calcBoundingBox() = 0;
    // Recomputes the world sphere.
    virtual void calcBoundingSphere() = 0;
    // Whether the ray hits the object, with the distance along it; `nearest` is the nearest
    // hit found so far (kinds may ignore it). Never in the base.
    virtual bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const float* nearest,
                              float* distance);
    // Writes the object into `element`, an "OBJEKT" element of an object file, so that it reads
    // back as the same object (ObjektWriter.cpp). Kinds add their own data after the base's.
    void save(XMLNode& element) override;

    const D3DXVECTOR3& getPosition() const { return m_position; }
    const D3DXVECTOR3& getBasePosition() const { return m_basePosition; }
    const D3DXVECTOR3& getPositionOffset() const { return m_positionOffset; }
    const D3DXQUATERNION& getRotation() const { return m_rotation; }
    const D3DXVECTOR3& getScale() const { return m_scale; }
    const D3DXMATRIX& getWorldMatrix() const { return m_world; }
    const D3DXMATRIX& getPreTransform() const { return m_preTransform; }
    // The stored box and sphere as they are (not recomputed).
    const AABB& getStoredBoundingBox() const { return m_box; }
    const BoundingSphere& getBoundingSphere() const { return m_sphere; }
    bool isBoundingBoxDirty() const { return m_boxDirty; }
    bool isBoundingSphereDirty() const { return m_sphereDirty; }

    // [SECTION] BaseObjekt: camera placement and drawing

    // The step of each frame: billboards (mode 1 and up) turn to the camera, objects that move
    // with the camera (mode 1 and up) take its position as their offset and emit
    // positionChanged and transformChanged. Nothing without a camera.
    virtual void update(Camera* camera);
    // The step for each pass's camera: modes 2 and up follow it (the position override in
    // place of the camera's when given); then the squared camera distance, and, without an
    // override, the last camera position and the far-distance test. Nothing without a camera.
    virtual void calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride);
    // Draws the object with the current effect's open pass; nothing in the base.
    virtual void render(Camera* camera) {}
    // Draws the stored world box through the owner, filled or as lines.
    virtual void drawBoundingBox(D3DCOLOR colour, bool solid);

    // Transparent objects are drawn last, far to near: transparent, alpha below 1 or a far
    // distance that fades the object.
    virtual bool isTransparent() const;
    // Whether a pass may draw the object: within its far distance, or a master with instances
    // gathered for this render list.
    virtual bool isDrawable() const;

    double getCameraDistanceSq() const { return m_cameraDistanceSq; }
    const D3DXVECTOR3& getLastCameraPosition() const { return m_lastCameraPosition; }
    bool isWithinFarDistance() const { return m_withinFarDistance; }
    bool isFarDistEnabled() const { return m_farDistEnabled; }
    // The four fade distances; the fourth is where the object stops being drawn.
    const float* getFadeDistances() const { return m_fadeDistances; }
    int getBillboardMode() const { return m_billboardMode; }
    int getMoveWithCameraMode() const { return m_moveWithCameraMode; }
    int getPriority() const { return m_priority; }
    bool getInsertInSceneGraph() const { return m_insertInSceneGraph; }
    ObjektManager* getOwner() const { return m_owner; }

    // The camera attach point at `index`; null when the index is not below the count.
    AttachPoint* getCameraAttachPoint(unsigned index) const
    {
        return index < m_cameraAttachPoints.size() ? m_cameraAttachPoints[index] : nullptr;
    }
    unsigned getCameraAttachPointCount() const { return unsigned(m_cameraAttachPoints.size()); }

    // [SECTION] BaseObjekt: lights

    // Switches every light point on or off, or by the time of day (a fraction of the day);
    // nothing yet.
    virtual void switchLightsOn() {}
    virtual void switchLightsOff() {}
    virtual void autoSwitchLights(float dayFraction) {}
    // Records the request: lights on or off; `manage` not 0 lets the object switch its lights
    // with the scene graph from now on.
    virtual void setLightsOn(bool on, int manage);

    // The light attach point at `index`; null when the index is not below the count.
    LightAttachPoint* getLightAttachPoint(unsigned index) const
    {
        return index < m_lightAttachPoints.size() ? m_lightAttachPoints[index] : nullptr;
    }
    unsigned getLightAttachPointCount() const { return unsigned(m_lightAttachPoints.size()); }
    bool isLightsOn() const { return m_lightsOn; }
    bool isLightsManaged() const { return m_lightsManaged; }
    unsigned getLightType() const { return m_lightType; }

    // [SECTION] BaseObjekt: render passes, techniques and shader constants

    // Whether a pass with this name path (its own name first, then its inner words) may draw
    // the object: the last top-level node that decides wins, else the block's "DEFAULT".
    virtual bool isInRenderPass(const std::vector<std::wstring>& passPath) const;
    // Selects the effect bundle's permutation for a pass's technique and quality ("Render",
    // "RenderDepth", "RenderShadowMED" ...); nothing without a bundle or for a type above 11.
    // Afterwards the bundle's current effect is the object's, also when the object held that
    // permutation already and another object of the bundle had chosen one since.
    virtual void selectTechnique(int techniqueType, int quality);
    // The current permutation's effect; null without a bundle.
    virtual Effect* getEffect() const { return m_effect; }
    // Sets the sun's direction and colours on the current effect ("g_LightDir",
    // "g_LightDiffuse", "g_LightAmbient"). They are shared through the effects' pool, so the
    // first object of a list lights every object whose effect shares that pool.
    virtual void setLightParams(const D3DXVECTOR3& direction, const D3DXCOLOR& diffuse, const D3DXCOLOR& ambient);
    // Sets the alpha, limited to 0 .. 1.
    virtual void setAlpha(float alpha);
    // Sets the colour of "g_MaskColor".
    virtual void setMaskColor(const D3DXCOLOR& colour) { m_maskColor = colour; }

    // Sets the transform matrices of the current effect for the camera: "g_World",
    // "g_WorldView", "g_ViewInv", "g_WorldTransposeInv" and "g_WorldViewProjection", with
    // `worldOverride` in place of the world matrix when given. Nothing without an effect or camera.
    void setTransformConstants(Camera* camera, const D3DXMATRIX* worldOverride);
    // Sets the constants every kind draws with: "g_MaskColor", "g_fardist",
    // "g_CameraPosWorld" and "g_CubeMap". Nothing without an effect.
    void setCommonConstants();

    // The permutation the base selects for a technique type and quality; empty for a type it
    // does not know.
    static std::wstring permutationName(int techniqueType, int quality);

    float getAlpha() const { return m_alpha; }
    const D3DXCOLOR& getMaskColor() const { return m_maskColor; }
    EffectBundle* getEffectBundle() const { return m_effectBundle; }
    int getTechniqueType() const { return m_techniqueType; }
    TextureCube* getSkyTexture() const { return m_skyTexture; }
    bool getUseStandardEnvironment() const { return m_useStandardEnvironment; }
    // The "RENDERPASSES" nodes and its "DEFAULT".
    const std::vector<RenderPassNode>& getRenderPassNodes() const { return m_renderPassNodes; }
    bool getRenderPassDefault() const { return m_renderPassDefault; }

    // The scene-wide textures the scene graph sets from its sun: the sky, the background, and
    // the environment that objects with "USE_STANDARD_ENV" reflect. Not owned.
    static void setSkyTexture(TextureCube* texture) { s_skyTexture = texture; }
    static void setBackgroundTexture(TextureCube* texture) { s_backgroundTexture = texture; }
    static void setEnvironmentTexture(TextureCube* texture) { s_environmentTexture = texture; }
    static TextureCube* getSceneSkyTexture() { return s_skyTexture; }
    static TextureCube* getSceneBackgroundTexture() { return s_backgroundTexture; }
    static TextureCube* getSceneEnvironmentTexture() { return s_environmentTexture; }

    // [SECTION] BaseObjekt: scene graph and instancing

    // The scene graph that holds the object and its octree node; both null outside a graph.
    void setSceneGraph(SceneGraph* sceneGraph) { m_sceneGraph = sceneGraph; }
    SceneGraph* getSceneGraph() const { return m_sceneGraph; }
    void setOctreeNode(OctreeNode* node) { m_octreeNode = node; }
    OctreeNode* getOctreeNode() const { return m_octreeNode; }

    // Stamps only the scene graph writes: the frame it last collected the object as an
    // instance master, and the light version it last lit the object with. A new object
    // counts as neither collected nor lit.
    int getCollectStamp() const { return m_collectStamp; }
    void setCollectStamp(int stamp) { m_collectStamp = stamp; }
    int getLightStamp() const { return m_lightStamp; }
    void setLightStamp(int stamp) { m_lightStamp = stamp; }

    // The instances of a root master by serial id: ordered by id, the order the copies were
    // made, so listings are the same each run. The last (newest) becomes the new root when the
    // master dies.
    using InstanceMap = std::map<unsigned, BaseObjekt*>;

    // Links `object` as an instance of this object's root master (the end of the master chain
    // from this object): the root follows the instance's death, and the instance's own
    // instances move to the root with it. An instance of another root leaves that root. False,
    // and nothing changed, for null, for this object or a member of its master chain, and for
    // an object the root holds already.
    bool addInstanceObject(BaseObjekt* object);
    // Sets the master link (null or this object: a root) and hands this object's own instances
    // to `master`; forgets the per-frame list. The other half of the link, the master's map
    // entry, is made by addInstanceObject, the one to call.
    void setInstanceMaster(BaseObjekt* master);
    // Slot on each instance's destroyed signal: the instance leaves the map and the per-frame list.
    void onInstanceDestroyed(NamedObject* object);
    // The master that draws this object: itself while it has instances, else its master link
    // (itself for an object never linked, null for a root whose instances are all gone).
    BaseObjekt* getInstanceMaster() const;
    // A copy of the instance map (empty unless this object is a root with instances).
    InstanceMap getInstances() const { return m_instances; }
    // Whether this object draws the instances gathered for it with instanced drawing; false in
    // the base, the mesh kinds answer `instancingEnabled`.
    virtual bool usesInstancing() const { return false; }
    // The per-frame instance list: the scene graph empties it the first time it meets this
    // master in a render list and appends each visible object the master draws.
    void clearInstances() { m_instanceList.clear(); }
    void addInstance(BaseObjekt* instance) { m_instanceList.push_back(instance); }
    const std::vector<BaseObjekt*>& getInstanceList() const { return m_instanceList; }

    // A stamp value the scene graph's counters never take.
    static constexpr int kNeverStamped = -1;

protected:
    // The mesh kinds' box rule: the smallest axis-aligned box around the eight corners of the
    // kind's own box moved by the world matrix.
    void calcBoundingBoxFrom(const AABB& localBox);
    // The mesh kinds' sphere rule: centre = position + scale x the own centre, per component
    // (the rotation is not applied); the radius is the own one, not scaled. The sphere stays
    // marked stale.
    void calcBoundingSphereFrom(const BoundingSphere& localSphere);
    // Takes the bundle's current effect (none without a bundle) and records the technique
    // type: what kinds that select their own permutations do after selecting.
    void adoptBundleEffect(int techniqueType);
    // Marks the sphere current, for kinds that test the mark.
    void setBoundingSphereCurrent() { m_sphereDirty = false; }
    // Stores the world box or sphere as given: for kinds whose bounds gather other objects'.
    void setBoundingBox(const AABB& box) { m_box = box; }
    void setBoundingSphere(const BoundingSphere& sphere) { m_sphere = sphere; }
    // Sets the object's own sky: the cube it reflects (null: none; one reference held, the
    // previous one released) and whether it reflects the scene's environment instead.
    void setOwnSky(TextureCube* sky, bool useStandardEnvironment);

    std::vector<AttachPoint*> m_cameraAttachPoints; // one reference each

private:
    void readBaseData(const XMLNode& baseData);
    void readRotations(const XMLNode& baseData);
    void readFarDistances(const XMLNode& baseData);
    void readLightParams(const XMLNode& lightParams);
    void readTextures(const XMLNode& textures);
    static void readRenderPassNode(const XMLNode& element, RenderPassNode& node);
    // The rotation of heading, attitude and bank in degrees.
    static D3DXQUATERNION eulerRotation(const D3DXVECTOR3& degrees);
    // Puts the effective position together, moving with the camera.
    void applyPositionOffset(const D3DXVECTOR3& offset);
    // Turns the object to the camera (billboards); no signal.
    void faceCamera(const Camera& camera);
    // Takes `object` out of this root's map and stops following its death.
    void dropInstance(BaseObjekt* object);
    // The death of a master: the newest instance becomes the root of the others.
    void handOverInstances();

    int m_collectStamp = kNeverStamped;
    int m_lightStamp = kNeverStamped;
    D3DInterface* m_device;
    ObjektManager* m_owner;
    D3DXVECTOR3 m_position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_positionOffset{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 m_basePosition{0.0f, 0.0f, 0.0f};
    D3DXQUATERNION m_rotation{0.0f, 0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 m_scale{1.0f, 1.0f, 1.0f};
    D3DXMATRIX m_world;
    bool m_boxDirty = true;
    bool m_sphereDirty = true;
    AABB m_box;
    BoundingSphere m_sphere;
    std::vector<LightAttachPoint*> m_lightAttachPoints; // one reference each
    bool m_lightsManaged = true;
    bool m_lightsOn = false;
    unsigned m_lightType = 0;
    double m_cameraDistanceSq = 0.0;
    bool m_transparent = false;
    float m_alpha = 1.0f;
    D3DXVECTOR3 m_lastCameraPosition{0.0f, 0.0f, 0.0f};
    float m_fadeDistances[4];
    bool m_farDistEnabled = false;
    bool m_withinFarDistance = true;
    Effect* m_effect = nullptr;             // the bundle's current permutation
    EffectBundle* m_effectBundle = nullptr; // one reference held
    std::vector<RenderPassNode> m_renderPassNodes;
    bool m_renderPassDefault = false;
    TextureCube* m_skyTexture = nullptr; // one reference held
    bool m_useStandardEnvironment = false;
    int m_billboardMode = 0;
    int m_moveWithCameraMode = 0;
    D3DXMATRIX m_preTransform;
    int m_priority = 0;
    D3DXCOLOR m_maskColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_insertInSceneGraph = true;
    SceneGraph* m_sceneGraph = nullptr;
    OctreeNode* m_octreeNode = nullptr;
    int m_techniqueType = 0;
    InstanceMap m_instances;                // not owned; only a root has entries
    std::vector<BaseObjekt*> m_instanceList; // not owned; rebuilt for every render list
    BaseObjekt* m_instanceMaster = this;    // not owned; this object or null for a root

    static constexpr float kDegreesToRadians = 0.017453292f;

    static TextureCube* s_skyTexture;
    static TextureCube* s_backgroundTexture;
    static TextureCube* s_environmentTexture;
};

} // namespace Lanthorn

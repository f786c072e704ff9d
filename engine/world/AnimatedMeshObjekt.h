#pragma once
// The world object that draws an animated mesh of the mesh cache: the mesh's frame hierarchy,
// moved by the object's own clone of the mesh's animation controller, with the world's mesh
// effect (the material colour or diffuse texture, specular light, bump, reflection and shadow
// receiving).
//
// It is what an object file's "ANI_MESH" builds. The "ANIMESH_DATA" child names the animated
// mesh and the shading amounts; the object's "TEXTURES" child may name a bump or reflection
// texture that replaces the mesh's own. Each object clones the mesh's controller, so objects
// sharing a mesh animate independently: `update` advances the object's clone by the game's
// delta (at most `MAX_STEP` seconds at once) and tells `animationEvent` when a track's set
// runs through the end of its period; `render` applies the clone's pose again before it draws,
// so the frames show this object's pose even when another object moved them since.
//
// Skinned containers are skinned on the processor at each draw (engine/world/MeshSkinning.h)
// into the container mesh's vertex buffer; a mesh whose skinningMethod is not 0 draws its
// unskinned containers only. Device buffers are made at the first draw.
//
// [SECTION] AnimatedMeshObjekt: construction
// [SECTION] AnimatedMeshObjekt: animation
// [SECTION] AnimatedMeshObjekt: drawing
// [SECTION] AnimatedMeshObjekt: what it read

#include "engine/core/Signals.h"
#include "engine/world/BaseObjekt.h"
#include "engine/world/StaticMesh.h"

#include <memory>
#include <vector>

namespace Lanthorn {

class AnimatedMesh;
class AnimationController;
class AnimationSet;
class BaseTexture;
class Effect;
struct MeshContainer;
struct MeshFrame;
class Texture2D;

class AnimatedMeshObjekt : public BaseObjekt {
public:
    // The longest step one update advances the animation by (seconds).
    static constexpr double MAX_STEP = 2.0;

    // Emitted when a track's set runs through the end of a period: the object, the track and
    // the set.
    signal3<AnimatedMeshObjekt&, int, const AnimationSet*> animationEvent;

    // [SECTION] AnimatedMeshObjekt: construction

    // Reads the base data, "ANIMESH_DATA" and the "TEXTURES" child; clones the mesh's
    // controller and selects the "Render" permutation.
    AnimatedMeshObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy of the base and every setting, with a new clone of the mesh's controller (so the
    // copy starts from the mesh's animation state) and a signal without slots.
    AnimatedMeshObjekt(const AnimatedMeshObjekt& other);
    AnimatedMeshObjekt& operator=(const AnimatedMeshObjekt&) = delete;
    // Frees the controller and disconnects the signal.
    ~AnimatedMeshObjekt() override;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;

    // The world box around the mesh's box moved by the world matrix; nothing without a mesh.
    void calcBoundingBox() override;
    // The sphere from the mesh's sphere (the mesh kinds' rule); nothing without a mesh.
    void calcBoundingSphere() override;

    // [SECTION] AnimatedMeshObjekt: animation

    // The base update, then the animation advanced by the game's delta.
    void update(Camera* camera) override;
    // Advances the controller by `seconds` (held to 0 .. MAX_STEP), computes the frames'
    // combined matrices from the world matrix and emits animationEvent for every enabled
    // track whose set ran through the end of a period. Nothing without a mesh or controller.
    void advanceAnimation(double seconds);

    // [SECTION] AnimatedMeshObjekt: drawing

    // Sets the material, bump, reflection and transform constants and draws every container
    // of the hierarchy with the current effect; nothing without a mesh or an effect.
    void render(Camera* camera) override;

    // [SECTION] AnimatedMeshObjekt: what it read

    AnimatedMesh* getAnimatedMesh() const { return m_animatedMesh; }
    AnimationController* getController() const { return m_controller.get(); }
    float getBumpAmount() const { return m_bumpAmount; }
    Texture2D* getBumpTexture() const { return m_bumpTexture; }
    float getReflectionAmount() const { return m_reflectionAmount; }
    Texture2D* getReflectionTexture() const { return m_reflectionTexture; }
    float getSpecularAmount() const { return m_specularAmount; }
    float getSpecularPower() const { return m_specularPower; }
    float getShadow() const { return m_shadow; }
    bool getOwnBump() const { return m_ownBump; }
    bool getOwnReflection() const { return m_ownReflection; }

private:
    void readAnimeshData(const XMLNode& data);
    void readAnimeshTextures(const XMLNode& textures);
    void cloneController();
    void drawFrames(Effect& effect, Camera* camera);
    void drawContainer(Effect& effect, Camera* camera, const MeshFrame& frame, MeshContainer& container);
    void setMaterialConstants(Effect& effect, const MeshContainer& container, DWORD material);
    void drawSubset(Effect& effect, const StaticMesh& mesh, DWORD attribute);

    AnimatedMesh* m_animatedMesh = nullptr; // no reference taken
    std::unique_ptr<AnimationController> m_controller;
    float m_bumpAmount = 0.0f;
    Texture2D* m_bumpTexture = nullptr; // not referenced
    float m_reflectionAmount = 0.0f;
    Texture2D* m_reflectionTexture = nullptr; // not referenced
    float m_specularAmount = 0.0f;
    float m_specularPower = 55.0f;
    float m_shadow = 0.0f;
    bool m_ownBump = false;
    bool m_ownReflection = false;
    // Scratch of the skinning, kept between draws.
    std::vector<MeshVertex> m_skinned;
    std::vector<float> m_weightSums;
};

} // namespace Lanthorn

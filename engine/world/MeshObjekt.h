#pragma once
// The world object that draws a static mesh of the mesh cache with the material shading of the
// world's mesh effect: a diffuse texture or the material colour, specular light, emissive
// light, bump and parallax mapping, environment reflection and shadow receiving, each set for
// the whole object or taken per material from the mesh.
//
// It is what an object file's "MESH" (and "IMESH", and any type word not known) builds. The
// "MESH_DATA" child names the mesh and the shading amounts; the object's "TEXTURES" child may
// name a diffuse, bump or reflection texture that replaces the mesh's own for every material.
// Values that are no finite number are refused like missing ones, with a log line naming the
// file and line; a mesh name the cache does not hold leaves the object without a mesh: it
// keeps a zero box, cannot be picked and draws nothing.
//
// The mesh's device buffers are made when the object is first drawn, not when it is read.
// With the instancing switch on, a master draws the copies the scene graph gathered for it,
// one after another with one set of material constants.
//
// [SECTION] MeshObjekt: construction
// [SECTION] MeshObjekt: bounds and picking
// [SECTION] MeshObjekt: lights
// [SECTION] MeshObjekt: drawing
// [SECTION] MeshObjekt: what it read

#include "engine/world/BaseObjekt.h"
#include "platform/D3DMeshTypes.h"

namespace Lanthorn {

class BaseTexture;
class Effect;
class StaticMesh;
class Texture2D;

class MeshObjekt : public BaseObjekt {
public:
    // The most parallax samples a pixel takes; counts from files are held to 1 .. this.
    static constexpr int MAX_PARALLAX_SAMPLES = 256;

    // [SECTION] MeshObjekt: construction

    // Reads the base data, then "MESH_DATA" and the "TEXTURES" child; holds a reference on the
    // mesh found and selects the "Render" permutation.
    MeshObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy of the base and every setting; holds its own reference on the mesh.
    MeshObjekt(const MeshObjekt& other);
    MeshObjekt& operator=(const MeshObjekt&) = delete;
    // Releases the mesh.
    ~MeshObjekt() override;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;
    // Writes the base's part, then "TYPE" "MESH", "MESH_DATA" (the current emissive strength,
    // no "DAMAGE_PARAMS") and the names of the object's own textures (ObjektWriter.cpp).
    void save(XMLNode& element) override;

    // [SECTION] MeshObjekt: bounds and picking

    // The world box around the mesh's box moved by the world matrix; nothing without a mesh.
    void calcBoundingBox() override;
    // The sphere from the mesh's sphere: its centre scaled and moved to the position, its
    // radius as it is; nothing without a mesh.
    void calcBoundingSphere() override;
    // Whether the ray crosses a triangle of the mesh: the ray is taken into mesh space through
    // the inverse world matrix; the distance is in mesh space, in lengths of the transformed
    // direction. False without a mesh, without triangles or for a world matrix with no inverse.
    bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const float* nearest,
                      float* distance) override;

    // [SECTION] MeshObjekt: lights

    // The base switching; with "SWITCH_EMISSIVE_OFF" the emissive light follows the lights.
    void switchLightsOn() override;
    void switchLightsOff() override;

    // [SECTION] MeshObjekt: drawing

    // Sets the view, material, bump, reflection and transform constants the pass's technique
    // reads and draws every subset of the mesh with the current effect; nothing without a mesh
    // or an effect. Makes the mesh's device buffers at the first draw. With the instancing
    // switch on, each subset is drawn once per object of the instance list, with that object's
    // world matrix (the object alone when the list is empty).
    void render(Camera* camera) override;
    // The instancing switch (`instancingEnabled`).
    bool usesInstancing() const override;

    // [SECTION] MeshObjekt: what it read

    StaticMesh* getMesh() const { return m_mesh; }
    float getBumpAmount() const { return m_bumpAmount; }
    const float* getParallaxAmount() const { return m_parallaxAmount; }
    int getParallaxMinSamples() const { return m_parallaxMinSamples; }
    int getParallaxMaxSamples() const { return m_parallaxMaxSamples; }
    int getParallaxLod() const { return m_parallaxLod; }
    Texture2D* getBumpTexture() const { return m_bumpTexture; }
    float getReflectionAmount() const { return m_reflectionAmount; }
    Texture2D* getReflectionTexture() const { return m_reflectionTexture; }
    float getSpecularAmount() const { return m_specularAmount; }
    float getSpecularPower() const { return m_specularPower; }
    float getEmissive() const { return m_emissive; }
    float getLoadedEmissive() const { return m_loadedEmissive; }
    float getShadow() const { return m_shadow; }
    Texture2D* getDiffuseTexture() const { return m_diffuseTexture; }
    bool getOverrideDiffuse() const { return m_overrideDiffuse; }
    bool getOwnBump() const { return m_ownBump; }
    bool getOwnReflection() const { return m_ownReflection; }
    bool getTakeEmissiveParams() const { return m_takeEmissiveParams; }
    bool getTakeSpecularParams() const { return m_takeSpecularParams; }
    bool getSwitchEmissiveOff() const { return m_switchEmissiveOff; }
    // Impulse threshold, penetration depth and largest deformation distance ("DAMAGE_PARAMS").
    const float* getDamageParams() const { return m_damage; }

private:
    void readMeshData(const XMLNode& meshData);
    void readMeshTextures(const XMLNode& textures);
    void setBumpConstants(Effect& effect, BaseTexture* bump);
    void drawSubsets(Effect& effect, Camera& camera, bool instanced, bool full, bool bump, bool hasCube);
    // Draws one attribute range with the effect's constants as they are set.
    void drawRange(Effect& effect, const D3DXATTRIBUTERANGE& range);

    StaticMesh* m_mesh = nullptr; // one reference held
    float m_bumpAmount = 0.0f;
    float m_parallaxAmount[2] = {0.0f, 0.0f};
    int m_parallaxMinSamples = 5;
    int m_parallaxMaxSamples = 50;
    int m_parallaxLod = 1;
    Texture2D* m_bumpTexture = nullptr; // not referenced
    float m_reflectionAmount = 0.0f;
    Texture2D* m_reflectionTexture = nullptr; // not referenced
    float m_specularAmount = 0.0f;
    float m_specularPower = 55.0f;
    float m_emissive = 0.0f;
    float m_loadedEmissive = 0.0f;
    float m_shadow = 0.0f;
    Texture2D* m_diffuseTexture = nullptr; // not referenced
    bool m_overrideDiffuse = false;
    bool m_ownBump = false;
    bool m_ownReflection = false;
    bool m_takeEmissiveParams = false;
    bool m_takeSpecularParams = false;
    bool m_switchEmissiveOff = false;
    float m_damage[3] = {1.0f, 0.5f, 0.5f};
};

} // namespace Lanthorn

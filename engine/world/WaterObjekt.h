#pragma once
// Water surfaces: mesh objects drawn with animated wave shading that mirror and refract the
// scene through the water and reflection passes (engine/render3d/RenderPassWater.h).
//
// `WaterObjekt` ("WATER") is the water itself; `IceObjekt` ("ICE") is frozen water with a
// surface texture blended over it; `ReflektionObjekt` ("REFLECTION") is a plain mirror drawn
// with the water shading and its own permutation. Each keeps two planes through its surface,
// lifted by the wave height along the object's up axis: the reflection plane facing up (the
// side that is mirrored) and the refraction plane facing down (the side seen through the
// water); the passes clip and mirror with them. The planes follow every transform change.
//
// The "WATER_DATA" child (read after "MESH_DATA") sets the colours, speeds, tilings, wave
// height, fresnel factor and the refraction depth; "ICE_DATA" the ice's blend weights, surface
// texture and refraction depth. Values that are no finite number, and colours that are no
// hexadecimal number, are refused like missing ones, with a log line naming the file and line.
//
// Drawing sets the water constants ("g_WaterColor", "g_time", "g_tiling_wave" ...) and draws
// every subset of the mesh once with the object's own scale, rotation and position (no
// instancing, no materials). The textures of the passes ("g_ReflectionMap" ...) and their
// projection ("g_TexProj") are set by the passes. Saving writes a plain "MESH" object: the
// water settings are not written.
//
// [SECTION] WaterObjekt
// [SECTION] IceObjekt
// [SECTION] ReflektionObjekt

#include "engine/world/MeshObjekt.h"

namespace Lanthorn {

class Texture2D;

// [SECTION] WaterObjekt

class WaterObjekt : public MeshObjekt {
public:
    // The mesh object, then "WATER_DATA"; the planes are computed and follow transformChanged.
    WaterObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy of the mesh object and every water setting, with planes of its own.
    WaterObjekt(const WaterObjekt& other);
    WaterObjekt& operator=(const WaterObjekt&) = delete;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;
    // The base step, then the water's time grows by the game clock's last delta.
    void update(Camera* camera) override;
    // For the diffuse technique: "RenderWater" at quality 1, "RenderWaterHIGH" at 2 and 3,
    // "Render" otherwise; every other technique as the base chooses.
    void selectTechnique(int techniqueType, int quality) override;
    // Sets the water constants and draws each subset once; nothing without a mesh or effect.
    void render(Camera* camera) override;

    // The plane that mirrors (facing along the object's up axis) and the one that refracts
    // (the same plane facing down).
    const D3DXPLANE& getReflectionPlane() const { return m_reflectionPlane; }
    const D3DXPLANE& getRefractionPlane() const { return m_refractionPlane; }
    // The depth below the surface at which the water's depth image reaches 1.
    float getMaxRefractDepth() const { return m_maxRefractDepth; }

    double getTime() const { return m_time; }
    float getFresnelFactor() const { return m_fresnelFactor; }
    const D3DXVECTOR4& getWaterColor() const { return m_waterColor; }
    const D3DXVECTOR4& getFogColor() const { return m_fogColor; }
    const D3DXVECTOR2& getWaterSpeed() const { return m_waterSpeed; }
    const D3DXVECTOR2& getWaterTiling() const { return m_waterTiling; }
    const D3DXVECTOR2& getWaveTiling() const { return m_waveTiling; }
    const D3DXVECTOR2& getWaveHeight() const { return m_waveHeight; }

protected:
    // Draws with the water constants (the shared part of every kind's render).
    void renderWater(Camera& camera);
    // Selects a permutation for the diffuse technique and takes the bundle's effect.
    void selectOwnPermutation(const wchar_t* name, int techniqueType);
    // The base rule's permutation; the bundle's effect and the type are taken in any case.
    void selectBaseTechnique(int techniqueType, int quality);
    // Reads the refraction depth from a kind's block.
    void readMaxRefractDepth(const XMLNode& node);

    double m_time = 0.0;

private:
    void readWaterData(const XMLNode& data);
    // Recomputes both planes from the world matrix and the wave height.
    void updatePlanes();

    float m_fresnelFactor = 1.33f;
    D3DXVECTOR4 m_waterColor{0.6f, 0.72f, 1.0f, 1.0f};
    D3DXVECTOR4 m_fogColor{0.71f, 0.75f, 0.85f, 0.25f};
    D3DXVECTOR2 m_waterSpeed{0.0f, 0.0f};
    D3DXVECTOR2 m_waterTiling{1.0f, 1.0f};
    D3DXVECTOR2 m_waveTiling{10.0f, 10.0f};
    D3DXVECTOR2 m_waveHeight{0.0f, 0.0f};
    float m_maxRefractDepth = 200.0f;
    D3DXPLANE m_reflectionPlane{0.0f, 1.0f, 0.0f, 0.0f};
    D3DXPLANE m_refractionPlane{0.0f, -1.0f, 0.0f, 0.0f};
    has_slots m_slots; // the connection to the own transformChanged
};

// [SECTION] IceObjekt

class IceObjekt : public WaterObjekt {
public:
    // The water object, then "ICE_DATA": "MAX_REFRACT_DEPTH", "LERPS" (up to three floats) and
    // "SURFACE_TEXTURE" (a 2D texture of the texture manager).
    IceObjekt(const XMLNode& element, ObjektManager* owner);
    IceObjekt(const IceObjekt& other) = default;
    IceObjekt& operator=(const IceObjekt&) = delete;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;
    // Sets "g_Textur" (the surface texture, or none), "g_useDiffTextur" (whether there is one)
    // and "g_colorlerp", then draws as water.
    void render(Camera* camera) override;

    Texture2D* getSurfaceTexture() const { return m_surfaceTexture; }
    const D3DXVECTOR3& getLerps() const { return m_lerps; }

private:
    Texture2D* m_surfaceTexture = nullptr; // not referenced
    D3DXVECTOR3 m_lerps{0.8f, 0.8f, 0.25f};
};

// [SECTION] ReflektionObjekt

class ReflektionObjekt : public WaterObjekt {
public:
    // The water object with its time at 0.
    ReflektionObjekt(const XMLNode& element, ObjektManager* owner);
    ReflektionObjekt(const ReflektionObjekt& other) = default;
    ReflektionObjekt& operator=(const ReflektionObjekt&) = delete;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;
    // For the diffuse technique at qualities 1 to 3: "RenderReflection"; otherwise as the base.
    void selectTechnique(int techniqueType, int quality) override;
};

} // namespace Lanthorn

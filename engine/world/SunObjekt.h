#pragma once
// The world object that draws one layer of the sky around the camera: the sun's disc, a layer
// of drifting clouds, or the background behind them.
//
// It is what an object file's "SUN" builds: a mesh object (usually a dome seen from inside,
// moving with the camera) whose "SUN_DATA" block picks the layer ("IS_SUN" 1 the sun, 0 the
// background; "IS_CLOUD" present the clouds) and its settings. The sun light system drives the
// clouds' colour, density and speed through the three `CloudTarget` setters (the object
// loader hands each "CLOUD_PARAM" record its cloud layer); the object turns its clouds with
// game time, so they stand still while the game is paused. Values that are no finite number
// are refused like missing ones, with a log line naming the file and line; a cloud texture
// the texture manager does not hold leaves the clouds without a texture, still drawn in their
// colour.
//
// Drawing sets the layer's constants, then makes the object's own sky the scene's sky, so the
// mesh object's "g_CubeMap" is the sky the scene graph set; a later save writes that sky out.
// The sun and cloud layers count as transparent, so render passes blend them over the
// background; a "PRIORITY" in the object file puts the layers in their order (background,
// clouds, sun) before everything else. It draws only in passes of colours (plain and
// shadow-receiving ones), never into depth, water-depth, normal or deferred targets.
// Saved, the object is a plain "MESH": its kind and "SUN_DATA" are not written.
//
// `assignCloudTargets` is what the object loader calls after an object file loaded.
//
// [SECTION] SunObjekt: construction
// [SECTION] SunObjekt: cloud settings
// [SECTION] SunObjekt: drawing
// [SECTION] SunObjekt: what it read

#include "engine/render3d/SunLightSystem.h"
#include "engine/world/MeshObjekt.h"

namespace Lanthorn {

class TextureCube;

class SunObjekt : public MeshObjekt, public CloudTarget {
public:
    // The sky layers, as the sky effect's "g_Type" reads them.
    enum Layer : int { LAYER_SUN = 0, LAYER_CLOUDS = 1, LAYER_BACKGROUND = 2 };

    // [SECTION] SunObjekt: construction

    // Reads the mesh object's data, then "SUN_DATA"; holds a reference on the cloud texture found.
    SunObjekt(const XMLNode& element, ObjektManager* owner);
    // A copy of the mesh object and every sky setting; holds its own reference on the cloud texture.
    SunObjekt(const SunObjekt& other);
    SunObjekt& operator=(const SunObjekt&) = delete;
    // Releases the cloud texture.
    ~SunObjekt() override;

    // A new copy of the object, one reference held.
    BaseObjekt* clone() const override;

    // [SECTION] SunObjekt: cloud settings

    // The cloud colour (r, g, b, a) the clouds are drawn in.
    void setCloudColor(const D3DXVECTOR4& colour) override;
    // The two cloud density values: the density multiplier and the offset added to it.
    void setCloudDensityOffset(const D3DXVECTOR2& density) override;
    // The turn of the clouds per second of game time.
    void setCloudSpeed(const float& speed) override;

    // [SECTION] SunObjekt: drawing

    // The base step of each frame, then the clouds turn by the engine clock's game delta of
    // its last update (nothing while the game is paused).
    void update(Camera* camera) override;
    // Turns the clouds by `seconds` of game time x the cloud speed.
    void advanceClouds(double seconds);
    // Sets the layer's constants ("g_SunStrength", "g_Type", "g_cloudrotation"; the clouds'
    // "g_Clouds", "g_clouddensityoffset" and "g_CloudColor"; the background's "g_Background";
    // and "g_useSky", "g_useClouds", "g_useBackground": whether those cubes exist), makes the
    // scene's sky the object's own, then draws as the mesh object. The constants and the sky
    // are set only when there is a current effect.
    void render(Camera* camera) override;
    // Selects the technique as the base does and notes whether the pass draws colours: plain
    // passes (T_DIFFUSE) and shadow receivers (T_SHADOW, which draw the sky as it is).
    void selectTechnique(int techniqueType, int quality) override;
    // The current effect in passes that draw colours; none in the others (depth, water depth,
    // normals, masks, deferred targets ...), where the sky's colours do not belong.
    Effect* getEffect() const override;
    // The sun and the clouds lie over the background by their alpha, so they count as
    // transparent (the render pass blends them); the background as the base rule says.
    bool isTransparent() const override;
    // False: the sky is never picked.
    bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, const float* nearest,
                      float* distance) override;

    // [SECTION] SunObjekt: what it read

    float getSunStrength() const { return m_sunStrength; }
    int getLayerType() const { return m_layerType; }
    TextureCube* getCloudTexture() const { return m_cloudTexture; }
    float getCloudRotation() const { return m_cloudRotation; }
    float getCloudSpeed() const { return m_cloudSpeed; }
    const D3DXVECTOR2& getCloudDensityOffset() const { return m_cloudDensityOffset; }
    const D3DXVECTOR4& getCloudColor() const { return m_cloudColor; }

private:
    void readSunData(const XMLNode& sunData);

    float m_sunStrength = 100.0f;
    int m_layerType = LAYER_SUN;
    TextureCube* m_cloudTexture = nullptr; // one reference held
    float m_cloudRotation = 0.0f;
    float m_cloudSpeed = 0.1f;
    D3DXVECTOR2 m_cloudDensityOffset{1.0f, 0.0f};
    D3DXVECTOR4 m_cloudColor{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_colourPass = true; // the selected technique draws colours
};

// Hands the sun light system's cloud records their targets after an object file loaded: the
// i-th record takes the i-th cloud layer among `loaded` (in load order), records beyond the
// layers are left without one. A load without cloud layers leaves the records as they are.
void assignCloudTargets(SunLightSystem& sun, const std::vector<BaseObjekt*>& loaded);

} // namespace Lanthorn

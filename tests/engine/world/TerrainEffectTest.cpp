// The world's terrain effect (data/FX/World/Terrain.fx, bundle "TerrainFX" of the demo world's
// effect list) on a real device (SDL's offscreen driver, 128 x 96): every permutation compiles
// and reads what the height map and the passes set; a height-map terrain drawn through a plain
// render pass shows no crack seen near and far, shows its layers where their weights lie, and
// its colour map, bump, near and far texture scales, sun light and far cut-off each show; the
// depth, water-depth and shadow permutations write what their passes read; the device's clip
// planes cut the terrain.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/Text.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/Effect.h"
#include "engine/world/HeightMapObjekt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

constexpr DWORD kClear = 0xFFFF00FFu; // magenta: no terrain colour comes near it

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    addTexture(L"grass", 0xFF40C040u);
    addTexture(L"red", 0xFFFF0000u);
    addTexture(L"blue", 0xFF0000FFu);
    addTexture(L"grey", 0xFF808080u);
    addTexture(L"checker", [](UINT x, UINT y) { return ((x / 2 + y / 2) % 2) ? 0xFF606060u : 0xFF202020u; });
    addTexture(L"flat", 0xFF8080FFu);
    // Ridges across u: the normal leans one way and the other.
    addTexture(L"ridges", [](UINT x, UINT) { return (x % 4 < 2) ? 0xFFE080B0u : 0xFF2080B0u; });
}));

// [SECTION] The permutations

TEST(TerrainEffectTest, EveryPermutationCompilesAndReadsWhatItsPassSets)
{
    EffectBundle* bundle = EffectManager::getInstance()->getEffectBundle(L"TerrainFX");
    ASSERT_NE(bundle, nullptr);
    const std::vector<const wchar_t*> drawn = {
        L"g_WorldViewProjection", L"g_WorldViewInv", L"g_World", L"g_WorldTransposeInv", L"g_LightDir",
        L"g_LightDiffuse", L"g_LightAmbient", L"g_Bump", L"g_texscale03", L"g_texscale03_far", L"g_nearfarblend",
        L"g_MaskColor", L"g_fardist", L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3", L"g_TexturLM",
        L"g_TexturBlend03", L"g_BumpTextur0", L"g_BumpTextur1", L"g_BumpTextur2", L"g_BumpTextur3"};
    const std::vector<const wchar_t*> shadowed = {L"g_ViewToLightProj", L"g_ShadowTexture", L"g_Shadow",
                                                  L"g_WorldView"};
    struct Case {
        const wchar_t* permutation;
        std::vector<const wchar_t*> reads;
    };
    const Case cases[] = {
        {L"Render", drawn},
        {L"RenderDepth", {L"g_WorldViewProjection", L"g_fardist"}},
        {L"RenderShadowLOW", shadowed},
        {L"RenderShadowMED", shadowed},
        {L"RenderShadowHIGH", shadowed},
        {L"RenderWaterDepth", {L"g_fWaterHeight", L"g_MaxWaterRefracDepth", L"g_World"}},
        {L"RenderDepthLinear", {L"g_depth", L"g_WorldViewInv", L"g_World", L"g_fardist"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.permutation));
        ASSERT_TRUE(bundle->selectPermutation(c.permutation));
        Effect* effect = bundle->getEffect();
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->getName(), c.permutation);
        const EffectHandle technique = effect->getTechnique(0);
        ASSERT_NE(technique, 0u);
        ASSERT_TRUE(effect->setTechnique(technique));
        unsigned passes = 0;
        ASSERT_TRUE(effect->begin(&passes)) << "the programs link";
        EXPECT_EQ(passes, 1u);
        EXPECT_TRUE(effect->beginPass(0));
        effect->endPass();
        effect->end();
        for (const wchar_t* name : c.reads) {
            const EffectHandle parameter = effect->getParameter(name);
            EXPECT_NE(parameter, 0u) << toNarrow(name);
            EXPECT_TRUE(effect->isParameterUsed(parameter, technique)) << toNarrow(name);
        }
    }
    ASSERT_TRUE(bundle->selectPermutation(L"Render"));
}

// [SECTION] Drawing a terrain

// A render manager with the pass "Standard", a scene graph lit by the demo world's noon sun,
// and a 64 x 64 terrain (65 x 65 vertices) centred at the origin.
class TerrainDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadStandardScene(pass));
        setSunTime(12);
        setUpCamera(0.5, 2000.0);
    }

    // The terrain (in place of the one before) with these "HEIGHTMAP_DATA" children and
    // "TEXTURES" attributes, and these attributes of "BASE_DATA" and "HEIGHTMAP_DATA", loaded.
    void addTerrain(const std::wstring& data, const std::wstring& textures, const std::wstring& base = L"",
                    const std::wstring& dataAttributes = L"")
    {
        clearScene();
        terrain = nullptr;
        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Valley\" TYPE=\"HEIGHTMAP\"><BASE_DATA EFFECT=\"TerrainFX\" " + base +
                                L"><SCALE X=\"64\" Y=\"1\" Z=\"64\"/><RENDERPASSES DEFAULT=\"0\"><Standard/>"
                                L"</RENDERPASSES></BASE_DATA><HEIGHTMAP_DATA SIZE=\"64\" BLEND_SIZE=\"16\" "
                                L"RAND_FAKTOR=\"1\" " +
                                dataAttributes + L">" + data + L"</HEIGHTMAP_DATA><TEXTURES " + textures + L"/></OBJEKT>",
                            1));
        terrain = new HeightMapObjekt(element, &objects);
        terrain->postLoad(0);
        addToScene(terrain);
    }

    // Looks from `eye` at `target`, draws the pass into the forward target cleared to
    // magenta and reads it.
    Picture frame(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
    {
        look(eye, target);
        return drawForward(kClear, [this] { pass->render(&camera); });
    }

    RenderPass* pass = nullptr;
    HeightMapObjekt* terrain = nullptr;
};

// Steep noise hills up to 10 high, one grass layer everywhere.
const wchar_t* const kHills = L"<PERLIN_NOISE ENABLE=\"1\" FAKTOR=\"10\" SCALE=\"24\" PERSITANCE=\"0.5\" ANZAHL=\"2\" "
                              L"SEED=\"3\"/><TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/>"
                              L"</TEX_PARAMETER>";

TEST_F(TerrainDrawTest, ATerrainSeenNearAndFarHasNoCrack)
{
    addTerrain(kHills, L"TEX_TERRAIN0=\"grass\"");
    struct View {
        const char* what;
        D3DXVECTOR3 eye, target;
        int least; // terrain pixels at least
    };
    const View views[] = {
        {"near, looking down across the hills", {0, 14, -28}, {0, 2, -16}, 6000},
        {"near, low over the middle", {4, 7, -6}, {-2, 1, 6}, 3000},
        {"far away", {30, 160, -320}, {0, 0, 0}, 60},
        {"from below, where a crack shows the clear colour", {0, -6, -20}, {0, 0, -4}, 3000},
        {"from far below", {10, -60, -90}, {0, 0, 0}, 500},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.what);
        const Picture picture = frame(view.eye, view.target);
        ASSERT_EQ(picture.pixels.size(), std::size_t(kWidth) * kHeight);
        // No clear pixel with terrain above, below, left and right of it.
        int terrainPixels = 0, holes = 0;
        auto isTerrain = [&picture](int x, int y) { return picture.at(UINT(x), UINT(y)) != kClear; };
        for (int y = 0; y < int(picture.height); ++y) {
            for (int x = 0; x < int(picture.width); ++x) {
                if (isTerrain(x, y)) {
                    ++terrainPixels;
                    continue;
                }
                bool above = false, below = false, left = false, right = false;
                for (int k = 0; k < y && !above; ++k)
                    above = isTerrain(x, k);
                for (int k = y + 1; k < int(picture.height) && !below; ++k)
                    below = isTerrain(x, k);
                for (int k = 0; k < x && !left; ++k)
                    left = isTerrain(k, y);
                for (int k = x + 1; k < int(picture.width) && !right; ++k)
                    right = isTerrain(k, y);
                holes += above && below && left && right ? 1 : 0;
            }
        }
        EXPECT_GE(terrainPixels, view.least);
        EXPECT_EQ(holes, 0);
        EXPECT_GT(terrain->getIndexCount(), 0u);
    }
}

TEST_F(TerrainDrawTest, TheLayersShowWhereTheirWeightsLie)
{
    // Flat ground: red (layer 0) on the half of low u, blue (layer 2) on the other half.
    addTerrain(L"", L"TEX_TERRAIN0=\"red\" TEX_TERRAIN2=\"blue\"");
    terrain->beginEdit();
    for (unsigned y = 0; y < terrain->getBlendSize(); ++y)
        for (unsigned x = 0; x < terrain->getBlendSize(); ++x)
            terrain->setLayerWeight(x, y, x < terrain->getBlendSize() / 2 ? 0 : 2, 1.0f);
    terrain->endEdit();
    // From above, x (u) runs to the right.
    const Picture picture = frame(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1));
    ASSERT_EQ(picture.pixels.size(), std::size_t(kWidth) * kHeight);
    const DWORD left = picture.at(kWidth / 4, kHeight / 2);
    const DWORD right = picture.at(3 * kWidth / 4, kHeight / 2);
    EXPECT_GT(channel(left, 16), 60);
    EXPECT_LE(channel(left, 0), 4);
    EXPECT_GT(channel(right, 0), 60);
    EXPECT_LE(channel(right, 16), 4);
    EXPECT_LE(channel(left, 8) + channel(right, 8), 8) << "no layer brings green";
}

TEST_F(TerrainDrawTest, ColourMapBumpNearAndFarScalesSunAndFarDistanceEachShow)
{
    // Flat ground under a checker layer, 4 repeats near and 1 far across the terrain (scales
    // are shares of the terrain's 64 units), seen from 40 above; the blend distances put the
    // whole view near or far.
    auto texParameter = [](const wchar_t* start, const wchar_t* end) {
        return std::wstring(L"<TEX_PARAMETER><NEAR_FAR_BLENDING START_BLEND=\"") + start + L"\" END_BLEND=\"" + end +
               L"\"/><SCALE LAYER_ID=\"0\" NEAR=\"0.0625\" FAR=\"0.015625\"/>"
               L"<PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/></TEX_PARAMETER>";
    };
    const std::wstring near = texParameter(L"1000", L"2000"), far = texParameter(L"0", L"0.001");
    const std::wstring checker = L"TEX_TERRAIN0=\"checker\"";
    struct Variant {
        std::wstring data, textures, base, dataAttributes;
    };
    const Variant variants[] = {
        {near, checker, L"", L""},
        {near, checker + L" TEX_COLORMAP=\"grey\"", L"", L""},
        {near, checker + L" TEX_BUMP0=\"flat\"", L"", L"BUMP=\"1\""},
        {near, checker + L" TEX_BUMP0=\"ridges\"", L"", L"BUMP=\"1\""},
        {far, checker, L"", L""},
        {near, checker, L"FAR_DIST=\"1 10 20\"", L""},
        {near, checker, L"FAR_DIST=\"1 500 1000\"", L""},
    };
    std::vector<Picture> pictures;
    for (const Variant& variant : variants) {
        addTerrain(variant.data, variant.textures, variant.base, variant.dataAttributes);
        pictures.push_back(frame(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1)));
        ASSERT_EQ(pictures.back().pixels.size(), std::size_t(kWidth) * kHeight);
    }
    const Picture& plain = pictures[0];
    EXPECT_GT(brightness(plain.centre()), 30);
    for (UINT x : {kWidth / 3, kWidth / 2, 2 * kWidth / 3})
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(channel(pictures[1].at(x, kHeight / 2), shift), channel(plain.at(x, kHeight / 2), shift) * 128 / 255,
                        3)
                << "the grey colour map halves the colour";
    EXPECT_EQ(differingPixels(plain, pictures[2]), 0) << "a flat bump texture";
    EXPECT_GT(differingPixels(plain, pictures[3]), 500) << "ridges";
    EXPECT_GT(differingPixels(plain, pictures[4]), 500) << "far scale";
    EXPECT_EQ(pictures[5].centre(), kClear) << "beyond the cut-off at 20";
    EXPECT_EQ(differingPixels(plain, pictures[6]), 0) << "well before the fade";

    addTerrain(near, checker);
    setSunTime(0);
    const Picture night = frame(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1));
    EXPECT_GT(brightness(plain.centre()), brightness(night.centre()) + 60) << "the sun lights the terrain at noon";
}

TEST_F(TerrainDrawTest, DepthWaterDepthLinearDepthAndShadowPermutationsDrawWhatTheirPassesRead)
{
    // Flat ground at height 0 seen from 40 above, drawn with each permutation as its pass
    // selects it.
    addTerrain(L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/></TEX_PARAMETER>",
               L"TEX_TERRAIN0=\"grass\"");
    look(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1));
    auto draw = [this](int technique, int quality, const std::function<void(Effect&)>& set) {
        terrain->calcCameraParams(&camera, nullptr);
        terrain->selectTechnique(technique, quality);
        Effect* effect = terrain->getEffect();
        EXPECT_NE(effect, nullptr);
        if (!effect || !manager.getForwardRenderer().getSurface())
            return Picture();
        std::vector<BaseObjekt*> list = {terrain};
        graph.setLightParams(list);
        set(*effect);
        return drawForward(kClear, [&] {
            EXPECT_TRUE(effect->setTechnique(effect->getTechnique(0)));
            unsigned passes = 0;
            EXPECT_TRUE(effect->begin(&passes));
            EXPECT_TRUE(effect->beginPass(0));
            terrain->render(&camera);
            effect->endPass();
            effect->end();
        });
    };

    // The depth of the ground 40 ahead: z / w = f / (f - n) * (1 - n / 40) with n 0.5, f 2000.
    const Picture depth = draw(T_DEPTH, QUALITY_LOW, [](Effect&) {});
    ASSERT_FALSE(depth.pixels.empty());
    EXPECT_NEAR(channel(depth.centre(), 16), int(2000.0 / 1999.5 * (1.0 - 0.5 / 40.0) * 255.0 + 0.5), 2);
    EXPECT_EQ(channel(depth.centre(), 8), 255);

    // Water at 0.5 with a refraction depth of 2: the ground lies a quarter of it below.
    const Picture water = draw(T_DEPTH_WATER, QUALITY_LOW, [](Effect& effect) {
        effect.setFloat(effect.getParameter(L"g_fWaterHeight"), 0.5f);
        effect.setFloat(effect.getParameter(L"g_MaxWaterRefracDepth"), 2.0f);
    });
    ASSERT_FALSE(water.pixels.empty());
    EXPECT_NEAR(channel(water.centre(), 16), 64, 2);
    EXPECT_EQ(channel(water.centre(), 8), 0);

    // Linear depth over a range of 10 to 90: the ground 40 away lies at three eighths of it.
    const Picture linear = draw(T_DEPTH_LINEAR, QUALITY_LOW, [](Effect& effect) {
        effect.setVector(effect.getParameter(L"g_depth"), D3DXVECTOR4(10.0f, 90.0f, 0.0f, 0.0f));
    });
    ASSERT_FALSE(linear.pixels.empty());
    EXPECT_NEAR(channel(linear.centre(), 16), 96, 2);
    EXPECT_EQ(channel(linear.centre(), 8), 255);

    // A shadow map seen from the camera itself: an occluder at the near plane over its left
    // half, nothing over its right half.
    std::unique_ptr<GLTexture> map = GLTexture::create(16, 16, 1, 0, D3DFMT_R32F, D3DPOOL_MANAGED);
    ASSERT_TRUE(map);
    D3DLOCKED_RECT locked;
    ASSERT_EQ(map->LockRect(0, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < 16; ++y)
        for (UINT x = 0; x < 16; ++x)
            reinterpret_cast<float*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] = x < 8 ? 0.0f : 1.0f;
    map->UnlockRect(0);
    // "SHADOW_RECEIVE" 0 gives the surface all the shadowed light back (g_Shadow 1).
    for (const wchar_t* receive : {L"1", L"0"}) {
        addTerrain(L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/></TEX_PARAMETER>",
                   L"TEX_TERRAIN0=\"grass\"", L"", std::wstring(L"SHADOW_RECEIVE=\"") + receive + L"\"");
        for (int quality : {QUALITY_LOW, QUALITY_MEDIUM, QUALITY_HIGH}) {
            SCOPED_TRACE(quality);
            const Picture shadowed = draw(T_SHADOW, quality, [&](Effect& effect) {
                effect.setMatrix(effect.getParameter(L"g_ViewToLightProj"), camera.getProjectionMatrix());
                effect.setTexture(effect.getParameter(L"g_ShadowTexture"), map.get());
            });
            terrain->getEffect()->setTexture(terrain->getEffect()->getParameter(L"g_ShadowTexture"), nullptr);
            ASSERT_FALSE(shadowed.pixels.empty());
            const int left = brightness(shadowed.at(kWidth / 4, kHeight / 2));
            const int right = brightness(shadowed.at(3 * kWidth / 4, kHeight / 2));
            if (receive == std::wstring(L"1")) {
                EXPECT_GT(right, left + 60) << "the left half lies in shadow";
                EXPECT_GT(left, 10) << "the shadow keeps the ambient light";
            } else {
                EXPECT_NEAR(left, right, 3) << "a surface that receives no shadow";
            }
        }
    }
}

TEST_F(TerrainDrawTest, TheDevicesClipPlanesCutTheTerrain)
{
    addTerrain(L"", L"TEX_TERRAIN0=\"red\" TEX_TERRAIN2=\"blue\"");
    // Keeps x >= 0 in Direct3D clip space: the right half of the target.
    const float right[4] = {1, 0, 0, 0};
    device()->SetClipPlane(0, right);
    device()->SetRenderState(D3DRS_CLIPPLANEENABLE, 1);
    const Picture clipped = frame(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1));
    device()->SetRenderState(D3DRS_CLIPPLANEENABLE, 0);
    const Picture whole = frame(D3DXVECTOR3(0, 40, 0), D3DXVECTOR3(0, 0, 1));
    ASSERT_EQ(clipped.pixels.size(), std::size_t(kWidth) * kHeight);
    ASSERT_EQ(whole.pixels.size(), std::size_t(kWidth) * kHeight);
    EXPECT_NE(whole.at(kWidth / 4, kHeight / 2), kClear);
    EXPECT_EQ(clipped.at(kWidth / 4, kHeight / 2), kClear) << "cut away";
    EXPECT_EQ(clipped.at(3 * kWidth / 4, kHeight / 2), whole.at(3 * kWidth / 4, kHeight / 2)) << "kept";
}

} // namespace

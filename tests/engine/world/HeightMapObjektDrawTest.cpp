// Height-map terrains drawn on a real device (SDL's offscreen driver, 128 x 96) with a small
// effect that shows the blend texture's layers 0 to 2 as red, green and blue under the colour
// map: nothing on the device before the first draw, the grid drawn over the middle of the
// picture, weight edits reaching the picture at the next draw, height edits reaching the
// vertex buffer only at the next rebuild, and the buffers made and filled again at once after
// a device reset; and a world folder whose "splines.spl" registers the path that its terrain
// is flattened along.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/LanthornEngine.h"
#include "engine/core/Spline.h"
#include "engine/core/SplineManager.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/Texture.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/WorldView.h"
#include "engine/world/HeightMapObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
constexpr DWORD kBlack = 0xFF000000u;

// The layers' weights in red, green and blue, times the colour map.
const char* const LAYER_EFFECT = R"(
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param texture g_TexturBlend03
param texture g_TexturLM
sampler g_TexturBlend03 ADDRESSU = CLAMP
sampler g_TexturBlend03 ADDRESSV = CLAMP
sampler g_TexturLM ADDRESSU = CLAMP
sampler g_TexturLM ADDRESSV = CLAMP
code VS
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec2 a_TexCoord;
out vec2 v_TexCoord;
void main()
{
    v_TexCoord = a_TexCoord;
    gl_Position = lan_d3dClip(vec4(a_Position, 1.0) * g_WorldViewProjection);
}
end
code PS
in vec2 v_TexCoord;
out vec4 o_Colour;
void main()
{
    o_Colour = vec4(texture(g_TexturBlend03, v_TexCoord).rgb * texture(g_TexturLM, v_TexCoord).rgb, 1.0);
}
end
technique Draw
  pass P0
    vertex VS
    fragment PS
    state ZENABLE = FALSE
    state CULLMODE = NONE
  end
end
)";

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(kWidth, kHeight, 1024, 768, {{kWidth, kHeight, 60, 22}, {1024, 768, 60, 22}}));
        setEffectCacheEnabled(false);
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

// A height map that draws with the test's effect.
class LayerTerrain : public HeightMapObjekt {
public:
    LayerTerrain(const XMLNode& element, Effect& effect) : HeightMapObjekt(element, nullptr), m_effect(effect) {}
    Effect* getEffect() const override { return &m_effect; }

private:
    Effect& m_effect;
};

struct HeightMapObjektDrawTest : ::testing::Test {
    Effect effect;
    LookAtCamera camera{L"Test"};
    LayerTerrain* terrain = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(effect.loadFromSource(LAYER_EFFECT, L"data\\FX\\Layers.fx"));
        ASSERT_TRUE(effect.setTechnique(L"Draw"));
        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Valley\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"8\" Y=\"1\" Z=\"8\"/>"
                            L"</BASE_DATA><HEIGHTMAP_DATA SIZE=\"16\"><PERLIN_NOISE ENABLE=\"1\" SCALE=\"4\"/>"
                            L"<TEX_PARAMETER><PARAMETER LAYER_ID=\"0\" TYPE=\"STATIC\" VALUE=\"1\"/></TEX_PARAMETER>"
                            L"</HEIGHTMAP_DATA></OBJEKT>",
                            1));
        terrain = new LayerTerrain(element, effect);
        terrain->postLoad(0);
        camera.setFov(60.0);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        camera.setNearFar(0.5, 100.0);
        camera.setEyePosition(D3DXVECTOR3(0, 6, -6));
        camera.setLookAt(D3DXVECTOR3(0, 0, 0));
        camera.updateMatrices();
    }
    void TearDown() override
    {
        if (terrain)
            terrain->release();
    }

    // Draws the terrain on the back buffer cleared to black and reads it.
    std::vector<DWORD> frame()
    {
        device()->SetRenderTarget(nullptr);
        device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
        terrain->calcCameraParams(&camera, nullptr);
        unsigned passes = 0;
        EXPECT_TRUE(effect.begin(&passes));
        EXPECT_TRUE(effect.beginPass(0));
        terrain->render(&camera);
        effect.endPass();
        effect.end();
        std::vector<DWORD> pixels;
        UINT width = 0, height = 0;
        EXPECT_TRUE(device()->readPixels(pixels, width, height));
        pixels.resize(std::size_t(kWidth) * kHeight, 0);
        return pixels;
    }

    static DWORD centre(const std::vector<DWORD>& pixels) { return pixels[std::size_t(kHeight / 2) * kWidth + kWidth / 2]; }

    // The vertex buffer's bytes as vertices.
    std::vector<TerrainVertex> drawnVertices() const
    {
        const std::vector<BYTE>& bytes = terrain->getVertexBuffer()->getBytes();
        std::vector<TerrainVertex> vertices(bytes.size() / sizeof(TerrainVertex));
        std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(TerrainVertex));
        return vertices;
    }
};

TEST_F(HeightMapObjektDrawTest, TheGridIsDrawnWithItsLayersAndItsStorageIsMadeAtTheFirstDraw)
{
    EXPECT_EQ(terrain->getVertexBuffer(), nullptr) << "nothing on the device before the first draw";
    EXPECT_EQ(terrain->getIndexBuffer(), nullptr);
    EXPECT_EQ(terrain->getBlendTexture(), nullptr);
    EXPECT_EQ(terrain->getQuadTree(), nullptr) << "the quadtree too is made when first needed";
    const std::vector<DWORD> red = frame();
    EXPECT_NE(terrain->getQuadTree(), nullptr);
    ASSERT_NE(terrain->getVertexBuffer(), nullptr);
    EXPECT_NE(terrain->getIndexBuffer(), nullptr);
    EXPECT_NE(terrain->getBlendTexture(), nullptr);
    EXPECT_GE(terrain->getIndexCount(), 6u);
    EXPECT_EQ(red[0], kBlack) << "the corner shows the sky";
    EXPECT_EQ(centre(red), 0xFFFF0000u) << "layer 0 everywhere, under the white colour map";

    // Paint layer 1 over the whole blend texture: the next draw shows it.
    terrain->beginEdit();
    for (unsigned y = 0; y < terrain->getBlendSize(); ++y)
        for (unsigned x = 0; x < terrain->getBlendSize(); ++x)
            terrain->setLayerWeight(x, y, 1, 1.0f);
    terrain->endEdit();
    EXPECT_EQ(centre(frame()), 0xFF00FF00u);

    // The camera box: the visible part of the grid, within the world box.
    const AABB world = terrain->getBoundingBox();
    const AABB seen = terrain->getBoundingBoxForCamera(&camera);
    EXPECT_LT(seen.minCorner.x, seen.maxCorner.x);
    EXPECT_TRUE(world.containsBox(seen));
}

TEST_F(HeightMapObjektDrawTest, AHeightEditReachesTheVertexBufferOnlyAtTheNextRebuild)
{
    frame();
    const std::vector<TerrainVertex> before = drawnVertices();
    ASSERT_EQ(before.size(), terrain->getVertices().size());
    const std::size_t middle = 8 + 17 * 8;
    EXPECT_EQ(before[middle].position.y, terrain->getVertices()[middle].position.y);

    terrain->beginEdit();
    terrain->setHeightAtUV(D3DXVECTOR2(0.5f, 0.5f), 3.0);
    terrain->endEdit();
    frame();
    EXPECT_EQ(terrain->getVertices()[middle].position.y, 3.0f);
    EXPECT_EQ(drawnVertices()[middle].position.y, before[middle].position.y) << "drawn as before";

    terrain->setLayerWeight(0, 0, 2, 1.0f); // a weight edit asks for a rebuild
    terrain->endEdit();
    EXPECT_EQ(drawnVertices()[middle].position.y, 3.0f);
}

TEST_F(HeightMapObjektDrawTest, ADeviceResetMakesTheBuffersAgainAndFillsThemAtOnce)
{
    const std::vector<DWORD> first = frame();
    terrain->beginEdit();
    terrain->setHeightAtUV(D3DXVECTOR2(0.25f, 0.25f), 2.0);
    terrain->endEdit();
    D3DInterface* d3d = D3DInterface::getInstance();
    d3d->deviceLost.emit();
    EXPECT_EQ(terrain->getVertexBuffer(), nullptr);
    EXPECT_EQ(terrain->getIndexBuffer(), nullptr);
    d3d->deviceReset.emit();
    ASSERT_NE(terrain->getVertexBuffer(), nullptr);
    ASSERT_NE(terrain->getIndexBuffer(), nullptr);
    const std::vector<TerrainVertex> drawn = drawnVertices();
    const std::size_t edited = 4 + 17 * 4;
    EXPECT_EQ(drawn[edited].position.y, 2.0f) << "filled from the grid, the edit included";
    EXPECT_EQ(terrain->getDirtyFlags(), 0u);
    EXPECT_EQ(centre(frame()), centre(first));

    // A terrain never drawn keeps its storage lazy through a reset.
    XMLNode element;
    ASSERT_TRUE(readXML(element, L"<OBJEKT NAME=\"Idle\" TYPE=\"HEIGHTMAP\"><HEIGHTMAP_DATA SIZE=\"4\"/></OBJEKT>", 1));
    auto* idle = new HeightMapObjekt(element, nullptr);
    d3d->deviceLost.emit();
    d3d->deviceReset.emit();
    EXPECT_EQ(idle->getVertexBuffer(), nullptr);
    idle->release();
}

// A world folder with "splines.spl" (or a broken one, or none) and an object file whose
// terrain is flattened along the spline "Path" at v = 0.5 to the height 2.
TEST(HeightMapWorldSplinesTest, TheWorldRegistersItsSplinesBeforeItsObjects)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / "heightmap_world";
    fs::remove_all(root);
    fs::create_directories(root / "Valley");
    searchFolders().push_back(fromOsPath(root.string()));
    std::ofstream(root / "Valley" / "objects.wld")
        << "<OBJEKTE><OBJEKT NAME=\"SplineValley\" TYPE=\"HEIGHTMAP\"><BASE_DATA><SCALE X=\"8\" Y=\"1\" Z=\"8\"/>"
           "</BASE_DATA><HEIGHTMAP_DATA SIZE=\"16\"><FLATTEN_AT_SPLINE RADIUS=\"1\" SPLINE=\"Path\" "
           "SET_ON_TERRAIN=\"0\"/></HEIGHTMAP_DATA></OBJEKT></OBJEKTE>";
    struct Case {
        const char* splines; // the text of splines.spl; null: no file
        bool flattened;
        bool logged;
    };
    const Case cases[] = {
        {nullptr, false, false},
        {"<SPLINES", false, true},
        {"<SPLINES><SPLINE><CONTROLPOINT/></SPLINE><SPLINE NAME=\"Path\"><CONTROLPOINT><POSITION X=\"0\" Y=\"2\" "
         "Z=\"0.5\"/></CONTROLPOINT><CONTROLPOINT><POSITION X=\"1\" Y=\"2\" Z=\"0.5\"/></CONTROLPOINT></SPLINE>"
         "</SPLINES>",
         true, true}, // the spline without a name is logged
    };
    SplineManager* splines = LanthornEngine::getInstance()->getSplineManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.splines ? c.splines : "no file");
        fs::remove(root / "Valley" / "splines.spl");
        if (c.splines)
            std::ofstream(root / "Valley" / "splines.spl") << c.splines;
        SceneGraph graph;
        RenderManager renderManager{128, 96};
        ObjektManager objects;
        objects.setSceneGraph(&graph);
        LogCapture log;
        {
            WorldView view{graph, renderManager, objects};
            view.load(L"Valley");
        }
        auto* terrain = dynamic_cast<HeightMapObjekt*>(objects.find(L"SplineValley"));
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->getVertex(3, 8).position.y, c.flattened ? 2.0f : 0.0f);
        EXPECT_EQ(splines->getSpline(L"Path") != nullptr, c.flattened);
        EXPECT_EQ(log.text.find("splines.spl") != std::string::npos, c.logged) << log.text;
        objects.deleteAll();
    }
    searchFolders().pop_back();
    fs::remove_all(root);
}

} // namespace

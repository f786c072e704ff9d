// Sun objects drawn on a real device (SDL's offscreen driver, 128 x 96) with the world's sky
// effect, the build's sky dome, sun disc and sky and cloud cube maps (read from the game's
// archive), through a plain render pass lit by the demo world's sun at noon: the background
// layer fills the view around the camera with the sky's colours, behind a box in front of
// it, wherever the camera goes; clouds without their texture still draw in their colour;
// real clouds turn with their rotation; the sun's disc shines where the sun stands. The
// pictures go to test-output/sky_*.png.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/graphics/TextureCube.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/SunObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

// The build's cube map `file` under the name `name` in the texture manager.
void addArchiveCube(const std::wstring& name, const std::wstring& file)
{
    auto* cube = new TextureCube();
    ASSERT_TRUE(cube->loadFromFile(file));
    cube->setName(name);
    D3DInterface::getInstance()->getTextureManager()->addTexture(cube, true);
}

// The build's mesh `file` under the name `name` in the mesh cache.
void addArchiveMesh(const std::wstring& name, const std::wstring& file)
{
    MeshLoader loader(D3DInterface::getInstance()->getTextureManager());
    StaticMesh* mesh = loader.loadMesh(name, file);
    ASSERT_NE(mesh, nullptr);
    D3DInterface::getInstance()->getMeshCache()->addMesh(mesh);
}

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(openGameArchive());
    ASSERT_TRUE(loadDemoEffects());
    addArchiveCube(L"sky", L"data\\World\\Textures\\sky.dds");
    addArchiveCube(L"clouds", L"data\\World\\Textures\\clouds.dds");
    addArchiveMesh(L"skydome", L"data\\World\\Meshes\\skydome.obj");
    addArchiveMesh(L"sundisc", L"data\\World\\Meshes\\sundisc.obj");
    MeshObjektTest::listBoxMesh(L"box");
}));

// A pixel of the clear colour (whatever its alpha).
bool isClear(DWORD pixel)
{
    return (pixel | 0xFF000000u) == kBlack;
}

// A render pass "Standard", a scene graph lit by the demo world's sun at noon with the build's
// sky cube as the scene's sky, and a camera at (0, 0, -4) looking along +z.
class SunObjektDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadStandardScene(pass));
        XMLNode sky;
        ASSERT_TRUE(readXML(sky, L"<SUN SKY_MAP=\"sky\"/>", 1));
        graph.getSunLightSystem().load(sky, L"sky.sun");
        graph.getSunLightSystem().setTime(12, 0, 0);
        setUpCamera(0.5, 1000.0);
        look(D3DXVECTOR3(0, 0, -4), D3DXVECTOR3(0, 0, 0));
    }

    // A sky layer on `mesh` with the "SUN_DATA" attributes given, drawn first and around the camera.
    SunObjekt* addSky(const std::wstring& mesh, const std::wstring& sunData)
    {
        XMLNode element;
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Sky" + std::to_wstring(made.size()) +
                                L"\" TYPE=\"SUN\"><BASE_DATA EFFECT=\"SkyFX\" MOVE_WITH_CAMERA=\"2\" PRIORITY=\"" +
                                std::to_wstring(made.size() + 1) +
                                L"\"><RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA><MESH_DATA NAME=\"" +
                                mesh + L"\"/><SUN_DATA " + sunData + L"/></OBJEKT>",
                            1));
        auto* object = new SunObjekt(element, &objects);
        addToScene(object);
        return object;
    }

    // A white box of side 2 at the origin, drawn with the mesh effect after the sky layers;
    // `priority` may put it first and `place` ("POSITION" and "SCALE" elements) move it.
    void addBox(const std::wstring& priority = L"0", const std::wstring& place = L"")
    {
        XMLNode element;
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Box\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\" PRIORITY=\"" + priority +
                                L"\">" + place +
                                L"<RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA><MESH_DATA "
                                L"NAME=\"box\"/></OBJEKT>",
                            1));
        addToScene(new MeshObjekt(element, &objects));
    }

    // Draws the pass into the forward target cleared to black, reads it and writes it as
    // test-output/sky_<name>.png.
    Picture frame(const std::string& name)
    {
        const Picture picture = wholePicture(drawForward(kBlack, [this] { pass->render(&camera); }));
        writePng(picture, "sky_" + name + ".png", true); // the target's alpha is no part of the picture
        return picture;
    }

    RenderPass* pass = nullptr;
};

TEST_F(SunObjektDrawTest, TheSkyDomeSurroundsTheCameraInTheSkysColoursBehindTheBox)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    addBox();
    const Picture near = frame("background");
    EXPECT_EQ(near.count(isClear), 0) << "the sky fills the view";
    const DWORD top = near.at(4, 2), horizon = near.at(4, kHeight / 2), box = near.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(blue(top), red(top) + 60) << "blue overhead";
    EXPECT_GT(blue(top), green(top) + 20);
    EXPECT_GT(red(horizon), red(top) + 40) << "paler at the horizon";
    EXPECT_GT(blue(horizon), 180);
    EXPECT_LT(std::abs(red(box) - green(box)), 8) << "the white box stands in front of the sky";
    EXPECT_LT(std::abs(blue(box) - green(box)), 8);

    // Drawn after a box farther away than the dome's radius, the sky stays behind it: it lies
    // at the far end of the depth range.
    clearScene();
    addBox(L"1", L"<POSITION X=\"0\" Y=\"0\" Z=\"150\"/><SCALE X=\"20\" Y=\"20\" Z=\"20\"/>");
    addSky(L"skydome", L"IS_SUN=\"0\"");
    const Picture later = frame("background_last");
    const DWORD far = later.at(kWidth / 2, kHeight / 2);
    EXPECT_LT(std::abs(red(far) - blue(far)), 8) << "the far white box, not the sky";
    EXPECT_GT(green(far), 100);
    EXPECT_EQ(later.at(4, 2), top);

    // Far away and looking up, the dome is still all around.
    look(D3DXVECTOR3(600, 40, -900), D3DXVECTOR3(600, 45, -897));
    const Picture away = frame("far");
    EXPECT_EQ(away.count(isClear), 0);
    EXPECT_GT(blue(away.at(kWidth / 2, 2)), red(away.at(kWidth / 2, 2)) + 60);
}

TEST_F(SunObjektDrawTest, CloudsWithoutTheirTextureDrawInTheirColourAboveTheHorizon)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    const Picture clear = frame("clear");
    SunObjekt* clouds = addSky(L"skydome", L"IS_CLOUD=\"1\" CLOUD_TEXTURE=\"NoSuchClouds\" CLOUD_COLOR=\"FFFF8000\"");
    ASSERT_EQ(clouds->getCloudTexture(), nullptr);
    const Picture orange = frame("cloud_colour");
    EXPECT_GT(differingPixels(orange, clear, 0, 0, kWidth, kHeight / 2 - 4), int(kWidth * (kHeight / 2 - 4)) * 9 / 10)
        << "the clouds cover the sky";
    EXPECT_EQ(differingPixels(orange, clear, 0, kHeight / 2 + 4, kWidth, kHeight), 0) << "no clouds below the horizon";
    const DWORD cloud = orange.at(kWidth / 2, 4);
    EXPECT_GT(red(cloud), blue(cloud) + 100) << "in the cloud colour";
}

TEST_F(SunObjektDrawTest, RealCloudsAreSoftAndTurnWithTheirRotation)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    const Picture clear = frame("clear_up");
    SunObjekt* clouds = addSky(L"skydome", L"IS_CLOUD=\"1\" CLOUD_TEXTURE=\"clouds\"");
    look(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 3));
    const Picture before = frame("clouds");
    clouds->advanceClouds(5.0); // half a radian at the speed of 0.1
    const Picture turned = frame("clouds_turned");
    look(D3DXVECTOR3(0, 0, -4), D3DXVECTOR3(0, 0, 0));
    EXPECT_GT(differingPixels(before, turned, 0, 0, kWidth, kHeight), 500) << "the clouds moved";
    // Soft: between open sky and the thickest cloud there are shades.
    int shades = 0;
    for (DWORD pixel : before.pixels)
        shades += red(pixel) > 120 && red(pixel) < 200;
    EXPECT_GT(shades, 200);
}

TEST_F(SunObjektDrawTest, TheSunsDiscShinesWhereTheSunStands)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    addSky(L"sundisc", L"IS_SUN=\"1\"");
    D3DXVECTOR3 toSun = graph.getSunLightSystem().getLightDirection();
    ASSERT_GT(toSun.y, 0.1f) << "the sun stands above the horizon at noon";
    D3DXVec3Normalize(&toSun, &toSun);
    look(D3DXVECTOR3(0, 0, 0), toSun * 10.0f);
    const Picture sun = frame("sun");
    const DWORD centre = sun.at(kWidth / 2, kHeight / 2), edge = sun.at(4, 4);
    EXPECT_GT(red(centre), 240) << "a bright sun in the middle";
    EXPECT_GT(green(centre), 240);
    EXPECT_LT(red(edge), 200) << "the sky beside it";
    look(D3DXVECTOR3(0, 0, 0), -toSun * 10.0f);
    const Picture away = frame("sun_behind");
    EXPECT_LT(red(away.at(kWidth / 2, kHeight / 2)), 200) << "no sun opposite it";
}

} // namespace

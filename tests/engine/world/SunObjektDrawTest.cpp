// Sun objects drawn on a real device (SDL's offscreen driver, 128 x 96) with the world's sky
// effect, the build's sky dome, sun disc and sky and cloud cube maps (read from the game's
// archive), through a plain render pass lit by the demo world's sun at noon: the background
// layer fills the view around the camera with the sky's colours, behind a box in front of
// it, wherever the camera goes; clouds without their texture still draw in their colour;
// real clouds turn with their rotation; the sun's disc shines where the sun stands. The
// pictures go to test-output/sky_*.png.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/GOBFile.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLRenderTarget.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/ImageFile.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/render3d/SunLightSystem.h"
#include "engine/world/MeshCache.h"
#include "engine/world/MeshLoader.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/SunObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

constexpr UINT kWidth = 128;
constexpr UINT kHeight = 96;
constexpr DWORD kBlack = 0xFF000000u;

D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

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

class DeviceEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(startDeviceInterface(kWidth, kHeight, 1024, 768, {{kWidth, kHeight, 60, 22}, {1024, 768, 60, 22}}));
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        setEffectCacheEnabled(false);
        GOBManager* archives = GOBManager::getInstance();
        auto* archive = new GOBFile(L"GAME", fromOsPath(QUINDLE_BINARY_DIR "/quindle.gob"), 0);
        ASSERT_TRUE(archive->isOpen()) << "the build packs build/quindle.gob before the tests";
        archives->addGOBFile(archive);
        archives->sortDefaultOrder(1);
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
        addArchiveCube(L"sky", L"data\\World\\Textures\\sky.dds");
        addArchiveCube(L"clouds", L"data\\World\\Textures\\clouds.dds");
        addArchiveMesh(L"skydome", L"data\\World\\Meshes\\skydome.obj");
        addArchiveMesh(L"sundisc", L"data\\World\\Meshes\\sundisc.obj");
        MeshObjektTest::listBoxMesh(L"box");
    }
    void TearDown() override
    {
        D3DInterface::getInstance()->getMeshCache()->clear();
        EffectManager::getInstance()->clear();
        GOBManager::getInstance()->reset();
    }
};

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

int channel(DWORD pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}

int red(DWORD pixel)
{
    return channel(pixel, 16);
}

int green(DWORD pixel)
{
    return channel(pixel, 8);
}

int blue(DWORD pixel)
{
    return channel(pixel, 0);
}

struct Picture {
    std::vector<DWORD> pixels;
    UINT width = 0, height = 0;
    DWORD at(UINT x, UINT y) const { return pixels.at(std::size_t(y) * width + x); }

    // How many pixels are the clear colour.
    int blackPixels() const
    {
        int count = 0;
        for (DWORD pixel : pixels)
            count += (pixel | 0xFF000000u) == kBlack;
        return count;
    }
    // How many pixels of the rows from `top` to `bottom` differ from the other picture's by more
    // than 8 in some channel.
    int differingPixels(const Picture& other, UINT top, UINT bottom) const
    {
        int count = 0;
        for (UINT y = top; y < bottom; ++y)
            for (UINT x = 0; x < width; ++x)
                for (int shift : {0, 8, 16})
                    if (std::abs(channel(at(x, y), shift) - channel(other.at(x, y), shift)) > 8) {
                        ++count;
                        break;
                    }
        return count;
    }
};

// A render pass "Standard", a scene graph lit by the demo world's sun at noon with the build's
// sky cube as the scene's sky, and a camera at (0, 0, -4) looking along +z.
class SunObjektDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager.setSceneGraph(&graph);
        XMLNode passes;
        ASSERT_TRUE(readXML(passes,
                            L"<RENDERPASSES><RENDERPASS NAME=\"Standard\" TECHNIQUE=\"T_DIFFUSE\"/>"
                            L"<ACTIVE_RENDERPASSES> \"|Standard|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                            1));
        manager.load(passes, L"draw.rp");
        pass = manager.findRenderPass(L"Standard");
        ASSERT_NE(pass, nullptr);
        XMLNode sun;
        ASSERT_TRUE(readXML(sun, L"data\\World\\Demo\\sunlight.sun", 0));
        graph.getSunLightSystem().load(sun, L"sunlight.sun");
        XMLNode sky;
        ASSERT_TRUE(readXML(sky, L"<SUN SKY_MAP=\"sky\"/>", 1));
        graph.getSunLightSystem().load(sky, L"sky.sun");
        graph.getSunLightSystem().setTime(12, 0, 0);
        camera.setFov(60.0);
        camera.setAspectRatio(float(kWidth) / float(kHeight));
        camera.setNearFar(0.5, 1000.0);
        look(D3DXVECTOR3(0, 0, -4), D3DXVECTOR3(0, 0, 0));
    }

    void TearDown() override
    {
        for (BaseObjekt* object : made) {
            graph.removeObject(object, true);
            object->release();
        }
        made.clear();
    }

    void look(const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
    {
        camera.setEyePosition(eye);
        camera.setLookAt(at);
        camera.updateMatrices();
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
        made.push_back(object);
        graph.addObject(object, true);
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
        auto* object = new MeshObjekt(element, &objects);
        made.push_back(object);
        graph.addObject(object, true);
    }

    // Draws the pass into the forward target cleared to black, reads it and writes it as
    // test-output/sky_<name>.png.
    Picture frame(const std::string& name)
    {
        Picture picture;
        GLRenderTarget* surface = manager.getForwardRenderer().getSurface();
        EXPECT_NE(surface, nullptr);
        if (surface) {
            device()->SetRenderTarget(surface);
            device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
            pass->render(&camera);
            EXPECT_TRUE(device()->readPixels(picture.pixels, picture.width, picture.height));
            device()->SetRenderTarget(nullptr);
        }
        if (picture.pixels.size() != std::size_t(kWidth) * kHeight) {
            picture.pixels.assign(std::size_t(kWidth) * kHeight, 0);
            picture.width = kWidth;
            picture.height = kHeight;
        }
        std::vector<DWORD> opaque = picture.pixels; // the target's alpha is no part of the picture
        for (DWORD& pixel : opaque)
            pixel |= 0xFF000000u;
        std::vector<std::uint8_t> png;
        if (encodePngToMemory(reinterpret_cast<const std::uint8_t*>(opaque.data()), picture.width, picture.height,
                              png)) {
            const std::filesystem::path folder = std::filesystem::path(QUINDLE_BINARY_DIR) / "test-output";
            std::filesystem::create_directories(folder);
            std::ofstream(folder / ("sky_" + name + ".png"), std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        }
        return picture;
    }

    SceneGraph graph;
    RenderManager manager{-1, -1};
    ObjektManager objects;
    RenderPass* pass = nullptr;
    LookAtCamera camera{L"Test"};
    std::vector<BaseObjekt*> made;
};

TEST_F(SunObjektDrawTest, TheSkyDomeSurroundsTheCameraInTheSkysColoursBehindTheBox)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    addBox();
    const Picture near = frame("background");
    EXPECT_EQ(near.blackPixels(), 0) << "the sky fills the view";
    const DWORD top = near.at(4, 2), horizon = near.at(4, kHeight / 2), box = near.at(kWidth / 2, kHeight / 2);
    EXPECT_GT(blue(top), red(top) + 60) << "blue overhead";
    EXPECT_GT(blue(top), green(top) + 20);
    EXPECT_GT(red(horizon), red(top) + 40) << "paler at the horizon";
    EXPECT_GT(blue(horizon), 180);
    EXPECT_LT(std::abs(red(box) - green(box)), 8) << "the white box stands in front of the sky";
    EXPECT_LT(std::abs(blue(box) - green(box)), 8);

    // Drawn after a box farther away than the dome's radius, the sky stays behind it: it lies
    // at the far end of the depth range.
    TearDown();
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
    EXPECT_EQ(away.blackPixels(), 0);
    EXPECT_GT(blue(away.at(kWidth / 2, 2)), red(away.at(kWidth / 2, 2)) + 60);
}

TEST_F(SunObjektDrawTest, CloudsWithoutTheirTextureDrawInTheirColourAboveTheHorizon)
{
    addSky(L"skydome", L"IS_SUN=\"0\"");
    const Picture clear = frame("clear");
    SunObjekt* clouds = addSky(L"skydome", L"IS_CLOUD=\"1\" CLOUD_TEXTURE=\"NoSuchClouds\" CLOUD_COLOR=\"FFFF8000\"");
    ASSERT_EQ(clouds->getCloudTexture(), nullptr);
    const Picture orange = frame("cloud_colour");
    EXPECT_GT(orange.differingPixels(clear, 0, kHeight / 2 - 4), int(kWidth * (kHeight / 2 - 4)) * 9 / 10)
        << "the clouds cover the sky";
    EXPECT_EQ(orange.differingPixels(clear, kHeight / 2 + 4, kHeight), 0) << "no clouds below the horizon";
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
    EXPECT_GT(before.differingPixels(turned, 0, kHeight), 500) << "the clouds moved";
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

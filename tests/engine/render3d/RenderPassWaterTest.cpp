// The water and reflection passes on a real device (SDL's offscreen driver) with a 1280 x 720
// display: the steps each water quality takes, read from the performance events (quality 0
// composes only, 1 adds the reflection and begins the device's scene again right after it, 2
// adds depth and refraction), the texture projection handed to the water effect, the target
// sizes by quality with their storage made at the first render and the fallback when the
// device refuses them, two mirrors drawn twice, the inner passes' names and activations, the
// technique word, the water height, depth and eye handed to the depth image's effect, and the
// water constants each technique sets.

#define QUINDLE_TEST_COMPILES_SHADERS
#include "tests/platform/OffscreenTestSupport.h"
#include "tests/engine/devices/DeviceInterfaceTestSupport.h"

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DDevice.h"
#include "engine/devices/D3DInterface.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassWater.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/WaterObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Asks the interface each time instead of keeping the pointer. Usable only once
// DeviceEnvironment::SetUp has started the device.
D3DDevice* device()
{
    return D3DInterface::getInstance()->getDevice();
}

// An effect that shows what the water pass hands to the depth image's objects.
const char* const kDepthProbeEffect = R"(
param float4x4 g_WorldViewProjection = 1 0 0 0  0 1 0 0  0 0 1 0  0 0 0 1
param float g_fWaterHeight = 0
param float g_MaxWaterRefracDepth = 0
param float3 g_CameraPos = 0 0 0
code VS
layout(location = 0) in vec3 a_Position;
void main() { gl_Position = lan_d3dClip(vec4(a_Position, 1.0) * g_WorldViewProjection); }
end
code PS
out vec4 o_Colour;
void main() { o_Colour = vec4(g_fWaterHeight, g_MaxWaterRefracDepth, g_CameraPos.x + g_CameraPos.y + g_CameraPos.z, 1.0); }
end
technique Render
  pass P0
    vertex VS
    fragment PS
  end
end
)";

// The demo world's effects and, in a folder of its own, the bundle "ProbeFX" of the effect
// above with the permutations "Render" and "RenderWaterDepth".
class DeviceEnvironment : public ::testing::Environment {
public:
    // The order matters: the device comes first, then the folder in which the demo effects are
    // found, then the probe's file and folder, and only then the bundle that names that file.
    void SetUp() override
    {
        // The 1280 x 720 display is what the expected target edges of 512, 1024 and 2048 are
        // derived from.
        ASSERT_TRUE(startDeviceInterface(1280, 720, 1920, 1080, {{1280, 720, 60, 22}, {1920, 1080, 60, 22}}));
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        // Set before either set of effects is loaded, so it holds for both.
        setEffectCacheEnabled(false);
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_folder = std::filesystem::temp_directory_path() / ("water_pass_test_" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "data" / "FX");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the bundle is loaded.
        std::ofstream(m_folder / "data" / "FX" / "DepthProbe.fx") << kDepthProbeEffect;
        searchFolders().push_back(fromOsPath(m_folder.string()));
        XMLNode probe;
        // Both permutations come from the same file. "RenderWaterDepth" is the one an object gets
        // when the water's depth pass draws it, which lets a test read back what that pass set.
        ASSERT_TRUE(readXML(probe,
                            L"<FX><EFFECT_BUNDLE NAME=\"ProbeFX\"><EFFECT PRE_COMPILE=\"0\">"
                            L"<FILE FILENAME=\"data\\FX\\DepthProbe.fx\"/></EFFECT><PERMUTATION NAME=\"Render\"/>"
                            L"<PERMUTATION NAME=\"RenderWaterDepth\"/></EFFECT_BUNDLE></FX>",
                            1));
        EffectManager::getInstance()->load(probe);
        // The result of load is not looked at, so finding the bundle is the check that it worked.
        ASSERT_NE(EffectManager::getInstance()->getEffectBundle(L"ProbeFX"), nullptr);
        // Put in the list under the name that add writes into each object's "MESH_DATA".
        MeshObjektTest::listBoxMesh(L"box");
    }
    // Meshes and effects are cleared while the device interface can still be reached. Removing the
    // folder takes an error code, so a failure there neither throws nor fails the run.
    void TearDown() override
    {
        D3DInterface::getInstance()->getMeshCache()->clear();
        EffectManager::getInstance()->clear();
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_folder;
};

// Registered while the program's statics are set up, but its SetUp runs only when the tests start.
// GoogleTest takes ownership of the environment, so nothing here deletes it.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// Pass nodes: the water only in "Lake"'s compose, what it mirrors in all but the compose; the
// mirrors only in "Mirror"'s compose, what they mirror only in the mirrored scene.
const wchar_t* const kWaterOnly = L"<Lake><REFLECTION ENABLED=\"0\"/><REFRACTION ENABLED=\"0\"/><DEPTH ENABLED=\"0\"/></Lake>";
// The child words are the second names of the inner passes. Refusing only WATER leaves REFLECTION,
// REFRACTION and DEPTH, so at quality 2 such an object is drawn three times and never in the
// compose.
const wchar_t* const kAroundWater = L"<Lake><WATER ENABLED=\"0\"/></Lake>";
// Refusing REFLECTION leaves COMPOSE, the other word of a reflection pass.
const wchar_t* const kMirrorOnly = L"<Mirror><REFLECTION ENABLED=\"0\"/></Mirror>";
const wchar_t* const kMirrored = L"<Mirror><COMPOSE ENABLED=\"0\"/></Mirror>";

// A render manager with a water pass "Lake" and a reflection pass "Mirror" from a render-pass
// file, both active, and a camera at (0, 2, -6) looking at the origin.
class RenderPassWaterTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test's body, so the tests may use lake and mirror without
    // checking them for null.
    void SetUp() override
    {
        manager.setSceneGraph(&graph);
        XMLNode passes;
        // Lake's T_DEPTH is there to be ignored: a water pass keeps T_DIFFUSE for its compose. The
        // plain passes Depth and Normal serve the test of the water constants. The active list
        // gives each pass its one activation, which the activation test takes away again.
        ASSERT_TRUE(readXML(passes,
                            L"<RENDERPASSES><RENDERPASS NAME=\"Lake\" TYPE=\"WATER\" QUALITY=\"LOW\" "
                            L"TECHNIQUE=\"T_DEPTH\"/><RENDERPASS NAME=\"Mirror\" TYPE=\"REFLECTION\" QUALITY=\"LOW\"/>"
                            L"<RENDERPASS NAME=\"Depth\" TECHNIQUE=\"T_DEPTH\"/>"
                            L"<RENDERPASS NAME=\"Normal\" TECHNIQUE=\"T_NORMAL\"/>"
                            L"<ACTIVE_RENDERPASSES> \"|Lake|\" \"|Mirror|\" \"|Depth|\" \"|Normal|\" "
                            L"</ACTIVE_RENDERPASSES></RENDERPASSES>",
                            1));
        manager.load(passes, L"water.rp");
        // The cast gives null if the TYPE word made another kind of pass, which the assertions
        // below catch.
        lake = dynamic_cast<RenderPassWater*>(manager.findRenderPass(L"Lake"));
        mirror = dynamic_cast<RenderPassReflection*>(manager.findRenderPass(L"Mirror"));
        ASSERT_NE(lake, nullptr);
        ASSERT_NE(mirror, nullptr);
        camera.setFov(60.0);
        camera.setAspectRatio(16.0f / 9.0f);
        camera.setNearFar(0.5, 100.0);
        camera.setEyePosition(D3DXVECTOR3(0, 2, -6));
        camera.setLookAt(D3DXVECTOR3(0, 0, 0));
        // The setters alone are not relied on: a test that moves the camera calls this again
        // before rendering.
        camera.updateMatrices();
    }

    // Runs after a failed test too. Each object leaves the graph before the test gives up its
    // reference, and the texture limits go back to 0, so a test that stopped halfway does not pass
    // them on to the next.
    void TearDown() override
    {
        for (BaseObjekt* object : made) {
            graph.removeObject(object, true);
            object->release();
        }
        GLTexture::setMaxSizeForTests(0);
        GLTexture::failNextCreations(0);
    }

    // An object of the type in the scene graph, in the passes named by the "RENDERPASSES"
    // children given, at the position, with a flat box as its mesh. (A node of a pass admits
    // every inner word of it that no child of the node refuses.)
    BaseObjekt* add(const wchar_t* name, const wchar_t* type, const wchar_t* effect, const std::wstring& passes,
                    const D3DXVECTOR3& at, const std::wstring& waterData = L"")
    {
        // The element is put together as text and goes through the same reader and factory as a
        // world file. A mesh object gets a "WATER_DATA" element too, just without attributes.
        XMLNode element;
        // Not ASSERT_TRUE, which cannot be used in a function that returns a value.
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"" + std::wstring(name) + L"\" TYPE=\"" + type +
                                L"\"><BASE_DATA EFFECT=\"" + effect + L"\"><POSITION X=\"" + std::to_wstring(at.x) +
                                L"\" Y=\"" + std::to_wstring(at.y) + L"\" Z=\"" + std::to_wstring(at.z) +
                                L"\"/><SCALE X=\"0.5\" Y=\"0.01\" Z=\"0.5\"/><RENDERPASSES>" + passes +
                                L"</RENDERPASSES></BASE_DATA><MESH_DATA NAME=\"box\"/><WATER_DATA " + waterData +
                                L"/></OBJEKT>",
                            1));
        BaseObjekt* object = createObjekt(element, &objects);
        // Keeps the order of creation, so made[0] is the first object added; TearDown releases
        // what is listed here.
        made.push_back(object);
        graph.addObject(object, true);
        return object;
    }

    // Renders the pass inside a device scene and returns the events that tell its steps: the
    // passes' own and the objects drawn (by name), each begin in order.
    std::vector<std::wstring> steps(RenderPass& pass)
    {
        // An object whose name is missing here is still drawn but does not show in the result, so
        // a test with a new name must add it.
        const std::set<std::wstring> objectNames = {L"Water", L"Pond", L"Box", L"Glass", L"Glass2", L"Floor"};
        // The pass is meant to run inside an open scene; it may end that scene and begin another
        // on the way.
        device()->beginScene();
        setPerfEventRecording(true);
        // A running total of the device, so the difference taken right after the render counts the
        // pass's own scene ends and not the one made below.
        const unsigned long long endedBefore = device()->getScenesEnded();
        pass.render(&camera);
        scenesEnded = device()->getScenesEnded() - endedBefore;
        std::vector<std::wstring> result;
        // Only begin records are taken, so each event shows once. The rfind from position 0 is a
        // test for the prefix "RenderPass", which lets through the outer passes and their inner
        // steps.
        for (const PerfEventRecord& record : getRecordedPerfEvents())
            if (record.kind == PerfEventRecord::BEGIN &&
                (record.name.rfind(L"RenderPass", 0) == 0 || objectNames.count(record.name)))
                result.push_back(record.name);
        setPerfEventRecording(false);
        // Closes the scene and checks at the same time: success means that the pass left one open.
        sceneOpenAfter = device()->endScene() == D3D_OK;
        return result;
    }

    // The usual scene: water with a box above it that it reflects, refracts and takes depth from.
    void addLakeScene()
    {
        // The water is refused by the three images and the box by the compose, so a name in the
        // steps also tells which kind of pass drew it.
        add(L"Water", L"WATER", L"WaterFX", kWaterOnly, D3DXVECTOR3(0, 0, 0));
        add(L"Box", L"MESH", L"MeshFX", kAroundWater, D3DXVECTOR3(0, 1, 0));
    }

    SceneGraph graph;
    // -1 for both sides makes the manager follow the display, here 1280 x 720.
    RenderManager manager{-1, -1};
    ObjektManager objects;
    // Found by name in the manager and not owned here; the same goes for mirror.
    RenderPassWater* lake = nullptr;
    RenderPassReflection* mirror = nullptr;
    LookAtCamera camera{L"Test"};
    std::vector<BaseObjekt*> made;
    // Written by steps, so it tells of the last render only.
    bool sceneOpenAfter = false;
    unsigned long long scenesEnded = 0; // by the last `steps`
};


// The quality is set on the manager and must reach the pass. Each case compares the complete list
// of steps, so an extra or misplaced step fails as well as a lacking one.
TEST_F(RenderPassWaterTest, EachWaterQualityTakesItsSteps)
{
    addLakeScene();
    struct Case {
        MyQuality quality;
        std::vector<std::wstring> steps;
        unsigned long long scenesEnded;
    };
    // At medium quality the box is drawn for the reflection, the depth and the refraction, in that
    // order, and the water once at the end. The scene still ends only once, after the reflection.
    const Case cases[] = {
        {QUALITY_OFF,
         {L"RenderPassWater::render", L"RenderPassWater::Compose", L"RenderPass::render", L"Water"},
         0},
        {QUALITY_LOW,
         {L"RenderPassWater::render", L"RenderPassWater::Reflections", L"RenderPass::render", L"Box",
          L"RenderPassWater::Compose", L"RenderPass::render", L"Water"},
         1},
        {QUALITY_MEDIUM,
         {L"RenderPassWater::render", L"RenderPassWater::Reflections", L"RenderPass::render", L"Box",
          L"RenderPassWater::Depth", L"RenderPass::render", L"Box", L"RenderPassWater::Refraction",
          L"RenderPass::render", L"Box", L"RenderPassWater::Compose", L"RenderPass::render", L"Water"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.quality));
        manager.setWaterQuality(c.quality);
        EXPECT_EQ(lake->getQuality(), c.quality);
        EXPECT_EQ(steps(*lake), c.steps);
        EXPECT_EQ(scenesEnded, c.scenesEnded);
        EXPECT_TRUE(sceneOpenAfter) << "the device's scene is open again after the pass";
        EXPECT_EQ(lake->getReflectionTexture() != nullptr, c.quality != QUALITY_OFF);
        // The depth texture exists at quality 1 already, although no depth step runs there: the
        // textures come as a set.
        EXPECT_EQ(lake->getDepthTexture() != nullptr, c.quality != QUALITY_OFF);
    }
    // With two waters at quality 1 each reflection ends the device's scene, which begins again
    // right after it.
    add(L"Pond", L"WATER", L"WaterFX", kWaterOnly, D3DXVECTOR3(2, 0, 0));
    manager.setWaterQuality(QUALITY_LOW);
    // The reflection is made once per water, so the scene ends grow with the number of waters: two
    // here, against one above.
    const std::vector<std::wstring> twice = steps(*lake);
    EXPECT_EQ(std::count(twice.begin(), twice.end(), L"RenderPassWater::Reflections"), 2);
    EXPECT_EQ(scenesEnded, 2u);
}

// The water lies far from the origin, so leaving its world matrix out of the product would show at
// once.
TEST_F(RenderPassWaterTest, TheWaterEffectGetsTheTextureProjectionOfTheWaterAndCamera)
{
    BaseObjekt* water = add(L"Water", L"WATER", L"WaterFX", kWaterOnly, D3DXVECTOR3(100, 5, 200));
    camera.setEyePosition(D3DXVECTOR3(100, 8, 190));
    camera.setLookAt(D3DXVECTOR3(100, 5, 200));
    camera.updateMatrices();
    manager.setWaterQuality(QUALITY_LOW);
    // The steps are of no interest here; the render is needed because it hands the matrix to the
    // effect.
    steps(*lake);

    // Takes clip space from -1..1 to 0..1: each axis is halved and then shifted by the last row.
    // The shift for x and y is 0.5 plus 1/2048, for z it is plain 0.5.
    D3DXMATRIX bias(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0.50048828125f, 0.50048828125f, 0.5f, 1);
    // Vectors are rows in D3DX, so the leftmost matrix applies first: world, then camera, then the
    // bias.
    const D3DXMATRIX expected = water->getWorldMatrix() * camera.getViewProjectionMatrix() * bias;
    Effect* effect = water->getEffect();
    ASSERT_NE(effect, nullptr);
    // The render chose this permutation, so the parameters have to be read from the effect the
    // water has now.
    EXPECT_EQ(effect->getName(), L"RenderWater");
    float values[16] = {};
    ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_TexProj"), values, 16));
    for (int i = 0; i < 16; ++i) {
        // The matrix is read as 16 floats in a row from _11 on. The effect's value and the pass's
        // own copy are both compared.
        EXPECT_NEAR(values[i], (&expected._11)[i], 1e-4f) << i;
        EXPECT_NEAR((&lake->getTextureProjection()._11)[i], (&expected._11)[i], 1e-4f) << i;
    }
    // The water's middle, where the camera looks, lands in the middle of the images.
    D3DXVECTOR4 middle;
    const D3DXVECTOR4 origin(0, 0, 0, 1);
    // This transform does not divide by w, so the checks below do. The water's own origin is the
    // point the camera looks at, clip x and y are 0 there, and only the shift of the bias remains.
    D3DXVec4Transform(&middle, &origin, &expected);
    EXPECT_NEAR(middle.x / middle.w, 0.50048828125f, 1e-4f);
    EXPECT_NEAR(middle.y / middle.w, 0.50048828125f, 1e-4f);
}

TEST_F(RenderPassWaterTest, TargetsFollowTheQualityWithStorageAtTheFirstRender)
{
    addLakeScene();
    struct Case {
        MyQuality quality;
        unsigned edge;
    };
    // Goes from the highest quality down, so each change after the first finds storage from the
    // render before, which has to be gone until the next one.
    for (const Case& c : {Case{QUALITY_HIGH, 2048}, Case{QUALITY_MEDIUM, 1024}, Case{QUALITY_LOW, 512}, Case{QUALITY_OFF, 0}}) {
        SCOPED_TRACE(int(c.quality));
        manager.setWaterQuality(c.quality);
        // Both passes follow the water quality of the manager, though only the lake is rendered
        // below.
        for (const MirrorTargets* targets : {&lake->getTargets(), &mirror->getTargets()}) {
            EXPECT_TRUE(targets->isSetUp());
            EXPECT_EQ(targets->getEdge(), c.edge);
            EXPECT_FALSE(targets->hasStorage()) << "no storage before the first render";
        }
        steps(*lake);
        EXPECT_EQ(lake->getTargets().hasStorage(), c.edge != 0);
        for (GLTexture* texture : {lake->getReflectionTexture(), lake->getRefractionTexture(), lake->getDepthTexture()}) {
            if (c.edge == 0) {
                EXPECT_EQ(texture, nullptr);
                continue;
            }
            ASSERT_NE(texture, nullptr);
            EXPECT_EQ(texture->getWidth(), c.edge);
            EXPECT_EQ(texture->getHeight(), c.edge);
            EXPECT_EQ(texture->getFormat(), D3DFMT_X8R8G8B8);
            EXPECT_NE(texture->getUsage() & D3DUSAGE_AUTOGENMIPMAP, 0u);
        }
    }

    // A device reset drops the storage and sets the targets up again.
    manager.setWaterQuality(QUALITY_LOW);
    // Gives the targets storage, so that there is something to lose.
    steps(*lake);
    // Only the signal is sent; the device itself stays as it is, so this tests the passes'
    // reaction alone.
    D3DInterface::getInstance()->deviceLost.emit();
    EXPECT_FALSE(lake->getTargets().isSetUp());
    EXPECT_EQ(lake->getReflectionTexture(), nullptr);
    D3DInterface::getInstance()->deviceReset.emit();
    EXPECT_TRUE(lake->getTargets().isSetUp());
    // After the reset the targets are set up but, as after a change of quality, get their textures
    // only with a render.
    steps(*lake);
    EXPECT_NE(lake->getReflectionTexture(), nullptr);
}

TEST_F(RenderPassWaterTest, TargetsTheDeviceRefusesStepTheQualityDown)
{
    addLakeScene();
    // A device whose largest texture is 1024: high quality (2048) falls back to medium.
    GLTexture::setMaxSizeForTests(1024);
    // Setting the quality makes no storage, so the refusal comes only in the render: 2048 is over
    // the limit, and one step down 1024 just fits.
    manager.setWaterQuality(QUALITY_HIGH);
    steps(*lake);
    EXPECT_EQ(lake->getQuality(), QUALITY_MEDIUM);
    ASSERT_NE(lake->getRefractionTexture(), nullptr);
    EXPECT_EQ(lake->getRefractionTexture()->getWidth(), 1024u);

    // A device that refuses everything leaves quality 0, which composes only.
    GLTexture::setMaxSizeForTests(0);
    manager.setWaterQuality(QUALITY_LOW);
    // Far more failures than one render can use up, so the attempts at the lower quality fail too.
    GLTexture::failNextCreations(1000);
    const std::vector<std::wstring> composed = steps(*lake);
    GLTexture::failNextCreations(0);
    EXPECT_EQ(lake->getQuality(), QUALITY_OFF);
    EXPECT_EQ(lake->getReflectionTexture(), nullptr);
    // The same steps as with the quality switched off: the pass falls back within the render and
    // still draws the water.
    EXPECT_EQ(composed, (std::vector<std::wstring>{L"RenderPassWater::render", L"RenderPassWater::Compose",
                                                   L"RenderPass::render", L"Water"}));
}

TEST_F(RenderPassWaterTest, AReflectionPassWithTwoMirrorsDrawsTheMirroredSceneAndComposesEachAlone)
{
    // Added first on purpose: the last check looks at made[0].
    add(L"Glass", L"REFLECTION", L"WaterFX", kMirrorOnly, D3DXVECTOR3(-1, 0, 0));
    add(L"Glass2", L"REFLECTION", L"WaterFX", kMirrorOnly, D3DXVECTOR3(1, 0, 0));
    add(L"Box", L"MESH", L"MeshFX", kMirrored, D3DXVECTOR3(0, 1, 0));
    // A water object in the compose list is no mirror: it is drawn once, after the mirrors,
    // but mirrors nothing.
    add(L"Floor", L"WATER", L"WaterFX", kMirrorOnly, D3DXVECTOR3(0, -1, 0));
    manager.setWaterQuality(QUALITY_LOW);
    // Each mirror gets its own image and is composed with it before the pass ends, so the box is
    // drawn twice, while the mirrors and the floor are drawn once each.
    const std::vector<std::wstring> drawn = steps(*mirror);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"RenderPassReflection::render"), 1);
    // Two mirrored images with the box, two composes with one mirror each, and one more for the
    // floor.
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"RenderPass::render"), 5)
        << "two images, two composes, the rest";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Box"), 2);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Glass"), 1) << "each mirror with its own image";
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Glass2"), 1);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Floor"), 1);
    EXPECT_TRUE(sceneOpenAfter);
    EXPECT_EQ(dynamic_cast<ReflektionObjekt*>(made[0])->getEffect()->getName(), L"RenderReflection");
}

TEST_F(RenderPassWaterTest, InnerPassesCarryTheNamesAndFollowTheActivation)
{
    // The first name is the pass's own, the second the inner word. The children of an object's
    // pass node refuse these words, so a changed word here would break pass nodes like kWaterOnly.
    EXPECT_EQ(lake->getRenderPassNames(), (std::vector<std::wstring>{L"Lake", L"WATER"}));
    EXPECT_EQ(lake->getReflectionPass().getRenderPassNames(), (std::vector<std::wstring>{L"Lake", L"REFLECTION"}));
    EXPECT_EQ(lake->getRefractionPass().getRenderPassNames(), (std::vector<std::wstring>{L"Lake", L"REFRACTION"}));
    EXPECT_EQ(lake->getDepthPass().getRenderPassNames(), (std::vector<std::wstring>{L"Lake", L"DEPTH"}));
    // A technique of its own, which makes the objects in the depth image pick their
    // "RenderWaterDepth" permutation.
    EXPECT_EQ(lake->getDepthPass().getTechnique(), T_DEPTH_WATER);
    EXPECT_EQ(mirror->getRenderPassNames(), (std::vector<std::wstring>{L"Mirror", L"COMPOSE"}));
    EXPECT_EQ(mirror->getReflectionPass().getRenderPassNames(), (std::vector<std::wstring>{L"Mirror", L"REFLECTION"}));

    // Nobody activated these directly: the one activation came with that of the outer pass from
    // the active list.
    for (RenderPass* inner : {&lake->getReflectionPass(), &lake->getRefractionPass(), &lake->getDepthPass(),
                              &mirror->getReflectionPass()})
        EXPECT_EQ(inner->getActiveRefCnt(), 1);
    EXPECT_EQ(mirror->getActiveRefCnt(), 1);
    // Takes the count from 1 to 0, which deactivates the inner pass and gives up the targets too.
    mirror->decActiveRefCnt();
    EXPECT_EQ(mirror->getReflectionPass().getActiveRefCnt(), 0);
    EXPECT_FALSE(mirror->getTargets().isSetUp());
    lake->decActiveRefCnt();
    for (RenderPass* inner : {&lake->getReflectionPass(), &lake->getRefractionPass(), &lake->getDepthPass()})
        EXPECT_EQ(inner->getActiveRefCnt(), 0);
    EXPECT_FALSE(lake->getTargets().isSetUp());
}

TEST_F(RenderPassWaterTest, TheDepthImagesEffectGetsTheWaterHeightItsDepthAndTheEye)
{
    // Height, depth and eye have different numbers (5, 12 and 3, 9, 1), so a mix-up of the
    // parameters cannot pass unnoticed.
    add(L"Water", L"WATER", L"WaterFX", kWaterOnly, D3DXVECTOR3(3, 5, 7), L"MAX_REFRACT_DEPTH=\"12\"");
    // Refuses every inner word but DEPTH, so no later step can change the object's effect or its
    // parameters before they are read.
    BaseObjekt* ground = add(L"Box", L"MESH", L"ProbeFX",
                             L"<Lake><WATER ENABLED=\"0\"/><REFLECTION ENABLED=\"0\"/><REFRACTION ENABLED=\"0\"/></Lake>",
                             D3DXVECTOR3(3, 2, 7));
    camera.setEyePosition(D3DXVECTOR3(3, 9, 1));
    camera.setLookAt(D3DXVECTOR3(3, 5, 7));
    camera.updateMatrices();
    // The lowest quality that has a depth step.
    manager.setWaterQuality(QUALITY_MEDIUM);
    const std::vector<std::wstring> drawn = steps(*lake);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Box"), 1) << "in the depth image only";
    Effect* effect = ground->getEffect();
    ASSERT_NE(effect, nullptr);
    // The object keeps the permutation it was last drawn with, so the values can be read after the
    // render.
    EXPECT_EQ(effect->getName(), L"RenderWaterDepth");
    float values[3] = {};
    ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_fWaterHeight"), values, 1));
    EXPECT_EQ(values[0], 5.0f);
    ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_MaxWaterRefracDepth"), values, 1));
    EXPECT_EQ(values[0], 12.0f);
    ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_CameraPos"), values, 3));
    EXPECT_NEAR(values[0], 3.0f, 1e-4f);
    EXPECT_NEAR(values[1], 9.0f, 1e-4f);
    EXPECT_NEAR(values[2], 1.0f, 1e-4f);
}

TEST_F(RenderPassWaterTest, DepthPassesSetNoWaterConstantsAndNormalPassesOnlyTheWaves)
{
    // Admits the water to the plain passes Depth and Normal as well as to the lake's compose, so
    // one object goes through all three techniques.
    BaseObjekt* water = add(L"Water", L"WATER", L"WaterFX", L"<Depth/><Normal/>" + std::wstring(kWaterOnly),
                            D3DXVECTOR3(0, 0, 0), L"WATER_COLOR_FLOAT=\"0.25 0.5 0.75 1\" WAVE_HEIGHT=\"0.5 0.25\"");
    // Leaves the lake with its compose alone, so each case draws the water exactly once.
    manager.setWaterQuality(QUALITY_OFF);
    struct Case {
        const wchar_t* pass;
        float waterRed; // 9 where it stays as set before
        float bump;     // 7 where it stays as set before
    };
    // Depth leaves both values as they were, Normal sets only the bump to 0, and the lake's
    // compose sets the bump and also the colour, whose red is 0.25 from "WATER_COLOR_FLOAT".
    const Case cases[] = {{L"Depth", 9.0f, 7.0f}, {L"Normal", 9.0f, 0.0f}, {L"Lake", 0.25f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.pass));
        // Gives the water an effect before the render, so the marks below have somewhere to go.
        water->selectTechnique(T_DIFFUSE, QUALITY_OFF);
        Effect* effect = water->getEffect();
        ASSERT_NE(effect, nullptr);
        // 9 and 7 are marks that the water's own data does not contain: one still there after the
        // render shows that the pass did not set the parameter.
        effect->setVector(effect->getParameter(L"g_WaterColor"), D3DXVECTOR4(9, 9, 9, 9));
        effect->setFloat(effect->getParameter(L"g_Bump"), 7.0f);
        effect->setVector(effect->getParameter(L"g_height_wave"), D3DXVECTOR4(0, 0, 0, 0));
        const std::vector<std::wstring> drawn = steps(*manager.findRenderPass(c.pass));
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), L"Water"), 1);
        // The marks were written to this effect. Had the pass switched to another, the values read
        // below would say nothing about what it set.
        ASSERT_EQ(water->getEffect(), effect) << "the bundle has no permutation of its own for it";
        float values[4] = {};
        ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_WaterColor"), values, 4));
        EXPECT_EQ(values[0], c.waterRed);
        ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_Bump"), values, 1));
        EXPECT_EQ(values[0], c.bump);
        ASSERT_TRUE(effect->getFloatArray(effect->getParameter(L"g_height_wave"), values, 2));
        // From the second number of "WAVE_HEIGHT". It was reset to 0 before the render, so the
        // value cannot be left from the case before.
        EXPECT_EQ(values[1], 0.25f) << "every technique sets the waves";
    }
}

// Needs neither the fixture nor a scene: the file has no active list and nothing is rendered, so
// only what was read from the attributes is checked.
TEST(RenderPassWaterTechniqueTest, TheTechniqueWordSetsTheMirrorsComposeButNotTheWater)
{
    RenderManager manager{-1, -1};
    XMLNode passes;
    ASSERT_TRUE(readXML(passes,
                        L"<RENDERPASSES><RENDERPASS NAME=\"W\" TYPE=\"WATER\" TECHNIQUE=\"T_NORMAL\" QUALITY=\"HIGH\"/>"
                        L"<RENDERPASS NAME=\"R\" TYPE=\"REFLECTION\" TECHNIQUE=\"T_NORMAL\" QUALITY=\"MEDIUM\"/>"
                        L"<RENDERPASS NAME=\"N\" TYPE=\"WATER\" QUALITY=\"NONE\"/></RENDERPASSES>",
                        1));
    manager.load(passes, L"technique.rp");
    // The word T_NORMAL is given to both passes, but the water pass stays at T_DIFFUSE; the
    // reflection pass takes it for its compose.
    EXPECT_EQ(manager.findRenderPass(L"W")->getTechnique(), T_DIFFUSE);
    EXPECT_EQ(manager.findRenderPass(L"R")->getTechnique(), T_NORMAL);
    EXPECT_EQ(manager.findRenderPass(L"W")->getQuality(), QUALITY_HIGH);
    EXPECT_EQ(manager.findRenderPass(L"R")->getQuality(), QUALITY_MEDIUM);
    // The word "NONE" is read as quality 0.
    EXPECT_EQ(manager.findRenderPass(L"N")->getQuality(), QUALITY_OFF);
}

} // namespace

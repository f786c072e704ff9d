// The sun object without a device: its "SUN_DATA" (the layer table, good and refused values, a
// cloud texture the texture manager lacks), the clouds turning with game time and standing
// still while the game is paused, the three setters the sun light system calls, the layer's
// constants and the scene's sky taken over by a draw (with the demo world's sky effect, only
// parsed), copies, saving as a plain mesh, and the cloud records' targets after object files
// load.

#include "engine/core/File.h"
#include "engine/core/PerfTimer.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/D3DInterface.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectManager.h"
#include "engine/graphics/TextureCube.h"
#include "engine/graphics/TextureManager.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/RenderPass.h"
#include "engine/render3d/SceneGraph.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/ObjektManager.h"
#include "engine/world/SunObjekt.h"
#include "platform/Clock.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// An object file name that log lines must carry.
const wchar_t* const kSkyFile = L"tests/sky.obj";

// A sun object of a "SUN" element with the "SUN_DATA" attributes given (line 2), drawn with
// `effect` when one is named.
SunObjekt* sunObjekt(const std::wstring& sunData, const std::wstring& effect = L"",
                     const std::wstring& textures = L"")
{
    // The box mesh is listed before the element is built, because MESH_DATA refers to it by the
    // name "box".
    MeshObjektTest::listBoxMesh(L"box");
    XMLNode element;
    const std::wstring base = effect.empty() ? L"" : L" EFFECT=\"" + effect + L"\"";
    const std::wstring text = L"<OBJEKT NAME=\"Sky\" TYPE=\"SUN\"><BASE_DATA" + base +
                              L" MOVE_WITH_CAMERA=\"2\"/><MESH_DATA NAME=\"box\"/>\n<SUN_DATA " + sunData +
                              L"/><TEXTURES " + textures + L"/></OBJEKT>";
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    // The scope has to be alive while the object is built, since it supplies the file name that
    // the log lines of the reading carry.
    ObjektReadScope scope(kSkyFile);
    // The object is built without a manager, so the test that asked for it releases it itself.
    BaseObjekt* object = createObjekt(element, nullptr);
    auto* sun = dynamic_cast<SunObjekt*>(object);
    EXPECT_NE(sun, nullptr) << "\"SUN\" builds a sun object";
    return sun;
}

// The parameter's numbers in the effect (zeros when it lacks it).
std::vector<float> skyValuesOf(Effect* effect, const wchar_t* name, unsigned count)
{
    // Starting from zeros gives a null effect a defined result too, so a comparison with a nonzero
    // number fails instead of reading garbage.
    std::vector<float> values(count, 0.0f);
    if (effect)
        effect->getFloatArray(effect->getParameter(name), values.data(), count);
    return values;
}

// A cube texture named `name` in the texture manager (no device texture: nothing draws).
TextureCube* listSkyCube(const std::wstring& name)
{
    TextureManager* textures = D3DInterface::getInstance()->getTextureManager();
    // A cube already listed under the name is handed back, so tests that use the same name share
    // one texture and can compare pointers.
    if (TextureCube* cube = textures->getTextureCube(name))
        return cube;
    auto* cube = new TextureCube();
    cube->setName(name);
    EXPECT_TRUE(textures->addTexture(cube, true));
    return cube;
}

} // namespace

// [SECTION] What it reads

TEST(SunObjektDataTest, TheLayerAndTheSettingsAreReadAndNonFiniteValuesRefusedWithALogLine)
{
    using Field = std::function<float(const SunObjekt&)>;
    // The layer is turned into a float so that every row of the table can use the same kind of
    // getter.
    const Field layer = [](const SunObjekt& o) { return float(o.getLayerType()); };
    const Field strength = [](const SunObjekt& o) { return o.getSunStrength(); };
    const Field speed = [](const SunObjekt& o) { return o.getCloudSpeed(); };
    // Both components are packed into one number: "0.5 -0.25" gives 0.5 * 10 - 0.25 = 4.75, and
    // the default of 10 stands for x = 1 and y = 0.
    const Field density = [](const SunObjekt& o) {
        return o.getCloudDensityOffset().x * 10 + o.getCloudDensityOffset().y;
    };
    // Each channel gets its own decimal place, with alpha in the units and snapped to whole
    // 255ths. White with full alpha gives 1111; "80FF0000" has its alpha first (0x80 = 128), so it
    // gives 1000 for red plus 128/255; "FF0000FF" gives 10 for blue plus 1 for alpha, which is 11.
    const Field colour = [](const SunObjekt& o) {
        const D3DXVECTOR4& c = o.getCloudColor();
        return c.x * 1000 + c.y * 100 + c.z * 10 + std::round(c.w * 255) / 255;
    };
    struct Case {
        const wchar_t* attributes;
        Field field;
        float expected;
        bool logged;
    };
    // IS_CLOUD selects layer 1 by merely being present, even as "0" or empty, and it outranks
    // IS_SUN. Without it, IS_SUN="0" selects layer 2, and anything else tried here gives layer 0.
    // A refused number keeps its default and is logged: "1e999" overflows, so the speed stays 0.1.
    // Refusal works per component: "inf 0.5" keeps x at 1 but takes y, giving 10.5. A single
    // number such as "2" sets x alone and is no error.
    const Case cases[] = {
        {L"", layer, 0.0f, false},
        {L"IS_SUN=\"1\"", layer, 0.0f, false},
        {L"IS_SUN=\"0\"", layer, 2.0f, false},
        {L"IS_SUN=\"1\" IS_CLOUD=\"0\"", layer, 1.0f, false},
        {L"IS_SUN=\"0\" IS_CLOUD=\"\"", layer, 1.0f, false},
        {L"", strength, 100.0f, false},
        {L"SUN_STRENGTH=\"250\"", strength, 250.0f, false},
        {L"SUN_STRENGTH=\"nan\"", strength, 100.0f, true},
        {L"", speed, 0.1f, false},
        {L"CLOUD_SPEED=\"0.5\"", speed, 0.5f, false},
        {L"CLOUD_SPEED=\"1e999\"", speed, 0.1f, true},
        {L"", density, 10.0f, false},
        {L"CLOUD_DENSITY_OFFSET=\"0.5 -0.25\"", density, 4.75f, false},
        {L"CLOUD_DENSITY_OFFSET=\"2\"", density, 20.0f, false},
        {L"CLOUD_DENSITY_OFFSET=\"inf 0.5\"", density, 10.5f, true},
        {L"", colour, 1111.0f, false},
        {L"CLOUD_COLOR=\"80FF0000\"", colour, 1000.0f + 128.0f / 255.0f, false},
        {L"CLOUD_COLOR=\"FF0000FF\"", colour, 11.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.attributes));
        // The capture is made anew for each row and before the object, so it holds just the lines
        // that reading this row produced.
        LogCapture log;
        SunObjekt* object = sunObjekt(c.attributes);
        ASSERT_NE(object, nullptr);
        // Around 1111 neighbouring floats lie about 0.00012 apart, so this tolerance asks for the
        // exact value there and leaves slack only for smaller results.
        EXPECT_NEAR(c.field(*object), c.expected, 1e-4f);
        // The comparison works both ways: a refused value must be logged, and an accepted one must
        // not be.
        EXPECT_EQ(log.text.find(toNarrow(kSkyFile) + ":2: SUN_DATA") != std::string::npos, c.logged)
            << "a refused value names the file and the line of SUN_DATA: " << log.text;
        object->release();
    }
}

TEST(SunObjektDataTest, TheCloudTextureIsHeldWhileTheObjectAndItsCopiesLive)
{
    TextureCube* clouds = listSkyCube(L"SunTestClouds");
    // The counts below are relative to this one, so it does not matter how many references the
    // texture manager or others already hold.
    const int before = clouds->getRefCount();
    SunObjekt* object = sunObjekt(L"IS_CLOUD=\"1\" CLOUD_TEXTURE=\"SunTestClouds\" CLOUD_SPEED=\"0.3\" SUN_STRENGTH=\"7\"");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getCloudTexture(), clouds);
    EXPECT_EQ(clouds->getRefCount(), before + 1);
    // Two seconds at a speed of 0.3 turn the clouds to 0.6, so the comparison of rotations below
    // cannot pass with a copy that starts again from zero.
    object->advanceClouds(2.0);
    auto* copy = dynamic_cast<SunObjekt*>(object->clone());
    ASSERT_NE(copy, nullptr);
    // The copy takes a reference of its own, which is why the original can be released first and
    // the count still returns to its start after both are gone.
    EXPECT_EQ(clouds->getRefCount(), before + 2);
    EXPECT_EQ(copy->getLayerType(), SunObjekt::LAYER_CLOUDS);
    EXPECT_FLOAT_EQ(copy->getCloudSpeed(), 0.3f);
    EXPECT_FLOAT_EQ(copy->getSunStrength(), 7.0f);
    EXPECT_FLOAT_EQ(copy->getCloudRotation(), object->getCloudRotation());
    object->release();
    copy->release();
    EXPECT_EQ(clouds->getRefCount(), before);
}

TEST(SunObjektDataTest, ACloudTextureNotHeldLeavesTheCloudsWithoutOneAndIsLogged)
{
    LogCapture log;
    SunObjekt* object = sunObjekt(L"IS_CLOUD=\"1\" CLOUD_TEXTURE=\"NoSuchClouds\"");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->getCloudTexture(), nullptr);
    // The missing texture does not change the kind of layer: the object stays a cloud layer, only
    // with a null texture.
    EXPECT_EQ(object->getLayerType(), SunObjekt::LAYER_CLOUDS);
    EXPECT_NE(log.text.find(toNarrow(kSkyFile) + ":2: SUN_DATA CLOUD_TEXTURE: no cube texture named \"NoSuchClouds\""),
              std::string::npos)
        << log.text;
    object->release();
}

// [SECTION] Clouds and setters

TEST(SunObjektCloudTest, TenSecondsOfGameTimeAtSpeedATenthTurnTheCloudsByOneAndPausedTimeDoesNot)
{
    // The ticks are moved by hand, so real time plays no part in the result. The source is set up
    // before the clock that reads it.
    Platform::ManualTickSource ticks{1000};
    PerfTimer clock;
    SunObjekt* object = sunObjekt(L"IS_CLOUD=\"1\"");
    ASSERT_NE(object, nullptr);
    // Each step of 1000 ticks is one second of game time and adds 1 * 0.1 at the default speed, so
    // ten steps make 1.0. The tolerance covers the rounding of ten float additions.
    for (int second = 0; second < 10; ++second) {
        ticks.advance(1000);
        clock.update();
        object->advanceClouds(clock.getGameDelta());
    }
    EXPECT_NEAR(object->getCloudRotation(), 1.0f, 1e-5f);

    // While the clock is paused its game delta has to be zero; if the five seconds counted, the
    // rotation would reach 1.5.
    clock.setPause(1, true);
    ticks.advance(5000);
    clock.update();
    object->advanceClouds(clock.getGameDelta());
    EXPECT_NEAR(object->getCloudRotation(), 1.0f, 1e-5f) << "paused game time does not turn the clouds";

    LookAtCamera camera{L"SunTest"};
    object->update(&camera);
    EXPECT_NEAR(object->getCloudRotation(), 1.0f, 1e-5f) << "without an engine clock nothing turns";
    object->release();
}

TEST(SunObjektCloudTest, TheSettersReplaceTheCloudValues)
{
    SunObjekt* object = sunObjekt(L"IS_CLOUD=\"1\"");
    ASSERT_NE(object, nullptr);
    // The setters are called through the CloudTarget interface, which is how the sun light system
    // reaches a cloud layer without knowing its class.
    CloudTarget& target = *object;
    target.setCloudColor(D3DXVECTOR4(0.25f, 0.5f, 0.75f, 0.5f));
    target.setCloudDensityOffset(D3DXVECTOR2(3.0f, -1.0f));
    target.setCloudSpeed(-0.2f);
    EXPECT_EQ(object->getCloudColor(), D3DXVECTOR4(0.25f, 0.5f, 0.75f, 0.5f));
    EXPECT_EQ(object->getCloudDensityOffset(), D3DXVECTOR2(3.0f, -1.0f));
    EXPECT_FLOAT_EQ(object->getCloudSpeed(), -0.2f);
    // Five seconds at -0.2 give -1.0. The rotation is kept as a signed number and is not wrapped
    // into a positive range.
    object->advanceClouds(5.0);
    EXPECT_NEAR(object->getCloudRotation(), -1.0f, 1e-5f) << "a negative speed turns the other way";
    object->release();
}

// [SECTION] Drawing

// The demo world's effect list, parsed (no device: nothing draws).
class SunObjektRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The effect list is named by a relative path, so the source folder must be among the
        // search folders before the file is loaded.
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
    }
    // The effect manager and the search folders are shared by the whole test program, so both are
    // put back for the suites that run afterwards. The folder is removed by value, which holds
    // even if others were added after it.
    static void TearDownTestSuite()
    {
        EffectManager::getInstance()->clear();
        std::vector<std::wstring>& folders = searchFolders();
        folders.erase(std::remove(folders.begin(), folders.end(), fromOsPath(QUINDLE_SOURCE_DIR)), folders.end());
    }
    // The scene's sky and background are static in BaseObjekt and would carry over into the next
    // test, so they are reset after each one.
    void TearDown() override
    {
        BaseObjekt::setSkyTexture(nullptr);
        BaseObjekt::setBackgroundTexture(nullptr);
    }

    LookAtCamera camera{L"SunTest"};
};

TEST_F(SunObjektRenderTest, EachLayerSetsItsConstantsAndTheSceneSkyBecomesTheObjectsOwn)
{
    struct Case {
        const wchar_t* sunData;
        int layer;
        const wchar_t* textures; // the object's own sky: the standard environment or a cube
    };
    const Case cases[] = {
        {L"IS_SUN=\"1\" SUN_STRENGTH=\"40\"", 0, L"USE_STANDARD_ENV=\"1\""},
        {L"IS_SUN=\"1\" IS_CLOUD=\"0\" SUN_STRENGTH=\"40\" CLOUD_DENSITY_OFFSET=\"0.5 0.25\" CLOUD_COLOR=\"FF336699\"", 1,
         L"USE_STANDARD_ENV=\"1\""},
        {L"IS_SUN=\"0\" SUN_STRENGTH=\"40\"", 2, L"TEX_SKY=\"SunTestOwnSky\""},
    };
    TextureCube* sky = listSkyCube(L"SunTestSky");
    TextureCube* own = listSkyCube(L"SunTestOwnSky");
    // The scene's sky has to be set before the draws, since render() takes it over from there.
    BaseObjekt::setSkyTexture(sky);
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.sunData));
        // Counted before the object exists, so equality after the draw means that the object's
        // reference to its own cube is gone again.
        const int ownRefs = own->getRefCount();
        SunObjekt* object = sunObjekt(c.sunData, L"SkyFX", c.textures);
        ASSERT_NE(object, nullptr);
        Effect* effect = object->getEffect();
        ASSERT_NE(effect, nullptr) << "the sky bundle's \"Render\"";
        // Exactly one of the two must hold before the draw: the object uses the standard
        // environment, or it has its own cube. This makes sure that both starting states are
        // really covered.
        const bool ownCube = object->getSkyTexture() == own;
        EXPECT_NE(object->getUseStandardEnvironment(), ownCube);
        // Taken after the object is built, so the one extra reference found below comes from the
        // draw.
        const int skyRefs = sky->getRefCount();
        // Ten seconds at the default speed of 0.1 make the rotation 1.0, the value expected in
        // g_cloudrotation. It is checked for every layer, not just for clouds.
        object->advanceClouds(10.0);
        // Without a device nothing is drawn, but the constants are still set on the effect, where
        // they can be read back.
        object->render(&camera);
        EXPECT_FALSE(object->getUseStandardEnvironment()) << "the object's sky is the scene's after one draw";
        EXPECT_EQ(object->getSkyTexture(), sky);
        EXPECT_EQ(sky->getRefCount(), skyRefs + 1) << "the object holds the scene's sky";
        EXPECT_EQ(own->getRefCount(), ownRefs) << "the object's own sky was let go";
        EXPECT_FLOAT_EQ(skyValuesOf(effect, L"g_SunStrength", 1)[0], 40.0f);
        EXPECT_FLOAT_EQ(skyValuesOf(effect, L"g_Type", 1)[0], float(c.layer));
        EXPECT_FLOAT_EQ(skyValuesOf(effect, L"g_cloudrotation", 1)[0], 1.0f);
        if (c.layer == 1) {
            EXPECT_EQ(skyValuesOf(effect, L"g_clouddensityoffset", 2), (std::vector<float>{0.5f, 0.25f}));
            // FF336699 holds alpha first, while the constant holds red first: 0x33 / 255 = 0.2,
            // 0x66 / 255 = 0.4, 0x99 / 255 = 0.6, and the full alpha arrives last as 1.0.
            const std::vector<float> colour = skyValuesOf(effect, L"g_CloudColor", 4);
            EXPECT_NEAR(colour[0], 0.2f, 1e-5f);
            EXPECT_NEAR(colour[1], 0.4f, 1e-5f);
            EXPECT_NEAR(colour[2], 0.6f, 1e-5f);
            EXPECT_NEAR(colour[3], 1.0f, 1e-5f);
        }
        object->release();
    }
}

// The sky is taken over as part of a draw with an effect; with none, render() must leave the
// object's settings untouched.
TEST_F(SunObjektRenderTest, WithoutAnEffectADrawLeavesTheObjectsSkyAsItWas)
{
    SunObjekt* object = sunObjekt(L"IS_SUN=\"0\"", L"", L"USE_STANDARD_ENV=\"1\"");
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->getEffect(), nullptr);
    object->render(&camera);
    EXPECT_TRUE(object->getUseStandardEnvironment());
    object->release();
}

TEST_F(SunObjektRenderTest, TheSkyDrawsInPassesOfColoursAndInNoDepthOrOtherTarget)
{
    SunObjekt* object = sunObjekt(L"IS_SUN=\"0\"", L"SkyFX");
    ASSERT_NE(object, nullptr);
    // Remembered before any technique is selected, because selecting one can make getEffect()
    // return null.
    Effect* render = object->getEffect();
    ASSERT_NE(render, nullptr);
    struct Case {
        int technique;
        bool drawn;
    };
    // T_DIFFUSE comes again at the end, after techniques that took the effect away, to show that
    // the object finds it again and a refusal does not stick.
    const Case cases[] = {
        {T_DEPTH, false},  {T_DIFFUSE, true},      {T_DEPTH_WATER, false}, {T_SHADOW, true},
        {T_NORMAL, false}, {T_DEFERRED_3RT, false}, {T_DEPTH_LINEAR, false}, {T_DIFFUSE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        object->selectTechnique(c.technique, QUALITY_LOW);
        EXPECT_EQ(object->getEffect(), c.drawn ? render : nullptr);
    }
    object->release();
}

// [SECTION] Saving

TEST(SunObjektSaveTest, TheSunObjectSavesAsAPlainMeshAndReadsBackAsOne)
{
    // The settings are given so that there is something to lose: saving keeps the mesh but neither
    // the layer nor the cloud speed, so a saved sky object does not come back as one.
    SunObjekt* object = sunObjekt(L"IS_CLOUD=\"1\" CLOUD_SPEED=\"0.4\"");
    ASSERT_NE(object, nullptr);
    XMLNode element(L"OBJEKT");
    object->save(element);
    const XMLAttribute* type = element.getAttribute(L"TYPE");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getValue(), L"MESH");
    EXPECT_EQ(element.getChild(L"SUN_DATA"), nullptr) << "the kind and its block are not written";
    ASSERT_NE(element.getChild(L"MESH_DATA"), nullptr);
    BaseObjekt* again = createObjekt(element, nullptr);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(dynamic_cast<SunObjekt*>(again), nullptr);
    auto* mesh = dynamic_cast<MeshObjekt*>(again);
    ASSERT_NE(mesh, nullptr);
    // Both point to the same mesh, so the saved MESH_DATA leads back to the one already listed.
    EXPECT_EQ(mesh->getMesh(), object->getMesh());
    again->release();
    object->release();
}

// [SECTION] Cloud records

// A scene graph whose sun holds three cloud records, and an object manager that loads into it.
class SunObjektCloudTargetTest : public ::testing::Test {
protected:
    SunObjektCloudTargetTest()
    {
        // The manager needs the scene graph before the first load, as loading passes the cloud
        // layers on to that graph's sun.
        objects.setSceneGraph(&graph);
        // All four entries of a record have the same speed, so the record yields 1 or 2 whatever
        // the time of day and the test does not depend on blending between them. The third record
        // is empty and serves as the one left over.
        XMLNode definition;
        EXPECT_TRUE(readXML(definition,
                            L"<SUN><CLOUD_PARAM><NACHT SPEED=\"1\"/><MORGEN SPEED=\"1\"/><MITTAG SPEED=\"1\"/>"
                            L"<ABEND SPEED=\"1\"/></CLOUD_PARAM>"
                            L"<CLOUD_PARAM><NACHT SPEED=\"2\"/><MORGEN SPEED=\"2\"/><MITTAG SPEED=\"2\"/>"
                            L"<ABEND SPEED=\"2\"/></CLOUD_PARAM><CLOUD_PARAM/></SUN>",
                            1));
        graph.getSunLightSystem().load(definition, L"sun.def");
    }

    // Loads an object file of the background layer and two cloud layers named with `prefix`.
    std::vector<BaseObjekt*> load(const std::wstring& prefix)
    {
        MeshObjektTest::listBoxMesh(L"box");
        std::wstring text = L"<OBJEKTE>";
        // The cloud layers sit at positions 1 and 3, between a background and a sun layer, so a
        // load that counted every sun object would hand out the wrong targets. The plain box added
        // below comes last, at position 4.
        const wchar_t* layers[] = {L"IS_SUN=\"0\"", L"IS_CLOUD=\"1\"", L"IS_SUN=\"1\"", L"IS_CLOUD=\"1\""};
        for (int i = 0; i < 4; ++i)
            text += L"<OBJEKT NAME=\"" + prefix + std::to_wstring(i) +
                    L"\" TYPE=\"SUN\"><MESH_DATA NAME=\"box\"/><SUN_DATA " + layers[i] + L"/></OBJEKT>";
        text += L"<OBJEKT NAME=\"" + prefix + L"Box\" TYPE=\"MESH\"><MESH_DATA NAME=\"box\"/></OBJEKT></OBJEKTE>";
        XMLNode root;
        EXPECT_TRUE(readXML(root, text, 1));
        ObjektReadScope scope(kSkyFile);
        return objects.loadObjects(root);
    }

    // Null can mean a record without a target or no such record, so a test that relies on null
    // checks the number of records first.
    CloudTarget* targetOf(unsigned record)
    {
        const auto& records = graph.getSunLightSystem().getClouds();
        return record < records.size() ? records[record]->getTarget() : nullptr;
    }

    SceneGraph graph; // outlives the objects
    // Members are destroyed in reverse order of declaration, so the manager must stay declared
    // after the graph to go first.
    ObjektManager objects;
};

TEST_F(SunObjektCloudTargetTest, TheCloudLayersOfALoadBecomeTheRecordsTargetsInOrder)
{
    ASSERT_EQ(graph.getSunLightSystem().getClouds().size(), 3u);
    const std::vector<BaseObjekt*> first = load(L"A");
    ASSERT_EQ(first.size(), 5u);
    auto* cloudsA = dynamic_cast<SunObjekt*>(first[1]);
    auto* cloudsB = dynamic_cast<SunObjekt*>(first[3]);
    ASSERT_NE(cloudsA, nullptr);
    ASSERT_NE(cloudsB, nullptr);
    EXPECT_EQ(targetOf(0), cloudsA);
    EXPECT_EQ(targetOf(1), cloudsB);
    EXPECT_EQ(targetOf(2), nullptr) << "three records, two cloud layers";

    // Setting the time runs the sun's update, which writes each record's values into its target;
    // the differing speeds show that the two layers were not swapped.
    graph.getSunLightSystem().setTime(12, 0, 0);
    EXPECT_FLOAT_EQ(cloudsA->getCloudSpeed(), 1.0f) << "the sun's update hands each layer its record's values";
    EXPECT_FLOAT_EQ(cloudsB->getCloudSpeed(), 2.0f);

    // A file without cloud layers leaves the targets; a reload of the sky takes the new layers.
    XMLNode plain;
    ASSERT_TRUE(readXML(plain, L"<OBJEKTE><OBJEKT NAME=\"Lone\" TYPE=\"MESH\"/></OBJEKTE>", 1));
    // A load without cloud layers must not clear the targets, otherwise loading any ordinary
    // object file would cut the sky off from the sun.
    objects.loadObjects(plain);
    EXPECT_EQ(targetOf(0), cloudsA);
    // Counted while the record still holds the layer, so that the reload's effect can be seen as a
    // difference of one.
    const int heldA = cloudsA->getRefCount();
    // The new layers fill the records from the first one again, replacing the old targets; they do
    // not go on to the free third record.
    const std::vector<BaseObjekt*> second = load(L"B");
    ASSERT_EQ(second.size(), 5u);
    EXPECT_EQ(targetOf(0), dynamic_cast<SunObjekt*>(second[1]));
    EXPECT_EQ(targetOf(1), dynamic_cast<SunObjekt*>(second[3]));
    EXPECT_EQ(targetOf(2), nullptr);
    EXPECT_EQ(cloudsA->getRefCount(), heldA - 1) << "the record let its old target go";
}

// Shadow passes on a real device (SDL's offscreen driver, 128 x 96) with the world's mesh effect
// of the demo world's effect list: a box floats over a white ground plane under a slanted sun.
// At qualities 1 and 2 the ground where the box's shadow falls is clearly darker than the lit
// ground beside it, which keeps the brightness of an unshadowed picture; at quality 0 nothing is
// darkened, no map is made, the receivers draw with the plain permutation and the technique
// comes back. Also: the recorded markers of one render, the quality fallback on a device that
// cannot make 4096 maps, the targets dropped on deactivation and before a device reset and made
// again after it, the shadow-map pass drawing only as many slices as it has surfaces, the
// clip planes that keep a slice's receivers inside the slice, and the depth, shadow and
// water-depth permutations of "MeshFX" (each compiles and writes what its pass reads). A slice
// that no receiver reaches is not drawn.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/Text.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/Effect.h"
#include "engine/render3d/RenderPassShadow.h"
#include "engine/world/MeshObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

constexpr DWORD kClear = 0xFF102030u;

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    MeshObjektTest::listBoxMesh(L"box");
}));

// A sun phase of white light from (1, 1, 0) with a quarter of ambient light.
std::wstring sunPhase(const wchar_t* name, const wchar_t* share)
{
    return std::wstring(L"<") + name + L" TAG_PARAM=\"" + share + L"\" INTENSITY=\"1\">" +
           L"<COLORS DIFFUSE=\"FFFFFFFF\" AMBIENT=\"FF404040\"/><LIGHTDIR X=\"1\" Y=\"1\" Z=\"0\"/></" + name + L">";
}

// Sets the water's height and deepest refraction depth on every effect a pass starts.
struct WaterValues : has_slots {
    void onEffect(RenderPass&, Effect* effect, Effect*)
    {
        if (!effect)
            return;
        effect->setFloat(effect->getParameter(L"g_fWaterHeight"), 1.0f);
        effect->setFloat(effect->getParameter(L"g_MaxWaterRefracDepth"), 4.0f);
    }
};

// Receives a pass's prepared lists and empties the first `skip` of them.
struct ListEmptier : has_slots {
    int skip = 0;
    int seen = 0;
    void onList(RenderPass&, std::vector<BaseObjekt*>& list)
    {
        if (seen++ < skip)
            list.clear();
    }
};

// A render manager with the shadow pass "Shadow" (quality and "PSSM" keys given per test; the
// slice tests keep the default light distance and near offset), the
// shadow-map pass "Map" and the plain passes "Depth" (T_DEPTH) and "WaterDepth"
// (T_DEPTH_WATER), all in every object's passes; a white ground plane with its top
// at y = 0 and a box floating at (0, 2, 0); the sun lights from (1, 1, 0), so the box's shadow
// lies around (-2, 0, 0); the camera looks from (0, 6, -8) at the origin.
class RenderPassShadowDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        XMLNode sun;
        ASSERT_TRUE(readXML(sun,
                            L"<SUN TAGES_DAUER=\"240\"><UHRZEIT STUNDE=\"12\" MINUTE=\"0\" SEKUNDE=\"0\"/>" +
                                sunPhase(L"NACHT", L"0") + sunPhase(L"MORGEN", L"0.25") + sunPhase(L"MITTAG", L"0.5") +
                                sunPhase(L"ABEND", L"0.75") + L"</SUN>",
                            1));
        graph.getSunLightSystem().load(sun, L"test.sun");
        setUpCamera(0.5, 30.0);
        look(D3DXVECTOR3(0, 6, -8), D3DXVECTOR3(0, 0, 0));
        objects.createBoxBuffers();
        add(L"<POSITION X=\"0\" Y=\"-0.1\" Z=\"0\"/><SCALE X=\"8\" Y=\"0.1\" Z=\"8\"/>");
        add(L"<POSITION X=\"0\" Y=\"2\" Z=\"0\"/><SCALE X=\"0.7\" Y=\"0.7\" Z=\"0.7\"/>");
    }

    void TearDown() override
    {
        GLTexture::setMaxSizeForTests(0);
        GLTexture::failNextCreations(0);
        SceneTest::TearDown();
    }

    // Loads the passes with the shadow pass's quality and "PSSM" keys; activates "Shadow".
    // Without keys the light stands 30 away with its near plane 1 nearer than the slice's.
    RenderPassShadow* load(const std::wstring& quality,
                           const std::wstring& pssm = L"LIGHTDIST=\"30\" ZMIN_OFFSET=\"1\" SPLITS=\"1\"")
    {
        EXPECT_TRUE(loadPasses(
            L"<RENDERPASSES><RENDERPASS NAME=\"Shadow\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"" + quality + L"\"><PSSM " +
                pssm +
                L"/></RENDERPASS><RENDERPASS NAME=\"Map\" TYPE=\"SHADOW_MAP\"><PSSM LIGHTDIST=\"30\" "
                L"ZMIN_OFFSET=\"1\" SPLITS=\"3\"/></RENDERPASS>"
                L"<RENDERPASS NAME=\"Depth\" TECHNIQUE=\"T_DEPTH\"/>"
                L"<RENDERPASS NAME=\"WaterDepth\" TECHNIQUE=\"T_DEPTH_WATER\"/>"
                L"<ACTIVE_RENDERPASSES> \"|Shadow|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
            L"shadow.rp"));
        return dynamic_cast<RenderPassShadow*>(manager.findRenderPass(L"Shadow"));
    }

    // A box mesh object in both shadow passes with the "BASE_DATA" children given.
    void add(const std::wstring& placement)
    {
        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Thing" + std::to_wstring(made.size()) +
                                L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\">" + placement +
                                L"<RENDERPASSES DEFAULT=\"0\"><Shadow/><Map/><Depth/><WaterDepth/></RENDERPASSES></BASE_DATA>"
                                L"<MESH_DATA NAME=\"box\"/></OBJEKT>",
                            1));
        addToScene(new MeshObjekt(element, &objects));
    }

    // Draws the pass into the forward target cleared to kClear and reads it.
    Picture frame(RenderPass& pass)
    {
        return wholePicture(drawForward(kClear, [&] { pass.render(&camera); }));
    }

    // The picture's pixel where the camera sees the world point.
    DWORD seen(const Picture& picture, const D3DXVECTOR3& point)
    {
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &camera.getViewProjectionMatrix());
        const UINT x = UINT((clip.x * 0.5f + 0.5f) * float(kWidth));
        const UINT y = UINT((0.5f - clip.y * 0.5f) * float(kHeight));
        return picture.at(std::min(x, kWidth - 1), std::min(y, kHeight - 1));
    }
};

const D3DXVECTOR3 kInShadow(-2.0f, 0.0f, 0.0f);
const D3DXVECTOR3 kBeside(2.0f, 0.0f, 0.0f);

TEST_F(RenderPassShadowDrawTest, TheBoxDarkensTheGroundUnderItAlongTheLightAtLowAndMediumQualityOnly)
{
    RenderPassShadow* pass = load(L"NONE");
    ASSERT_NE(pass, nullptr);
    const Picture unshadowed = frame(*pass);
    EXPECT_NEAR(brightness(seen(unshadowed, kInShadow)), brightness(seen(unshadowed, kBeside)), 12)
        << "quality 0 darkens nothing";
    EXPECT_GT(brightness(seen(unshadowed, kBeside)), 500) << "the lit ground is bright";

    struct Case {
        MyQuality quality;
        UINT edge;
    };
    for (const Case& c : {Case{QUALITY_LOW, 1024}, Case{QUALITY_MEDIUM, 2048}}) {
        manager.setShadowQuality(c.quality);
        ASSERT_EQ(pass->getQuality(), c.quality);
        EXPECT_EQ(pass->getMapEdge(), c.edge);
        const Picture shadowed = frame(*pass);
        const int dark = brightness(seen(shadowed, kInShadow));
        const int lit = brightness(seen(shadowed, kBeside));
        EXPECT_LT(dark + 200, lit) << "quality " << c.quality << ": the shadow is clearly darker";
        EXPECT_GT(dark, 60) << "the shadow keeps the ambient light";
        EXPECT_NEAR(lit, brightness(seen(unshadowed, kBeside)), 12) << "quality " << c.quality
                                                                    << ": the ground beside stays lit";
        EXPECT_NEAR(brightness(seen(shadowed, D3DXVECTOR3(0, 0, -3))),
                    brightness(seen(unshadowed, D3DXVECTOR3(0, 0, -3))), 12)
            << "the ground in front of the box stays lit";
    }
}

TEST_F(RenderPassShadowDrawTest, QualityZeroMakesNoMapAndDrawsTheReceiversPlainThenTheTechniqueComesBack)
{
    RenderPassShadow* pass = load(L"NONE");
    ASSERT_NE(pass, nullptr);
    EXPECT_TRUE(pass->areTargetsCreated());
    EXPECT_EQ(pass->getShadowMap(), nullptr);
    setPerfEventRecording(true);
    frame(*pass);
    const std::vector<std::wstring> events = describeRecordedPerfEvents();
    setPerfEventRecording(false);
    EXPECT_EQ(pass->getTechnique(), T_SHADOW);
    ASSERT_NE(made[0]->getEffect(), nullptr);
    EXPECT_EQ(made[0]->getEffect()->getName(), L"Render");
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0], L"+RenderPassShadow::render");
    EXPECT_EQ(events[1], L"+RenderPass::render");
    for (const std::wstring& event : events)
        EXPECT_EQ(event.find(L"Shadowmap"), std::wstring::npos);
}

// The begin markers of the shadow passes' own steps and of the passes they render, in order.
std::vector<std::wstring> passSteps(const std::vector<std::wstring>& events)
{
    std::vector<std::wstring> steps;
    for (const std::wstring& event : events)
        if (event.rfind(L"+RenderPass", 0) == 0)
            steps.push_back(event.substr(1));
    return steps;
}

TEST_F(RenderPassShadowDrawTest, OneRenderDrawsTheSlicesFarthestFirstEachMapThenItsReceivers)
{
    RenderPassShadow* pass = load(L"LOW", L"SPLITS=\"2\"");
    ASSERT_NE(pass, nullptr);
    setPerfEventRecording(true);
    frame(*pass);
    const std::vector<std::wstring> events = describeRecordedPerfEvents();
    setPerfEventRecording(false);
    EXPECT_EQ(passSteps(events),
              (std::vector<std::wstring>{L"RenderPassShadow::render", L"RenderPassShadow::Splits",
                                         L"RenderPassShadow::Shadowmap", L"RenderPass::render",
                                         L"RenderPassShadow::Compose", L"RenderPass::render",
                                         L"RenderPassShadow::Shadowmap", L"RenderPass::render",
                                         L"RenderPassShadow::Compose", L"RenderPass::render"}));
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[1], L"+m_scenegraph->getRenderList") << "the receivers are listed first";
    int open = 0;
    for (const std::wstring& event : events)
        open += event[0] == L'+' ? 1 : event[0] == L'-' ? -1 : 0;
    EXPECT_EQ(open, 0) << "every marker is closed";
    double nearDistance = 0, farDistance = 0;
    camera.getNearFar(nearDistance, farDistance);
    EXPECT_EQ(nearDistance, 0.5);
    EXPECT_EQ(farDistance, 30.0) << "the camera's distances are restored";
    DWORD planes = 1;
    device()->GetRenderState(D3DRS_CLIPPLANEENABLE, &planes);
    EXPECT_EQ(planes, 0u) << "the clip planes are off again";
}

TEST_F(RenderPassShadowDrawTest, ASliceNoReceiverReachesDrawsNeitherItsMapNorItsReceivers)
{
    // With the far distance at 1000 the far slice starts some 260 away, far behind the ground:
    // only the near slice is drawn, and its shadow is there as before.
    camera.setNearFar(0.5, 1000.0);
    camera.updateMatrices();
    RenderPassShadow* pass = load(L"LOW", L"LIGHTDIST=\"30\" ZMIN_OFFSET=\"1\" SPLITS=\"2\"");
    ASSERT_NE(pass, nullptr);
    setPerfEventRecording(true);
    const Picture shadowed = frame(*pass);
    const std::vector<std::wstring> events = describeRecordedPerfEvents();
    setPerfEventRecording(false);
    EXPECT_EQ(passSteps(events),
              (std::vector<std::wstring>{L"RenderPassShadow::render", L"RenderPassShadow::Splits",
                                         L"RenderPassShadow::Shadowmap", L"RenderPass::render",
                                         L"RenderPassShadow::Compose", L"RenderPass::render"}));
    EXPECT_LT(brightness(seen(shadowed, kInShadow)) + 200, brightness(seen(shadowed, kBeside)))
        << "the near slice keeps its shadow";
    double nearDistance = 0, farDistance = 0;
    camera.getNearFar(nearDistance, farDistance);
    EXPECT_EQ(nearDistance, 0.5);
    EXPECT_EQ(farDistance, 1000.0) << "the camera's distances are restored";
}

TEST_F(RenderPassShadowDrawTest, ADeviceWithoutRoomForA4096MapEndsAt2048AndFailuresStepDownToUnshadowed)
{
    GLTexture::setMaxSizeForTests(2048);
    RenderPassShadow* pass = load(L"HIGH");
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getQuality(), QUALITY_MEDIUM);
    EXPECT_EQ(pass->getMapEdge(), 2048u);
    EXPECT_TRUE(pass->areTargetsCreated());

    GLTexture::failNextCreations(10);
    manager.setShadowQuality(QUALITY_HIGH);
    GLTexture::failNextCreations(0);
    EXPECT_EQ(pass->getQuality(), QUALITY_OFF) << "every map refused";
    EXPECT_TRUE(pass->areTargetsCreated());
    EXPECT_EQ(pass->getShadowMap(), nullptr);
    const Picture picture = frame(*pass);
    EXPECT_NEAR(brightness(seen(picture, kInShadow)), brightness(seen(picture, kBeside)), 12)
        << "drawn unshadowed";
    EXPECT_GT(brightness(seen(picture, kBeside)), 500);
}

TEST_F(RenderPassShadowDrawTest, TargetsGoOnDeactivationAndBeforeAResetAndComeBackAfterIt)
{
    RenderPassShadow* pass = load(L"LOW", L"SPLITS=\"1\""); // the light 10000 away, its near 1000 nearer
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(pass->getShadowMap(), nullptr);
    D3DInterface* d3d = D3DInterface::getInstance();
    d3d->deviceLost();
    EXPECT_FALSE(pass->areTargetsCreated());
    EXPECT_EQ(pass->getShadowMap(), nullptr);
    d3d->deviceReset();
    EXPECT_TRUE(pass->areTargetsCreated());
    EXPECT_EQ(pass->getMapEdge(), 1024u);

    d3d->resetDevice(*d3d->getPresentParameters());
    const Picture picture = frame(*pass);
    EXPECT_LT(brightness(seen(picture, kInShadow)) + 200, brightness(seen(picture, kBeside)))
        << "shadows after a real reset";

    pass->incActiveRefCnt();
    pass->decActiveRefCnt();
    EXPECT_NE(pass->getShadowMap(), nullptr) << "one user is left";
    pass->decActiveRefCnt();
    EXPECT_FALSE(pass->areTargetsCreated());
    EXPECT_EQ(pass->getShadowMap(), nullptr);
    EXPECT_EQ(pass->getDepthPass().getActiveRefCnt(), 0);
    d3d->deviceReset();
    EXPECT_EQ(pass->getShadowMap(), nullptr) << "an inactive pass makes nothing after a reset";
}

// How many of the recorded events are begins of `name`.
int begins(const std::vector<std::wstring>& events, const std::wstring& name)
{
    int count = 0;
    for (const std::wstring& event : events)
        count += event == L"+" + name ? 1 : 0;
    return count;
}

// Whether some texel of the R32F surface holds a depth below 1 (a caster was drawn).
bool holdsCasters(GLTexture& surface)
{
    D3DLOCKED_RECT locked;
    if (surface.LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return false;
    bool found = false;
    for (UINT y = 0; y < surface.getHeight() && !found; ++y) {
        const auto* row = reinterpret_cast<const float*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch);
        for (UINT x = 0; x < surface.getWidth() && !found; ++x)
            found = row[x] < 1.0f;
    }
    surface.UnlockRect(0);
    return found;
}

TEST_F(RenderPassShadowDrawTest, TheShadowMapPassDrawsAsManySlicesAsItHasSurfacesAndKeepsThatNumber)
{
    load(L"NONE");
    auto* map = dynamic_cast<RenderPassPSSMShadowMap*>(manager.findRenderPass(L"Map"));
    ASSERT_NE(map, nullptr);
    map->incActiveRefCnt();
    EXPECT_FALSE(map->areTargetsCreated()) << "no map edge yet";
    setPerfEventRecording(true);
    map->render(&camera);
    EXPECT_EQ(begins(describeRecordedPerfEvents(), L"RenderPassShadow::Shadowmap"), 0) << "nothing to draw into";
    setPerfEventRecording(false);

    std::unique_ptr<GLTexture> surfaces[2];
    for (auto& surface : surfaces) {
        surface = GLTexture::create(256, 256, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT);
        ASSERT_NE(surface, nullptr);
    }
    D3DXVECTOR3 travel(-1.0f, -1.0f, 0.0f);
    D3DXVec3Normalize(&travel, &travel);
    map->setSplitTargets({surfaces[0].get(), surfaces[1].get()}, travel, 256);
    EXPECT_TRUE(map->areTargetsCreated());
    setPerfEventRecording(true);
    map->render(&camera);
    const std::vector<std::wstring> events = describeRecordedPerfEvents();
    setPerfEventRecording(false);
    EXPECT_EQ(map->getSplits(), 2) << "SPLITS 3 with two surfaces";
    EXPECT_EQ(begins(events, L"RenderPassShadow::Shadowmap"), 2);
    ASSERT_EQ(map->getSplitMatrices().size(), 2u);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    for (const D3DXMATRIX& matrix : map->getSplitMatrices())
        EXPECT_NE(std::memcmp(&matrix, &identity, sizeof matrix), 0) << "each slice has its light matrix";
    EXPECT_NEAR(map->getSplitDistances()[0], 0.5f, 1e-5f);
    EXPECT_NEAR(map->getSplitDistances()[2], 30.0f, 1e-5f);
    EXPECT_TRUE(holdsCasters(*surfaces[0]));
    EXPECT_TRUE(holdsCasters(*surfaces[1]));

    map->setSplitTargets({surfaces[0].get(), surfaces[1].get(), surfaces[0].get()}, travel, 256);
    map->render(&camera);
    EXPECT_EQ(map->getSplits(), 2) << "the smaller number stays";

    map->setSplitTargets({}, travel, 256);
    setPerfEventRecording(true);
    map->render(&camera);
    EXPECT_EQ(begins(describeRecordedPerfEvents(), L"RenderPassShadow::Shadowmap"), 0) << "no surface, no slice";
    setPerfEventRecording(false);
    EXPECT_EQ(map->getSplits(), 0);
    EXPECT_TRUE(map->getSplitMatrices().empty());
    map->decActiveRefCnt();
    EXPECT_FALSE(map->areTargetsCreated());
}

TEST_F(RenderPassShadowDrawTest, TheClipPlanesKeepAReceiverDrawnForOneSliceInsideThatSlice)
{
    RenderPassShadow* pass = load(L"LOW", L"SPLITS=\"2\"");
    ASSERT_NE(pass, nullptr);
    // The near slice ends about 10.6 deep (0.5 to 30, lambda 0.5): the ground at (0, 0, -4)
    // lies 6.8 deep, at (4, 0, 6) 14.8 deep (and the box does not hide it).
    ListEmptier emptier;
    emptier.skip = 1; // the farthest slice is composed first: nothing of it is drawn
    pass->renderListReady.connect(&emptier, &ListEmptier::onList);
    const Picture picture = frame(*pass);
    EXPECT_EQ(emptier.seen, 2) << "one list per composed slice";
    EXPECT_NE(seen(picture, D3DXVECTOR3(0, 0, -4)), kClear) << "inside the near slice";
    EXPECT_EQ(seen(picture, D3DXVECTOR3(4, 0, 6)), kClear) << "beyond the near slice";
    EXPECT_NE(seen(picture, D3DXVECTOR3(3, 0, -1)), kClear) << "9.2 deep, still in the near slice";
}

TEST_F(RenderPassShadowDrawTest, TheDepthPermutationsWriteClipDepthAndTheDepthBelowTheWater)
{
    load(L"NONE");
    RenderPass* depth = manager.findRenderPass(L"Depth");
    RenderPass* water = manager.findRenderPass(L"WaterDepth");
    ASSERT_NE(depth, nullptr);
    ASSERT_NE(water, nullptr);
    depth->incActiveRefCnt();
    water->incActiveRefCnt();
    WaterValues values;
    water->effectChanged.connect(&values, &WaterValues::onEffect);
    const D3DXVECTOR3 ground(3, 0, -1), boxTop(0, 2.7f, 0);

    const Picture depths = frame(*depth);
    const DWORD near = seen(depths, boxTop), far = seen(depths, ground);
    EXPECT_EQ(near & 0xFF00FFFFu, 0xFF00FFFFu) << "green, blue and alpha 1";
    EXPECT_LT((near >> 16) & 0xFF, (far >> 16) & 0xFF) << "z / w grows with the distance";
    EXPECT_GT((far >> 16) & 0xFF, 200u) << "a perspective depth lies close to 1 soon";

    const Picture below = frame(*water);
    EXPECT_NEAR(int((seen(below, ground) >> 16) & 0xFF), 64, 2) << "1 below the water of 4 at most";
    EXPECT_EQ(seen(below, boxTop), 0xFF000000u) << "above the water: 0, alpha 1";
    depth->decActiveRefCnt();
    water->decActiveRefCnt();
}

TEST_F(RenderPassShadowDrawTest, EveryShadowAndDepthPermutationCompilesAndReadsWhatItsPassSets)
{
    struct Case {
        int technique, quality;
        const wchar_t* permutation;
        std::vector<const wchar_t*> read;
    };
    const Case cases[] = {
        {T_DEPTH, 0, L"RenderDepth", {L"g_WorldViewProjection", L"g_fardist"}},
        {T_SHADOW, 1, L"RenderShadowLOW", {L"g_ViewToLightProj", L"g_ShadowTexture", L"g_Shadow", L"g_ViewInv"}},
        {T_SHADOW, 2, L"RenderShadowMED", {L"g_ViewToLightProj", L"g_ShadowTexture", L"g_Shadow", L"g_ViewInv"}},
        {T_SHADOW, 3, L"RenderShadowHIGH", {L"g_ViewToLightProj", L"g_ShadowTexture", L"g_Shadow", L"g_ViewInv"}},
        {T_DEPTH_WATER, 0, L"RenderWaterDepth", {L"g_fWaterHeight", L"g_MaxWaterRefracDepth", L"g_World"}},
        {T_DIFFUSE, 0, L"Render", {L"g_LightDir", L"g_materialcolor"}},
    };
    for (const Case& c : cases) {
        made[0]->selectTechnique(c.technique, c.quality);
        Effect* effect = made[0]->getEffect();
        ASSERT_NE(effect, nullptr) << toNarrow(c.permutation);
        EXPECT_EQ(effect->getName(), c.permutation);
        const EffectHandle technique = effect->getTechnique(0);
        ASSERT_NE(technique, 0u) << toNarrow(c.permutation) << " compiles";
        for (const wchar_t* name : c.read)
            EXPECT_TRUE(effect->isParameterUsed(effect->getParameter(name), technique))
                << toNarrow(c.permutation) << " reads " << toNarrow(name);
    }
}

} // namespace

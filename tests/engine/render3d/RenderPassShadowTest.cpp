// Shadow passes without a device: the split distances, and what the render manager's factory
// makes of "SHADOW" and "SHADOW_MAP" elements (keys, caps with their log lines, the forced
// technique and the names of the pass and its casters pass).

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassShadow.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/render3d/SceneGraph.h"

#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// Joins the names in their given order with commas and no trailing one, so a single comparison
// checks the names, their number and their order: two names give "Sun,RECEIVE", one gives "Map",
// none gives an empty string.
std::string joined(const std::vector<std::wstring>& names)
{
    std::string out;
    for (const std::wstring& name : names)
        out += (out.empty() ? "" : ",") + toNarrow(name);
    return out;
}

TEST(RenderPassShadowTest, SplitDistancesBlendLogarithmicAndEvenSlicesWithLambdaClamped)
{
    struct Case {
        int splits;
        float lambda;
        std::vector<float> expected;
        const char* what;
    };
    const Case cases[] = {
        {2, 0.5f, {1.0f, 266.0614f, 1000.0f}, "half logarithmic, half even"},
        {1, 0.5f, {1.0f, 1000.0f}, "one slice from near to far"},
        {2, 1.0f, {1.0f, 31.6228f, 1000.0f}, "logarithmic"},
        {2, 2.0f, {1.0f, 31.6228f, 1000.0f}, "lambda 2 behaves as 1"},
        {2, -1.0f, {1.0f, 500.5f, 1000.0f}, "lambda -1 behaves as 0: even"},
        {4, 0.0f, {1.0f, 250.75f, 500.5f, 750.25f, 1000.0f}, "four even slices"},
    };
    for (const Case& c : cases) {
        // One more entry than the greatest number of slices, because n slices have n + 1
        // boundaries, the near and far distances included.
        float out[MAX_SHADOW_SPLITS + 1] = {};
        calcSplitDistances(out, c.splits, 1.0f, 1000.0f, c.lambda);
        // Only the splits + 1 boundaries of the case are compared; what the call leaves in the
        // rest of the array is not checked.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_NEAR(out[i], c.expected[i], 0.01f) << c.what << ", split " << i;
    }
}

// A render manager that loaded `passes` (the RENDERPASS elements) from "shadows.rp".
struct Loaded {
    RenderManager manager{-1, -1};

    // A constructor cannot use the ASSERT macros, which return from the function, so a failed
    // parse is only recorded as a test failure and the load still runs on whatever the root holds.
    explicit Loaded(const std::wstring& passes)
    {
        XMLNode root;
        EXPECT_TRUE(readXML(root, L"<RENDERPASSES>\n" + passes + L"\n</RENDERPASSES>", 1));
        manager.load(root, L"shadows.rp");
    }
};

TEST(RenderPassShadowTest, ElementsGiveTheirKeysAndSplitsStayWithinOneToEightWithALogLine)
{
    struct Case {
        const wchar_t* pssm;
        int splits;
        const char* log; // a part of the log line, or empty for none
    };
    // Without a PSSM element the default of 2 slices holds. The bounds are tried from both sides:
    // 8 is taken silently, while 1000000 is cut to 8, and 0 and -5 are raised to 1, each with a
    // log line.
    const Case cases[] = {
        {L"", 2, ""},
        {L"<PSSM SPLITS=\"3\"/>", 3, ""},
        {L"<PSSM SPLITS=\"8\"/>", 8, ""},
        {L"<PSSM SPLITS=\"1000000\"/>", 8, "shadows.rp:3: PSSM SPLITS \"1000000\" outside 1..8; 8 slices"},
        {L"<PSSM SPLITS=\"0\"/>", 1, "shadows.rp:3: PSSM SPLITS \"0\" outside 1..8; 1 slices"},
        {L"<PSSM SPLITS=\"-5\"/>", 1, "SPLITS \"-5\""},
    };
    // Both pass types must treat the key alike, so the whole table runs for each of them.
    for (const char* type : {"SHADOW", "SHADOW_MAP"})
        for (const Case& c : cases) {
            // The capture has to exist before the passes are loaded, because the message about the
            // slices is logged during the load.
            LogCapture log;
            Loaded loaded(L"<RENDERPASS NAME=\"S\" TYPE=\"" + toWide(type) + L"\">\n" + c.pssm + L"</RENDERPASS>");
            RenderPass* pass = loaded.manager.findRenderPass(L"S");
            ASSERT_NE(pass, nullptr);
            // The casts are to references, so a pass of the wrong class throws std::bad_cast and
            // fails the test instead of yielding null.
            const ShadowSplitSettings& settings =
                std::string(type) == "SHADOW" ? dynamic_cast<RenderPassShadow&>(*pass).getSplitSettings()
                                              : dynamic_cast<RenderPassPSSMShadowMap&>(*pass).getSplitSettings();
            EXPECT_EQ(settings.splits, c.splits) << type << " " << toNarrow(c.pssm);
            if (*c.log) {
                EXPECT_NE(log.text.find(c.log), std::string::npos) << type << " " << toNarrow(c.pssm) << "\n" << log.text;
            } else {
                // Only messages about SPLITS are ruled out here; other log lines would not fail
                // the case.
                EXPECT_EQ(log.text.find("SPLITS"), std::string::npos) << log.text;
            }
        }
}

TEST(RenderPassShadowTest, TheShadowPassReadsItsKeysForcesTechniqueShadowAndNamesItsCasters)
{
    // The keys differ from the defaults that the second pass shows, so a key that was not read
    // would be noticed. Their values are exact in binary, which allows comparing floats for
    // equality.
    Loaded loaded(L"<RENDERPASS NAME=\"Sun\" TYPE=\"SHADOW\" TECHNIQUE=\"T_DEPTH\" SHADOW_QUALITY=\"MEDIUM\">"
                  L"<PSSM ENABLE=\"0\" LIGHTDIST=\"50\" ZMIN_OFFSET=\"5\" LIGHT_FOV=\"30\" LAMBDA=\"0.25\"/>"
                  L"</RENDERPASS><RENDERPASS NAME=\"Plain\" TYPE=\"SHADOW\"/>");
    auto* shadow = dynamic_cast<RenderPassShadow*>(loaded.manager.findRenderPass(L"Sun"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->getTechnique(), T_SHADOW) << "a TECHNIQUE key has no effect";
    EXPECT_EQ(shadow->getQuality(), QUALITY_MEDIUM);
    EXPECT_FALSE(shadow->isSplitEnabled());
    const ShadowSplitSettings& settings = shadow->getSplitSettings();
    EXPECT_EQ(settings.lightDistance, 50.0f);
    EXPECT_EQ(settings.nearOffset, 5.0f);
    EXPECT_EQ(settings.lightFov, 30.0f);
    EXPECT_EQ(settings.lambda, 0.25f);
    // The pass goes by its own name plus RECEIVE and its inner depth pass by the same name plus
    // CAST, so the two lists share only the pass's name.
    EXPECT_EQ(joined(shadow->getRenderPassNames()), "Sun,RECEIVE");
    EXPECT_EQ(joined(shadow->getDepthPass().getRenderPassNames()), "Sun,CAST");
    EXPECT_EQ(shadow->getDepthPass().getTechnique(), T_DEPTH);
    // The casters pass stays at quality 0 although the shadow pass itself is at MEDIUM.
    EXPECT_EQ(shadow->getDepthPass().getQuality(), 0);

    // An element without a PSSM child shows the defaults: splitting is on, and the distances,
    // angle and lambda have the values below.
    auto* plain = dynamic_cast<RenderPassShadow*>(loaded.manager.findRenderPass(L"Plain"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getQuality(), QUALITY_OFF) << "no SHADOW_QUALITY: the base default";
    EXPECT_TRUE(plain->isSplitEnabled());
    EXPECT_EQ(plain->getSplitSettings().lightDistance, 10000.0f);
    EXPECT_EQ(plain->getSplitSettings().nearOffset, 1000.0f);
    EXPECT_EQ(plain->getSplitSettings().lightFov, 45.0f);
    EXPECT_EQ(plain->getSplitSettings().lambda, 0.5f);
}

TEST(RenderPassShadowTest, TheShadowMapPassKeepsItsNameAloneAndReadsToggleCull)
{
    Loaded loaded(L"<RENDERPASS NAME=\"Map\" TYPE=\"SHADOW_MAP\" TECHNIQUE=\"T_DIFFUSE\">"
                  L"<PSSM TOGGLE_CULL=\"0\" LAMBDA=\"2\"/></RENDERPASS>");
    auto* map = dynamic_cast<RenderPassPSSMShadowMap*>(loaded.manager.findRenderPass(L"Map"));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getTechnique(), T_SHADOW);
    EXPECT_FALSE(map->getToggleCull());
    // Unlike the SHADOW type, this pass adds no RECEIVE to its own names; only its casters pass
    // gets a second one.
    EXPECT_EQ(joined(map->getRenderPassNames()), "Map");
    EXPECT_EQ(joined(map->getDepthPass().getRenderPassNames()), "Map,CAST");
    EXPECT_FALSE(map->areTargetsCreated()) << "nothing to draw into before a user hands surfaces and an edge";
}

TEST(RenderPassShadowTest, QualityZeroNeedsNoTargetsAndTheRenderManagerHandsQualitiesOn)
{
    Loaded loaded(L"<RENDERPASS NAME=\"S\" TYPE=\"SHADOW\" SHADOW_QUALITY=\"NONE\"/>");
    auto* shadow = dynamic_cast<RenderPassShadow*>(loaded.manager.findRenderPass(L"S"));
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->areTargetsCreated()) << "inactive";
    shadow->incActiveRefCnt();
    // At quality 0 an active pass counts as having its targets although its map is null, so a null
    // map alone does not mean that creation failed.
    EXPECT_TRUE(shadow->areTargetsCreated());
    EXPECT_EQ(shadow->getShadowMap(), nullptr);
    // Activation is passed on to the inner depth pass, and the release further down takes it back
    // to 0, so the two counts move together.
    EXPECT_EQ(shadow->getDepthPass().getActiveRefCnt(), 1);
    loaded.manager.setShadowQuality(QUALITY_HIGH);
    // The quality stays at HIGH without a device, whereas the drawing tests see it step down when
    // a device refuses the maps.
    EXPECT_EQ(shadow->getQuality(), QUALITY_HIGH);
    shadow->decActiveRefCnt();
    EXPECT_FALSE(shadow->areTargetsCreated());
    EXPECT_EQ(shadow->getDepthPass().getActiveRefCnt(), 0);
}

TEST(RenderPassShadowTest, HostileElementsLoadActivateAndRenderWithoutADeviceOrHarm)
{
    // Opened in binary so that the bytes reach the parser unchanged.
    std::ifstream file(std::string(QUINDLE_SOURCE_DIR) + "/tests/fuzz/corpus/render_pass_file/shadow_hostile.rp",
                       std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    XMLNode root;
    ASSERT_TRUE(readXML(root, toWide(bytes), 1));
    LogCapture log;
    // Declared before the manager, which is given its address, so the graph is destroyed after the
    // manager.
    SceneGraph graph;
    RenderManager manager(64, 48);
    manager.setSceneGraph(&graph);
    manager.load(root, L"hostile.rp");
    // Loading the same element again into the same manager must work too; the lookups below run
    // after both loads.
    manager.load(root, L"hostile.rp");
    manager.setShadowQuality(QUALITY_HIGH);
    EXPECT_NE(log.text.find("hostile.rp:3: PSSM SPLITS \"1000000\""), std::string::npos) << log.text;
    // 1e999 is beyond even the range of a double. The refused value leaves the default of 10000 in
    // place, as checked below, whereas the slice count is clamped to its limit instead.
    EXPECT_NE(log.text.find("hostile.rp:3: PSSM LIGHTDIST \"1e999\" is no finite number"), std::string::npos)
        << log.text;
    EXPECT_NE(log.text.find("hostile.rp:3: PSSM ZMIN_OFFSET \"nan\""), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("hostile.rp:3: PSSM LIGHT_FOV \"-45\""), std::string::npos) << log.text;
    auto* huge = dynamic_cast<RenderPassShadow*>(manager.findRenderPass(L"Huge"));
    auto* map = dynamic_cast<RenderPassPSSMShadowMap*>(manager.findRenderPass(L"MapHuge"));
    ASSERT_NE(huge, nullptr);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(huge->getSplitSettings().splits, MAX_SHADOW_SPLITS);
    EXPECT_EQ(huge->getSplitSettings().lightDistance, 10000.0f) << "a number beyond the float range is refused";
    EXPECT_EQ(huge->getSplitSettings().nearOffset, 1000.0f);
    EXPECT_EQ(huge->getSplitSettings().lightFov, 45.0f);
    EXPECT_EQ(map->getSplitSettings().splits, MAX_SHADOW_SPLITS);
    LookAtCamera camera(L"Test");
    // There is nothing to compare in the loop: it passes if every render call returns without a
    // device, whatever state the pass is in.
    for (RenderPass* pass : manager.getRenderPasses())
        pass->render(&camera);
    EXPECT_FALSE(map->areTargetsCreated()) << "no device, no map edge";
}

} // namespace

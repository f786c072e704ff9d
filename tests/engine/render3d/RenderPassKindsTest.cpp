// The cube-map, to-texture and linear-depth passes without a device: what they read from their
// elements (clear flags and colour, the drawing point, face cameras, inner passes and their
// activations, picture sizes with their caps, depth ranges), the log lines of hostile values,
// and that loading makes no image.

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/RenderManager.h"
#include "engine/render3d/RenderPassCubeMap.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/RenderPassToTexture.h"
#include "engine/render3d/SceneGraph.h"

#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

using namespace Lanthorn;

namespace {

// A render manager that loads one pass element (and the passes before it) from text.
struct PassFile {
    // The pointers that load returns are looked up in this manager. Loading again on the same
    // PassFile replaces the passes, so a pointer from an earlier load must not be used afterwards.
    RenderManager manager{320, 240};

    // Loads "<RENDERPASSES>" + passes + "</RENDERPASSES>" as kinds.rp and finds `name`.
    template <class Kind>
    Kind* load(const std::wstring& passes, const wchar_t* name)
    {
        XMLNode root;
        if (!readXML(root, L"<RENDERPASSES>\n" + passes + L"\n</RENDERPASSES>", 1))
            return nullptr;
        manager.load(root, L"kinds.rp");
        // The cast turns a pass of another class into null and leaves a null search result null,
        // so a caller's null check covers the kind of the pass as well as its name.
        return dynamic_cast<Kind*>(manager.findRenderPass(name));
    }
};

TEST(RenderPassCubeMapTest, ClearParamsGiveTheFlagsColourDepthAndStencil)
{
    struct Case {
        const wchar_t* clear;
        // These are the Direct3D clear bits: 1 for the colour target, 2 for the depth buffer, 4
        // for the stencil. "COLOR ZBUFFER" gives 1 + 2 = 3.
        DWORD flags;
        D3DCOLOR colour;
        float depth;
        DWORD stencil;
        // Null means the log is not looked at, not that it has to be empty.
        const char* logged;
    };
    // A missing CLEAR key keeps the default 2, while an empty one clears nothing and gives 0. In "
    // STENCIL  colour COLOR" the extra spaces do no harm and the unknown word adds no bit, which
    // leaves 4 + 1 = 5. A value that cannot be used is logged and its default stays, so "red"
    // still yields opaque white.
    const Case cases[] = {
        {L"", 2, 0xFFFFFFFFu, 1.0f, 0, nullptr}, // no CLEAR_PARAMS: depth only, opaque white
        {L"<CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"FF000080\"/>", 3, 0xFF000080u, 1.0f, 0, nullptr},
        {L"<CLEAR_PARAMS CLEAR=\"\"/>", 0, 0xFFFFFFFFu, 1.0f, 0, nullptr},
        {L"<CLEAR_PARAMS CLEAR=\" STENCIL  colour COLOR\" CLEAR_STENCIL=\"7\" CLEAR_ZBUFFER=\"0.5\"/>", 5,
         0xFFFFFFFFu, 0.5f, 7, nullptr},
        {L"<CLEAR_PARAMS CLEAR_COLOR=\"red\"/>", 2, 0xFFFFFFFFu, 1.0f, 0, "kinds.rp:3: CLEAR_COLOR \"red\""},
        {L"<CLEAR_PARAMS CLEAR_ZBUFFER=\"3\"/>", 2, 0xFFFFFFFFu, 1.0f, 0, "kinds.rp:3: CLEAR_ZBUFFER \"3\""},
    };
    for (const Case& c : cases) {
        // Each case gets its own log and manager, so a line or pass left by one case cannot
        // satisfy the next. The capture has to exist before the load that writes to it.
        LogCapture log;
        PassFile file;
        // CLEAR_PARAMS starts on a line of its own after the pass tag, hence the 3 in
        // "kinds.rp:3:".
        auto* pass = file.load<RenderPassCubeMap>(
            L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\">\n" + std::wstring(c.clear) + L"</RENDERPASS>", L"Cube");
        ASSERT_NE(pass, nullptr);
        const std::string what = toNarrow(c.clear);
        EXPECT_EQ(pass->getClearFlags(), c.flags) << what;
        EXPECT_EQ(pass->getClearColour(), c.colour) << what;
        EXPECT_EQ(pass->getClearDepth(), c.depth) << what;
        EXPECT_EQ(pass->getClearStencil(), c.stencil) << what;
        if (c.logged)
            EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
    }
}

TEST(RenderPassCubeMapTest, ThePositionModeFollowsObjektPositionAndUsePosition)
{
    struct Case {
        const wchar_t* keys;
        // As the USE_POSITION words show, 0 is the camera, 1 the object and 2 the fixed point.
        int mode;
        D3DXVECTOR3 position;
        const char* logged;
    };
    // Without USE_POSITION the keys choose the mode: OBJEKT gives 1 and POSITION gives 2.
    // USE_POSITION overrides that choice, but the position is still stored, as (1, 2, 3) with mode
    // 0 shows. A broken POSITION still selects mode 2 and leaves the point at the origin. The
    // number 1e30 would fit in a float and is refused all the same.
    const Case cases[] = {
        {L"", 0, {0, 0, 0}, nullptr},
        {L"OBJEKT=\"Sphere\"", 1, {0, 0, 0}, nullptr},
        {L"POSITION=\"1.5 -2 3\"", 2, {1.5f, -2.0f, 3.0f}, nullptr},
        {L"OBJEKT=\"Sphere\" POSITION=\"1 2 3\" USE_POSITION=\"OBJEKT\"", 1, {1, 2, 3}, nullptr},
        {L"POSITION=\"1 2 3\" USE_POSITION=\"CAMERA\"", 0, {1, 2, 3}, nullptr},
        {L"USE_POSITION=\"FIXED\"", 2, {0, 0, 0}, nullptr},
        {L"POSITION=\"1 2\"", 2, {0, 0, 0}, "kinds.rp:2: cube-map pass \"Cube\": POSITION \"1 2\""},
        {L"POSITION=\"1 nan 3\"", 2, {0, 0, 0}, "POSITION \"1 nan 3\" is not three numbers"},
        {L"POSITION=\"1 2 1e30\"", 2, {0, 0, 0}, "POSITION \"1 2 1e30\" is not three numbers"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        PassFile file;
        auto* pass = file.load<RenderPassCubeMap>(
            L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\" " + std::wstring(c.keys) + L"/>", L"Cube");
        ASSERT_NE(pass, nullptr);
        const std::string what = toNarrow(c.keys);
        EXPECT_EQ(pass->getPositionMode(), c.mode) << what;
        EXPECT_EQ(pass->getPosition(), c.position) << what;
        if (c.logged)
            EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
    }
}

TEST(RenderPassCubeMapTest, FaceCamerasAreSquareNinetyDegreeViewsWithThePassRange)
{
    LogCapture log;
    PassFile file;
    auto* pass = file.load<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\" Z_MIN=\"0.5\" Z_MAX=\"80\"/>\n"
        L"<RENDERPASS NAME=\"Bad\" TYPE=\"CUBE_MAP\" Z_MIN=\"0\" Z_MAX=\"-4\" CUBE_MAP=\"Nowhere\"/>",
        L"Cube");
    ASSERT_NE(pass, nullptr);
    for (int face = 0; face < 6; ++face) {
        LookAtCamera& camera = pass->getFaceCamera(face);
        EXPECT_EQ(camera.getName(), L"CubeMapCamera");
        EXPECT_FLOAT_EQ(camera.getAspectRatio(), 1.0f);
        EXPECT_DOUBLE_EQ(camera.getEffectiveFov(), 90.0);
        // Starting from zero makes the checks fail if getNearFar writes nothing.
        double nearDistance = 0, farDistance = 0;
        camera.getNearFar(nearDistance, farDistance);
        EXPECT_DOUBLE_EQ(nearDistance, 0.5);
        EXPECT_DOUBLE_EQ(farDistance, 80.0);
    }
    auto* bad = dynamic_cast<RenderPassCubeMap*>(file.manager.findRenderPass(L"Bad"));
    ASSERT_NE(bad, nullptr);
    double nearDistance = 0, farDistance = 0;
    // Z_MIN 0 and Z_MAX -4 are refused together, and the camera gets the default range of 0.1 to
    // 50.
    bad->getFaceCamera(0).getNearFar(nearDistance, farDistance);
    EXPECT_DOUBLE_EQ(nearDistance, 0.1);
    EXPECT_DOUBLE_EQ(farDistance, 50.0);
    EXPECT_NE(log.text.find("kinds.rp:3: cube-map pass \"Bad\": Z_MIN \"0\" and Z_MAX \"-4\""), std::string::npos)
        << log.text;
    EXPECT_NE(log.text.find("kinds.rp:3: cube-map pass \"Bad\": no cube texture \"Nowhere\""), std::string::npos)
        << log.text;
    // An unknown CUBE_MAP name leaves the pass usable, just without a texture.
    EXPECT_EQ(bad->getCubeTexture(), nullptr);
    EXPECT_FALSE(bad->areTargetsCreated());
}

// A file loaded again replaces its passes: a cube-map pass naming itself and the passes around
// it finds the new ones, never one just released, and two cube-map passes naming each other do
// not keep each other alive (the sanitizer build reads freed memory or reports the leak here).
TEST(RenderPassCubeMapTest, AFileLoadedAgainFindsOnlyTheNewPasses)
{
    PassFile file;
    SceneGraph graph;
    // The graph is handed over before the load because a pass searches for its inner passes when
    // it is given a scene graph.
    file.manager.setSceneGraph(&graph);
    // "Cube" lists a pass before it, itself and two after it, and "Back" lists "Cube" in return,
    // which closes a cycle.
    const std::wstring passes =
        L"<RENDERPASS NAME=\"Ground\"/>\n"
        L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\"><RENDERPASSES> \"|Ground|\" \"|Cube|\" \"|Back|\" "
        L"\"|Sky|\" </RENDERPASSES></RENDERPASS>\n"
        L"<RENDERPASS NAME=\"Back\" TYPE=\"CUBE_MAP\"><RENDERPASSES> \"|Cube|\" </RENDERPASSES></RENDERPASS>\n"
        L"<RENDERPASS NAME=\"Sky\"/>";
    // The first result is checked but not kept, since the second load releases that pass.
    ASSERT_NE(file.load<RenderPassCubeMap>(passes, L"Cube"), nullptr);
    auto* cube = file.load<RenderPassCubeMap>(passes, L"Cube");
    ASSERT_NE(cube, nullptr);
    // Four names are listed and the pass's own is dropped, so "Back" moves up to index 1 and "Sky"
    // to index 2.
    ASSERT_EQ(cube->getInnerPasses().size(), 3u) << "never its own inner pass";
    // Comparing addresses with a fresh search shows that the entries are the manager's current
    // passes.
    EXPECT_EQ(cube->getInnerPasses()[0], file.manager.findRenderPass(L"Ground"));
    EXPECT_EQ(cube->getInnerPasses()[1], file.manager.findRenderPass(L"Back"));
    EXPECT_EQ(cube->getInnerPasses()[2], file.manager.findRenderPass(L"Sky"));
}

TEST(RenderPassCubeMapTest, InnerPassesAreFoundInOrderAndFollowTheActivation)
{
    PassFile file;
    SceneGraph graph;
    file.manager.setSceneGraph(&graph);
    // "Sky" comes after the cube-map pass in the file and is found all the same.
    auto* cube = file.load<RenderPassCubeMap>(
        L"<RENDERPASS NAME=\"Ground\"/>\n"
        L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\"><RENDERPASSES> \"|Ground|\" \"|Missing|\" \"|Sky|\" "
        L"</RENDERPASSES></RENDERPASS><RENDERPASS NAME=\"Sky\"/>",
        L"Cube");
    ASSERT_NE(cube, nullptr);
    // The skipped name leaves no null entry behind, so "Sky" sits at index 1.
    ASSERT_EQ(cube->getInnerPasses().size(), 2u) << "the missing name is skipped";
    RenderPass* ground = file.manager.findRenderPass(L"Ground");
    RenderPass* sky = file.manager.findRenderPass(L"Sky");
    EXPECT_EQ(cube->getInnerPasses()[0], ground);
    EXPECT_EQ(cube->getInnerPasses()[1], sky);
    EXPECT_EQ(ground->getActiveRefCnt(), 0);

    cube->incActiveRefCnt();
    EXPECT_EQ(ground->getActiveRefCnt(), 1);
    EXPECT_EQ(sky->getActiveRefCnt(), 1);
    cube->setSceneGraph(&graph); // found again: the activations are not counted twice
    EXPECT_EQ(ground->getActiveRefCnt(), 1);
    RenderParams params;
    params.sort = false;
    cube->setRenderParams(params);
    EXPECT_FALSE(sky->getRenderParams().sort) << "the inner passes get the same record";
    // A single decrement has to bring both counts back to 0, which also shows that the second
    // search left no extra activation.
    cube->decActiveRefCnt();
    EXPECT_EQ(ground->getActiveRefCnt(), 0);
    EXPECT_EQ(sky->getActiveRefCnt(), 0);
    // Being activated and given parameters makes no targets; nothing has been drawn yet.
    EXPECT_FALSE(cube->areTargetsCreated());
}

TEST(RenderPassToTextureTest, SizeTextureReadsOneOrTwoSidesAndCapsHostileOnes)
{
    struct Case {
        const wchar_t* size;
        UINT width, height;
        const char* logged;
    };
    // One number sets both sides, and each side is judged by itself: "100000 200" cuts the width
    // to 4096 and keeps 200. A bad first side becomes 512, but a bad second side takes the first,
    // so "64 nan" gives 64 by 64.
    const Case cases[] = {
        {nullptr, 512, 512, nullptr},
        {L"300 200", 300, 200, nullptr},
        {L"100", 100, 100, nullptr},
        {L"0", 512, 512, "kinds.rp:2: to-texture pass \"Picture\": SIZE_TEXTURE side \"0\" is no size"},
        {L"-5 64", 512, 64, "SIZE_TEXTURE side \"-5\" is no size"},
        {L"16000", 4096, 4096, "kinds.rp:2: to-texture pass \"Picture\": SIZE_TEXTURE side \"16000\" is cut to 4096"},
        {L"100000 200", 4096, 200, "SIZE_TEXTURE side \"100000\" is cut to 4096"},
        {L"64 nan", 64, 64, "SIZE_TEXTURE side \"nan\" is no size"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        PassFile file;
        // Null leaves the key out altogether, which tests the default size rather than an empty
        // value.
        const std::wstring key = c.size ? L" SIZE_TEXTURE=\"" + std::wstring(c.size) + L"\"" : std::wstring();
        auto* pass = file.load<RenderPassToTexture>(L"<RENDERPASS NAME=\"Picture\" TYPE=\"TO_TEXTURE\"" + key + L"/>",
                                                    L"Picture");
        ASSERT_NE(pass, nullptr);
        const std::string what = c.size ? toNarrow(c.size) : "default";
        EXPECT_EQ(pass->getWidth(), c.width) << what;
        EXPECT_EQ(pass->getHeight(), c.height) << what;
        // Cases without an expected message must not mention SIZE_TEXTURE in the log at all, so a
        // good size that draws a warning fails.
        if (c.logged)
            EXPECT_NE(log.text.find(c.logged), std::string::npos) << log.text;
        else
            EXPECT_EQ(log.text.find("SIZE_TEXTURE"), std::string::npos) << log.text;
        EXPECT_EQ(pass->getTexture(), nullptr) << "nothing is made at load";
    }
}

TEST(RenderPassDepthLinearTest, MinMaxAndFromCameraAreReadAndABrokenRangeKeepsTheDefaults)
{
    struct Case {
        const wchar_t* keys;
        float low, high;
        bool fromCamera;
        bool logged;
    };
    // The range is accepted or refused as a pair. MIN 5 with MAX 5 is empty, so both ends return
    // to 0 and 10 and the 5 is not kept. An infinite MAX is refused in the same way.
    const Case cases[] = {
        {L"", 0.0f, 10.0f, true, false},
        {L"MIN=\"2\" MAX=\"40\" FROMCAMERA=\"0\"", 2.0f, 40.0f, false, false},
        {L"MIN=\"5\" MAX=\"5\"", 0.0f, 10.0f, true, true},
        {L"MAX=\"inf\"", 0.0f, 10.0f, true, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        PassFile file;
        auto* pass = file.load<RenderPassDepthLinear>(
            L"<RENDERPASS NAME=\"Depth\" TYPE=\"DEPTH_LINEAR\" " + std::wstring(c.keys) + L"/>", L"Depth");
        ASSERT_NE(pass, nullptr);
        const std::string what = toNarrow(c.keys);
        EXPECT_EQ(pass->getMinDepth(), c.low) << what;
        EXPECT_EQ(pass->getMaxDepth(), c.high) << what;
        EXPECT_EQ(pass->isFromCamera(), c.fromCamera) << what;
        // Comparing the search result with the flag checks both directions: broken ranges must be
        // logged and good ones must stay silent.
        EXPECT_EQ(log.text.find("kinds.rp:2: linear-depth pass \"Depth\"") != std::string::npos, c.logged) << log.text;
    }
}

} // namespace

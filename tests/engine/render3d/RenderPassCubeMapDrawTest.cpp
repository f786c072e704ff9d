// The cube-map, to-texture and depth-buffer passes on a real device (SDL's offscreen driver,
// 128 x 96) with the world's mesh effect: each face of the cube shows the box placed on its
// axis, the right way round; a to-texture picture of 300 x 200 lies in a 512 x 256 texture and
// fills its 300 x 200 corner and no more; the depth-buffer pass finds a wall at a known
// distance within 1 %, also off the centre and after the camera changed its range, redraws by
// the 250 ms rule on a fake clock, and gives a camera focusing on what it sees that distance;
// the linear-depth pass writes the wall's distance as a share of its range. No pass makes an
// image before its first render; a device reset drops the images and the next render makes
// them again. Two cube-map passes naming each other draw once each.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/Text.h"
#include "engine/devices/GLTexture.h"
#include "engine/devices/PerfEvents.h"
#include "engine/graphics/TextureCube.h"
#include "engine/render3d/RenderPassCubeMap.h"
#include "engine/render3d/RenderPassDepth.h"
#include "engine/render3d/RenderPassToTexture.h"
#include "engine/world/MeshObjekt.h"
#include "platform/Clock.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

constexpr UINT kCubeEdge = 32;
// The colour of the box on each axis, in face order +X, -X, +Y, -Y, +Z, -Z (0xAARRGGBB).
constexpr DWORD kAxisColour[6] = {0xFFFF0000u, 0xFF00FFFFu, 0xFF00FF00u, 0xFFFF00FFu, 0xFF0000FFu, 0xFFFFFF00u};
const D3DXVECTOR3 kAxis[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

// A box mesh named `name` in the mesh cache whose material has the colour.
void listColouredBox(const std::wstring& name, DWORD colour)
{
    StaticMesh* mesh = MeshObjektTest::makeBoxMesh(name);
    mesh->materials[0].Diffuse = {float(red(colour)) / 255.0f, float(green(colour)) / 255.0f,
                                  float(blue(colour)) / 255.0f, 1.0f};
    D3DInterface::getInstance()->getMeshCache()->addMesh(mesh);
}

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    MeshObjektTest::listBoxMesh(L"box");
    for (int face = 0; face < 6; ++face)
        listColouredBox(L"box" + std::to_wstring(face), kAxisColour[face]);
    listColouredBox(L"boxWhite", 0xFFFFFFFFu);
    auto* cube = new TextureCube();
    cube->setName(L"EnvCube");
    ASSERT_TRUE(cube->createEmpty(kCubeEdge, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT));
    D3DInterface::getInstance()->getTextureManager()->addTexture(cube, true);
}));

// The passes of these tests: the cube at a fixed point, the picture and a plain pass, all
// unlit (T_NORMAL) so that colours read as they are.
const wchar_t* const kPasses =
    L"<RENDERPASSES>"
    L"<RENDERPASS NAME=\"Cube\" TYPE=\"CUBE_MAP\" CUBE_MAP=\"EnvCube\" POSITION=\"0 0 0\" TECHNIQUE=\"T_NORMAL\" "
    L"Z_MIN=\"0.5\" Z_MAX=\"50\"><CLEAR_PARAMS CLEAR=\"COLOR ZBUFFER\" CLEAR_COLOR=\"FF000000\"/></RENDERPASS>"
    L"<RENDERPASS NAME=\"Picture\" TYPE=\"TO_TEXTURE\" SIZE_TEXTURE=\"300 200\" TECHNIQUE=\"T_NORMAL\"/>"
    L"<ACTIVE_RENDERPASSES> \"|Cube|\" \"|Picture|\" </ACTIVE_RENDERPASSES></RENDERPASSES>";

class RenderPassCubeMapDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadPasses(kPasses, L"cube.rp"));
        setUpCamera(0.5, 30.0);
        look(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1));
    }

    void TearDown() override
    {
        Camera::setDefaultDepthProbe(nullptr);
        SceneTest::TearDown();
    }

    // A mesh object of the mesh at `position` scaled by `scale`, in every pass of kPasses and in
    // the linear-depth pass "Depth".
    void add(const std::wstring& mesh, const D3DXVECTOR3& position, const D3DXVECTOR3& scale)
    {
        auto number = [](float value) { return std::to_wstring(value); };
        XMLNode element;
        ASSERT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Thing" + std::to_wstring(made.size()) +
                                L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\"><POSITION X=\"" + number(position.x) +
                                L"\" Y=\"" + number(position.y) + L"\" Z=\"" + number(position.z) + L"\"/><SCALE X=\"" +
                                number(scale.x) + L"\" Y=\"" + number(scale.y) + L"\" Z=\"" + number(scale.z) +
                                L"\"/><RENDERPASSES DEFAULT=\"0\"><Cube/><Picture/><Depth/></RENDERPASSES></BASE_DATA>"
                                L"<MESH_DATA NAME=\"" + mesh + L"\"/></OBJEKT>",
                            1));
        addToScene(new MeshObjekt(element, &objects));
    }

    // The wall this side of z = 10 (its face at z = 9.9), 40 wide and high.
    void addWall() { add(L"boxWhite", D3DXVECTOR3(0, 0, 10), D3DXVECTOR3(20, 20, 0.1f)); }
};

// The texel of a locked A8R8G8B8 level.
DWORD texelAt(const D3DLOCKED_RECT& locked, UINT x, UINT y)
{
    DWORD value = 0;
    std::memcpy(&value, static_cast<const BYTE*>(locked.pBits) + y * UINT(locked.Pitch) + x * 4, 4);
    return value;
}

// Whether the pixel is the colour, allowing the unlit shading's darkening.
bool looksLike(DWORD pixel, DWORD colour)
{
    for (int shift : {0, 8, 16}) {
        const int want = channel(colour, shift), got = channel(pixel, shift);
        if (want > 0 ? got < want * 6 / 10 : got > 40)
            return false;
    }
    return true;
}

TEST_F(RenderPassCubeMapDrawTest, EachFaceShowsTheBoxOnItsAxisTheRightWayRound)
{
    for (int face = 0; face < 6; ++face)
        add(L"box" + std::to_wstring(face), kAxis[face] * 7.0f, D3DXVECTOR3(2.5f, 2.5f, 2.5f));
    // Small white marks in front of two walls: on the +Z wall towards +x, on the +Y wall
    // towards +z.
    add(L"boxWhite", D3DXVECTOR3(2.2f, 0, 4.4f), D3DXVECTOR3(0.6f, 0.6f, 0.1f));
    add(L"boxWhite", D3DXVECTOR3(0, 4.4f, 2.2f), D3DXVECTOR3(0.6f, 0.1f, 0.6f));
    auto* pass = dynamic_cast<RenderPassCubeMap*>(manager.findRenderPass(L"Cube"));
    ASSERT_NE(pass, nullptr);
    ASSERT_NE(pass->getCubeTexture(), nullptr);
    EXPECT_FALSE(pass->areTargetsCreated()) << "nothing is made before the first render";
    pass->render(&camera);
    EXPECT_TRUE(pass->areTargetsCreated());

    DeviceCubeTexture* cube = pass->getCubeTexture()->getCubeTexture();
    ASSERT_NE(cube, nullptr);
    for (int face = 0; face < 6; ++face) {
        SCOPED_TRACE("face " + std::to_string(face));
        D3DLOCKED_RECT locked{};
        ASSERT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
        EXPECT_TRUE(looksLike(texelAt(locked, kCubeEdge / 2, kCubeEdge / 2), kAxisColour[face]))
            << std::hex << texelAt(locked, kCubeEdge / 2, kCubeEdge / 2);
        EXPECT_EQ(texelAt(locked, 0, 0), kBlack) << "the corners see past the box: the clear colour";
        if (face == 4) { // +Z: +x is on the right
            EXPECT_TRUE(looksLike(texelAt(locked, kCubeEdge * 3 / 4, kCubeEdge / 2), 0xFFFFFFFFu));
            EXPECT_TRUE(looksLike(texelAt(locked, kCubeEdge / 4, kCubeEdge / 2), kAxisColour[face]));
        }
        if (face == 2) { // +Y: +z is at the bottom
            EXPECT_TRUE(looksLike(texelAt(locked, kCubeEdge / 2, kCubeEdge * 3 / 4), 0xFFFFFFFFu));
            EXPECT_TRUE(looksLike(texelAt(locked, kCubeEdge / 2, kCubeEdge / 4), kAxisColour[face]));
        }
        ASSERT_EQ(cube->UnlockRect(D3DCUBEMAP_FACES(face), 0), D3D_OK);
    }
}

TEST_F(RenderPassCubeMapDrawTest, CubeMapPassesNamingEachOtherDrawOnceEach)
{
    ASSERT_TRUE(loadPasses(
        L"<RENDERPASSES><RENDERPASS NAME=\"A\" TYPE=\"CUBE_MAP\" CUBE_MAP=\"EnvCube\"><RENDERPASSES> \"|B|\" "
        L"</RENDERPASSES></RENDERPASS><RENDERPASS NAME=\"B\" TYPE=\"CUBE_MAP\" CUBE_MAP=\"EnvCube\"><RENDERPASSES> "
        L"\"|A|\" \"|B|\" </RENDERPASSES></RENDERPASS><ACTIVE_RENDERPASSES> \"|A|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
        L"loop.rp"));
    auto* a = dynamic_cast<RenderPassCubeMap*>(manager.findRenderPass(L"A"));
    auto* b = dynamic_cast<RenderPassCubeMap*>(manager.findRenderPass(L"B"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->getInnerPasses().size(), 1u);
    ASSERT_EQ(b->getInnerPasses().size(), 1u) << "a pass is no inner pass of itself";
    setPerfEventRecording(true);
    a->render(&camera);
    int faces = 0;
    for (const std::wstring& event : describeRecordedPerfEvents())
        faces += event == L"+RenderPassCubeMap::face" ? 1 : 0;
    setPerfEventRecording(false);
    EXPECT_EQ(faces, 6 + 6 * 6) << "A's six faces, each drawing B's six, and no deeper";
}

TEST_F(RenderPassCubeMapDrawTest, AnObjectsCubeIsDrawnAtTheCentreOfItsBoxAndAMissingObjectGivesNone)
{
    add(L"boxWhite", D3DXVECTOR3(1, 2, 8), D3DXVECTOR3(1, 1, 1)); // "Thing0", in view
    struct Case {
        const wchar_t* object;
        D3DXVECTOR3 target; // where the camera looks
        int faces;
    };
    const Case cases[] = {
        {L"Thing0", {0, 0, 1}, 6},
        {L"Nobody", {0, 0, 1}, 0},
    };
    int loaded = 0;
    for (const Case& c : cases) {
        const std::wstring name = L"Probe" + std::to_wstring(loaded++);
        ASSERT_TRUE(loadPasses(L"<RENDERPASSES><RENDERPASS NAME=\"" + name +
                                   L"\" TYPE=\"CUBE_MAP\" CUBE_MAP=\"EnvCube\" OBJEKT=\"" + c.object +
                                   L"\"/><ACTIVE_RENDERPASSES> \"|" + name + L"|\" </ACTIVE_RENDERPASSES></RENDERPASSES>",
                               L"object.rp"));
        auto* pass = dynamic_cast<RenderPassCubeMap*>(manager.findRenderPass(name));
        ASSERT_NE(pass, nullptr);
        look(D3DXVECTOR3(0, 0, 0), c.target);
        setPerfEventRecording(true);
        pass->render(&camera);
        int faces = 0;
        for (const std::wstring& event : describeRecordedPerfEvents())
            faces += event == L"+RenderPassCubeMap::face" ? 1 : 0;
        setPerfEventRecording(false);
        EXPECT_EQ(faces, c.faces) << toNarrow(c.object);
        if (c.faces > 0) {
            D3DXVECTOR3 eye;
            EXPECT_EQ(pass->getFaceCamera(3).getEyePosition(eye), D3DXVECTOR3(1, 2, 8));
        }
    }
}

TEST_F(RenderPassCubeMapDrawTest, APictureOf300By200FillsItsCornerOfA512By256Texture)
{
    add(L"box0", D3DXVECTOR3(0, 0, 5), D3DXVECTOR3(10, 10, 0.1f)); // red, filling the view
    auto* pass = dynamic_cast<RenderPassToTexture*>(manager.findRenderPass(L"Picture"));
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->getTexture(), nullptr) << "nothing is made before the first render";
    pass->render(&camera);
    GLTexture* texture = pass->getTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getWidth(0), 512u);
    EXPECT_EQ(texture->getHeight(0), 256u);
    EXPECT_EQ(pass->getViewport().Width, 300u);
    EXPECT_EQ(pass->getViewport().Height, 200u);
    ASSERT_TRUE(texture->readBack(0));
    const std::vector<BYTE>& level = texture->getLevelData(0);
    const UINT pitch = texture->getPitch(0);
    auto pixel = [&](UINT x, UINT y) {
        DWORD value = 0;
        std::memcpy(&value, level.data() + y * pitch + x * 4, 4);
        return value;
    };
    int inside = 0, outside = 0;
    for (UINT y = 0; y < 256; y += 4)
        for (UINT x = 0; x < 512; x += 4) {
            const bool red = looksLike(pixel(x, y), 0xFFFF0000u);
            if (x < 300 && y < 200)
                inside += red ? 1 : 0;
            else
                outside += red ? 1 : 0;
        }
    EXPECT_EQ(inside, 75 * 50) << "the whole 300 x 200 corner shows the red wall";
    EXPECT_EQ(outside, 0) << "nothing is drawn beyond it";
    EXPECT_TRUE(looksLike(pixel(299, 199), 0xFFFF0000u));
    EXPECT_FALSE(looksLike(pixel(300, 100), 0xFFFF0000u));
    EXPECT_FALSE(looksLike(pixel(100, 200), 0xFFFF0000u));
}

TEST_F(RenderPassCubeMapDrawTest, TheDepthBufferFindsAWallAtAKnownDistanceWithTheRangeOfItsImage)
{
    addWall();
    RenderPassZBuffer& depth = manager.getZBufferPass();
    EXPECT_FALSE(depth.areTargetsCreated()) << "nothing is made before the first render";
    struct Case {
        float u, v;
    };
    for (const Case& c : {Case{0.5f, 0.5f}, Case{0.25f, 0.5f}, Case{0.8f, 0.2f}}) {
        D3DXVECTOR3 point(-1, -1, -1);
        ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(c.u, c.v), 1)) << c.u << " " << c.v;
        EXPECT_NEAR(point.z, 9.9f, 0.099f) << c.u << " " << c.v;
        // The point lies on the view ray through (u, v): left of the centre for u < 0.5.
        D3DXVECTOR3 clip;
        D3DXVec3TransformCoord(&clip, &point, &camera.getViewProjectionMatrix());
        EXPECT_NEAR(clip.x * 0.5f + 0.5f, c.u, 0.02f);
        EXPECT_NEAR(0.5f - clip.y * 0.5f, c.v, 0.02f);
    }
    EXPECT_EQ(depth.getDepthTarget()->getWidth(0), 128u) << "quality 3: the larger display side";

    // The image keeps the range it was drawn with: a read after the camera changed its range
    // decodes the same distance.
    camera.setNearFar(2.0, 300.0);
    D3DXVECTOR3 point;
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), -1));
    EXPECT_NEAR(point.z, 9.9f, 0.099f);

    struct Outside {
        float u, v;
    };
    for (const Outside& o : {Outside{1.0f, 0.5f}, Outside{0.5f, 1.0f}, Outside{-0.01f, 0.5f}, Outside{NAN, 0.5f}}) {
        D3DXVECTOR3 untouched(7, 7, 7);
        EXPECT_FALSE(depth.readDepthAt(untouched, &camera, D3DXVECTOR2(o.u, o.v), -1)) << o.u << " " << o.v;
        EXPECT_EQ(untouched, D3DXVECTOR3(7, 7, 7));
    }
}

TEST_F(RenderPassCubeMapDrawTest, TheDepthBufferRedrawsWhenTheCameraMovesOrAfter250Milliseconds)
{
    addWall();
    Platform::ManualTickSource clock(10000);
    RenderPassZBuffer& depth = manager.getZBufferPass();
    D3DXVECTOR3 point;
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 0));
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.4f, 0.5f), 0));
    EXPECT_EQ(depth.getImagesDrawn(), 1u) << "an unmoved camera within 250 ms draws once";
    EXPECT_EQ(depth.getCopiesMade(), 1u) << "and copies once";
    clock.advance(249);
    depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 0);
    EXPECT_EQ(depth.getImagesDrawn(), 1u);
    clock.advance(1);
    depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 0);
    EXPECT_EQ(depth.getImagesDrawn(), 2u) << "250 ms later it draws again";
    depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 1);
    EXPECT_EQ(depth.getImagesDrawn(), 3u) << "a forced read draws at once";
    depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), -1);
    EXPECT_EQ(depth.getImagesDrawn(), 3u) << "a read of the last image draws nothing";
    look(D3DXVECTOR3(0, 0, 1), D3DXVECTOR3(0, 0, 2));
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 0));
    EXPECT_EQ(depth.getImagesDrawn(), 4u) << "a moved camera draws at once";
    EXPECT_NEAR(point.z, 9.9f, 0.099f);
    EXPECT_EQ(depth.getCopiesMade(), 4u);
}

TEST_F(RenderPassCubeMapDrawTest, ImagesAreDroppedBeforeADeviceResetAndMadeAgainAtTheNextRender)
{
    addWall();
    auto* cube = dynamic_cast<RenderPassCubeMap*>(manager.findRenderPass(L"Cube"));
    auto* picture = dynamic_cast<RenderPassToTexture*>(manager.findRenderPass(L"Picture"));
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(picture, nullptr);
    RenderPassZBuffer& depth = manager.getZBufferPass();
    D3DXVECTOR3 point;
    cube->render(&camera);
    picture->render(&camera);
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 1));
    D3DInterface* d3d = D3DInterface::getInstance();
    d3d->deviceLost();
    EXPECT_FALSE(cube->areTargetsCreated());
    EXPECT_EQ(picture->getTexture(), nullptr);
    EXPECT_EQ(depth.getDepthTarget(), nullptr);
    EXPECT_FALSE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), -1)) << "no image to read";
    d3d->deviceReset();
    cube->render(&camera);
    picture->render(&camera);
    EXPECT_TRUE(cube->areTargetsCreated());
    EXPECT_NE(picture->getTexture(), nullptr);
    ASSERT_TRUE(depth.readDepthAt(point, &camera, D3DXVECTOR2(0.5f, 0.5f), 0));
    EXPECT_NEAR(point.z, 9.9f, 0.099f);
}

TEST_F(RenderPassCubeMapDrawTest, TheLinearDepthPassWritesTheDistanceInItsRange)
{
    addWall();
    struct Case {
        const wchar_t* keys;
        double share; // of the wall's distance 9.9 in the range
    };
    const Case cases[] = {
        {L"MIN=\"0\" MAX=\"20\" FROMCAMERA=\"0\"", 9.9 / 20.0},
        {L"", (9.9 - 0.5) / (30.0 - 0.5)}, // the camera's near and far
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(loadPasses(L"<RENDERPASSES><RENDERPASS NAME=\"Depth\" TYPE=\"DEPTH_LINEAR\" TECHNIQUE=\"T_DEPTH_LINEAR\" " +
                                   std::wstring(c.keys) + L"/><ACTIVE_RENDERPASSES> \"|Depth|\" </ACTIVE_RENDERPASSES>"
                                                          L"</RENDERPASSES>",
                               L"depth.rp"));
        RenderPass* pass = manager.findRenderPass(L"Depth");
        ASSERT_NE(pass, nullptr);
        const Picture picture = wholePicture(drawForward(kBlack, [&] { pass->render(&camera); }));
        EXPECT_NEAR(red(picture.centre()), c.share * 255.0, 3.0) << toNarrow(c.keys);
    }
}

TEST_F(RenderPassCubeMapDrawTest, ACameraFocusingOnWhatItSeesTakesTheWallsDistance)
{
    addWall();
    RenderManager* renderManager = &manager;
    Camera::setDefaultDepthProbe([renderManager](D3DXVECTOR3& out, Camera& probed, float u, float v, int mode) {
        return renderManager->getZBufferPass().readDepthAt(out, &probed, D3DXVECTOR2(u, v), mode);
    });
    camera.getFocusParams().calcType = FDCT_ZBUFFER;
    camera.calcFocalDistance();
    EXPECT_GT(camera.getFocalHitCount(), 0u);
    EXPECT_NEAR(camera.getTargetFocalDistance(), 9.9f, 0.2f);
}

} // namespace

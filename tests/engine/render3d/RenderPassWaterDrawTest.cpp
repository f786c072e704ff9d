// Mirrors and water drawn on a real device (SDL's offscreen driver, 128 x 96) with the demo
// world's effects and sun: a mirror beside a red and green box shows the box with its sides
// swapped, water shows what it reflects at quality 1 (and nothing of it at quality 0), and
// at quality 2 what lies below its surface; the clip plane keeps what lies below the water out
// of its reflection and what lies above it out of its refraction; ice without a surface texture
// draws as water, with one it shows the texture. A small water draws its images only around
// the part of the view it covers.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/render3d/RenderPassWater.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/WaterObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    MeshObjektTest::listBoxMesh(L"box");
    MeshObjektTest::listBoxMesh(L"redbox")->materials[0].Diffuse = {1, 0, 0, 1};
    MeshObjektTest::listBoxMesh(L"greenbox")->materials[0].Diffuse = {0, 1, 0, 1};
    // A 16 x 16 checker of dark and light grey for the ice's surface.
    addTexture(L"checker", [](UINT x, UINT y) { return ((x / 4 + y / 4) % 2) ? 0xFFE0E0E0u : 0xFF202020u; });
}));

bool isRed(DWORD p)
{
    return channel(p, 16) > 60 && channel(p, 16) > 2 * channel(p, 8) + 10 && channel(p, 16) > 2 * channel(p, 0) + 10;
}

bool isGreen(DWORD p)
{
    return channel(p, 8) > 60 && channel(p, 8) > 2 * channel(p, 16) + 10 && channel(p, 8) > 2 * channel(p, 0) + 10;
}

// Pass nodes: the water only in "Lake"'s compose, what lies around it in the other images.
const wchar_t* const kWaterOnly = L"<Lake><REFLECTION ENABLED=\"0\"/><REFRACTION ENABLED=\"0\"/><DEPTH ENABLED=\"0\"/></Lake>";
const wchar_t* const kAroundWater = L"<Lake><WATER ENABLED=\"0\"/></Lake>";

// A render manager with a plain pass "Direct", a reflection pass "Mirror" and a water pass
// "Lake", all active, a scene graph lit by the demo world's noon sun, and a camera.
class RenderPassWaterDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(loadPasses(L"<RENDERPASSES><RENDERPASS NAME=\"Direct\"/>"
                               L"<RENDERPASS NAME=\"Mirror\" TYPE=\"REFLECTION\" QUALITY=\"HIGH\"/>"
                               L"<RENDERPASS NAME=\"Lake\" TYPE=\"WATER\" QUALITY=\"HIGH\"/>"
                               L"<ACTIVE_RENDERPASSES> \"|Direct|\" \"|Mirror|\" \"|Lake|\" </ACTIVE_RENDERPASSES>"
                               L"</RENDERPASSES>"));
        ASSERT_TRUE(loadDemoSun());
        setSunTime(12);
        setUpCamera(0.2, 100.0);
    }

    // An object in the scene graph: the type, effect, mesh, pass nodes, place, scale, roll in
    // degrees, "WATER_DATA" attributes and further blocks given.
    BaseObjekt* add(const wchar_t* type, const wchar_t* effect, const wchar_t* mesh, const std::wstring& passes,
                    const D3DXVECTOR3& at, const D3DXVECTOR3& scale, float roll = 0,
                    const std::wstring& waterData = L"", const std::wstring& extra = L"")
    {
        auto xyz = [](const D3DXVECTOR3& v) {
            return L"X=\"" + std::to_wstring(v.x) + L"\" Y=\"" + std::to_wstring(v.y) + L"\" Z=\"" +
                   std::to_wstring(v.z) + L"\"";
        };
        XMLNode element;
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Thing" + std::to_wstring(made.size()) + L"\" TYPE=\"" + type +
                                L"\"><BASE_DATA EFFECT=\"" + effect + L"\"><POSITION " + xyz(at) + L"/><SCALE " +
                                xyz(scale) + L"/><ROTATION YAW=\"0\" PITCH=\"0\" ROLL=\"" + std::to_wstring(roll) +
                                L"\"/><RENDERPASSES>" + passes + L"</RENDERPASSES></BASE_DATA><MESH_DATA NAME=\"" +
                                mesh + L"\"/><WATER_DATA " + waterData + L"/>" + extra + L"</OBJEKT>",
                            1));
        BaseObjekt* object = createObjekt(element, &objects);
        addToScene(object);
        return object;
    }

    // Draws the pass into the forward target cleared to black and reads it.
    Picture frame(const wchar_t* passName)
    {
        return drawForward(kBlack, [&] { manager.findRenderPass(passName)->render(&camera); });
    }
};

TEST_F(RenderPassWaterDrawTest, AMirrorShowsTheBoxWithItsSidesSwapped)
{
    // The box: red on the left half (x -1.6 .. -1), green on the right (-1 .. -0.4); a mirror
    // at x = 1 facing it; the camera looks at the mirror from the box's side, 45 degrees off.
    const std::wstring boxPasses = L"<Direct/><Mirror><COMPOSE ENABLED=\"0\"/></Mirror>";
    add(L"MESH", L"MeshFX", L"redbox", boxPasses, {-1.3f, 0, 0}, {0.3f, 0.5f, 0.5f});
    add(L"MESH", L"MeshFX", L"greenbox", boxPasses, {-0.7f, 0, 0}, {0.3f, 0.5f, 0.5f});
    auto* glass = dynamic_cast<ReflektionObjekt*>(add(L"REFLECTION", L"WaterFX", L"box", L"<Mirror><REFLECTION ENABLED=\"0\"/></Mirror>",
                                                      {1, 0, 0}, {3, 0.001f, 6}, 90, L"WATER_COLOR_FLOAT=\"1 1 1 1\""));
    ASSERT_NE(glass, nullptr);
    ASSERT_NEAR(glass->getReflectionPlane().a, -1.0f, 1e-4f) << "the mirror faces the box";
    look({-3, 0, -6}, {1, 0, -2});

    const Picture direct = frame(L"Direct");
    ASSERT_GT(direct.count(isRed), 20);
    ASSERT_GT(direct.count(isGreen), 20);
    EXPECT_LT(direct.meanColumn(isRed), direct.meanColumn(isGreen)) << "seen directly: red on the left";

    const Picture mirrored = frame(L"Mirror");
    ASSERT_GT(mirrored.count(isRed), 20);
    ASSERT_GT(mirrored.count(isGreen), 20);
    EXPECT_GT(mirrored.meanColumn(isRed), mirrored.meanColumn(isGreen)) << "in the mirror: red on the right";
}

TEST_F(RenderPassWaterDrawTest, WaterShowsTheReflectionAtQualityOneAndNotAtZero)
{
    // A red box above water that mirrors strongly, a green one below it where the mirrored
    // scene would show it without the clip plane; the camera looks over the water at them.
    add(L"WATER", L"WaterFX", L"box", kWaterOnly, {0, 0, 0}, {8, 0.001f, 8}, 0,
        L"FRESNEL_FAKTOR=\"50\"");
    add(L"MESH", L"MeshFX", L"redbox", kAroundWater, {0, 1, 3}, {0.5f, 0.5f, 0.5f});
    add(L"MESH", L"MeshFX", L"greenbox", kAroundWater, {1.5f, -0.5f, 1}, {0.4f, 0.4f, 0.4f});
    look({0, 2.5f, -6}, {0, 0, 2});

    manager.setWaterQuality(QUALITY_OFF);
    const Picture plain = frame(L"Lake");
    EXPECT_GT(plain.count([](DWORD p) { return p != kBlack; }), int(kWidth * kHeight / 3)) << "the water is drawn";
    EXPECT_EQ(plain.count(isRed), 0) << "no reflection image at quality 0";

    manager.setWaterQuality(QUALITY_LOW);
    const Picture reflecting = frame(L"Lake");
    EXPECT_GT(reflecting.count(isRed), 20) << "the box's reflection on the water";
    EXPECT_EQ(reflecting.count(isGreen), 0) << "nothing below the water is mirrored";
}

TEST_F(RenderPassWaterDrawTest, EachOfTwoWatersShowsItsOwnReflection)
{
    // A lake of 16 x 16 away from the origin, a small pond beside the view and a tall red box
    // on the lake's far shore, seen from low and far: each water is drawn with its own image
    // and projection, so the lake shows the box below it, not a stretched piece of the pond's
    // image.
    add(L"WATER", L"WaterFX", L"box", kWaterOnly, {0, -0.5f, -15.5f}, {8, 0.001f, 8}, 0, L"FRESNEL_FAKTOR=\"50\"");
    add(L"WATER", L"WaterFX", L"box", kWaterOnly, {7, 0.02f, -20}, {0.3f, 0.001f, 0.3f}, 0,
        L"FRESNEL_FAKTOR=\"50\"");
    add(L"MESH", L"MeshFX", L"redbox", L"<Direct/>" + std::wstring(kAroundWater), {2, 1.4f, -6.5f},
        {0.5f, 2, 0.5f});
    camera.setNearFar(0.2, 200.0);
    look({0, 3, -29}, {1, 0.6f, -9});
    manager.setWaterQuality(QUALITY_LOW);

    const Picture direct = frame(L"Direct");
    ASSERT_GT(direct.count(isRed), 20);
    const Picture lake = frame(L"Lake");
    writePng(direct, "water-two-direct.png");
    writePng(lake, "water-two-lake.png");
    EXPECT_GT(lake.count(isRed), 20) << "the box's reflection on the lake";
    EXPECT_NEAR(lake.meanColumn(isRed), direct.meanColumn(isRed), 4.0) << "straight below the box";
    EXPECT_GT(lake.meanRow(isRed), direct.meanRow(isRed)) << "below the box";
}

TEST_F(RenderPassWaterDrawTest, WaterShowsWhatLiesBelowItAtQualityTwo)
{
    // A green box under water seen from above, a red one above it where the refraction would
    // show it without the clip plane; the water takes no reflection from there (fresnel
    // factor 1) and no colour or fog of its own.
    add(L"WATER", L"WaterFX", L"box", kWaterOnly, {0, 0, 0}, {8, 0.001f, 8}, 0,
        L"FRESNEL_FAKTOR=\"1\" WATER_COLOR_FLOAT=\"1 1 1 1\" FOG_COLOR_FLOAT=\"1 1 1 0\"");
    add(L"MESH", L"MeshFX", L"greenbox", kAroundWater, {0, -1.5f, 1}, {0.5f, 0.5f, 0.5f});
    add(L"MESH", L"MeshFX", L"redbox", kAroundWater, {1.5f, 1, 1}, {0.4f, 0.4f, 0.4f});
    look({0, 4, -2}, {0, -1, 1});

    manager.setWaterQuality(QUALITY_LOW);
    const Picture low = frame(L"Lake");
    EXPECT_EQ(low.count(isGreen), 0) << "no refraction image at quality 1";

    manager.setWaterQuality(QUALITY_MEDIUM);
    const Picture medium = frame(L"Lake");
    EXPECT_GT(medium.count(isGreen), 20) << "the box under the water";
    EXPECT_EQ(medium.count(isRed), 0) << "nothing above the water is refracted";
}

// The texels of level 0 of a target texture that are not the targets' clear colour, in the
// columns from `firstColumn` on.
int drawnTexels(GLTexture* texture, UINT firstColumn)
{
    if (!texture)
        return -1;
    D3DLOCKED_RECT locked{};
    if (texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
        return -1;
    int drawn = 0;
    for (UINT y = 0; y < texture->getHeight(); ++y)
        for (UINT x = firstColumn; x < texture->getWidth(); ++x)
            drawn += reinterpret_cast<const DWORD*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch)[x] !=
                             0xFFFFFFFFu
                         ? 1
                         : 0;
    texture->UnlockRect(0);
    return drawn;
}

TEST_F(RenderPassWaterDrawTest, ASmallWatersImagesAreDrawnOnlyWhereItShowsAndTheScissorTestGoesOffAgain)
{
    // A pond of 1 x 1 at the left of the view; a long red wall behind it, mirrored across the
    // whole width of the view, and a long green slab below the water, seen through it across
    // the whole width. The images hold only the part around the pond, which still shows the
    // wall's reflection; the right third of each image keeps the clear colour.
    add(L"WATER", L"WaterFX", L"box", kWaterOnly, {-2.5f, 0, 0}, {0.5f, 0.001f, 0.5f}, 0,
        L"FRESNEL_FAKTOR=\"50\"");
    add(L"MESH", L"MeshFX", L"redbox", kAroundWater, {0, 1, 1.5f}, {10, 1, 0.2f});
    add(L"MESH", L"MeshFX", L"greenbox", kAroundWater, {0, -1, 0}, {10, 0.2f, 10});
    look({0, 2, -5}, {0, 0.3f, 1});
    manager.setWaterQuality(QUALITY_MEDIUM);
    auto* pass = dynamic_cast<RenderPassWater*>(manager.findRenderPass(L"Lake"));
    ASSERT_NE(pass, nullptr);
    const Picture picture = frame(L"Lake");
    writePng(picture, "water-pond.png");
    EXPECT_GT(picture.count(isRed), 3) << "the pond shows the wall";
    GLTexture* const images[] = {pass->getReflectionTexture(), pass->getRefractionTexture(), pass->getDepthTexture()};
    for (GLTexture* image : images) {
        ASSERT_NE(image, nullptr);
        EXPECT_GT(drawnTexels(image, 0), 0) << "the image around the pond is drawn";
        EXPECT_EQ(drawnTexels(image, image->getWidth() * 2 / 3), 0) << "the right third is left alone";
    }
    DWORD on = TRUE;
    device()->GetRenderState(D3DRS_SCISSORTESTENABLE, &on);
    EXPECT_EQ(on, DWORD(FALSE)) << "the scissor test is off again";
}

} // namespace

TEST_F(RenderPassWaterDrawTest, IceWithoutASurfaceTextureDrawsAsWaterAndWithOneShowsIt)
{
    look({0, 2.5f, -6}, {0, 0, 2});
    add(L"MESH", L"MeshFX", L"redbox", kAroundWater, {0, 1, 3}, {0.5f, 0.5f, 0.5f});
    manager.setWaterQuality(QUALITY_LOW);
    struct Step {
        const wchar_t* type;
        const wchar_t* effect;
        const wchar_t* iceData;
    };
    const Step steps[] = {
        {L"WATER", L"WaterFX", L""},
        {L"ICE", L"IceFX", L"<ICE_DATA LERPS=\"0.8 0.8 1\"/>"},
        {L"ICE", L"IceFX", L"<ICE_DATA LERPS=\"0.8 0.8 1\" SURFACE_TEXTURE=\"checker\"/>"},
    };
    std::vector<Picture> pictures;
    for (const Step& step : steps) {
        BaseObjekt* surface = add(step.type, step.effect, L"box", kWaterOnly, {0, 0, 0}, {8, 0.001f, 8}, 0,
                                  L"FRESNEL_FAKTOR=\"50\" WATER_TILING=\"4 4\"", step.iceData);
        pictures.push_back(frame(L"Lake"));
        graph.removeObject(surface, true);
        made.pop_back();
        surface->release();
    }
    EXPECT_GT(pictures[0].count(isRed), 5) << "the water reflects the box";
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0) << "ice without a surface texture";
    EXPECT_GT(differingPixels(pictures[0], pictures[2]), 500) << "ice with the checker";
}

// Mesh objects drawn on a real device (SDL's offscreen driver, 128 x 96) with the world's mesh
// effect through a plain render pass of a render-pass file, lit by the demo world's sun: the
// mesh's buffers made at the first draw, lit at noon and dark at night, an object's texture
// against the material colour, bump, parallax and reflection each changing the picture while a
// flat normal map leaves it as it was, a transparent pane blending over what lies behind, the
// far cut-off removing the object, the world box drawn on the mesh's outline, the same
// picture after a device reset, and a hundred copies of one mesh drawn alike with and without
// instancing.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/ConsoleCommand.h"
#include "engine/core/Text.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/TextureCube.h"
#include "engine/world/MeshObjekt.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

// A cube texture of one colour named `name` in the texture manager.
void addCube(const std::wstring& name, DWORD colour)
{
    auto* cube = new TextureCube();
    cube->setName(name);
    ASSERT_TRUE(cube->createEmpty(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED));
    DeviceCubeTexture* texture = cube->getCubeTexture();
    for (int face = 0; face < 6; ++face) {
        D3DLOCKED_RECT locked;
        ASSERT_EQ(texture->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        fillTexels(locked, 4, 4, [colour](UINT, UINT) { return colour; });
        texture->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    D3DInterface::getInstance()->getTextureManager()->addTexture(cube, true);
}

// The pointer is there so that the registration runs during static initialisation, before
// googletest starts the tests; googletest takes over the environment and deletes it. The meshes
// listed here are shared by the tests below, so a test that alters a mesh lists one under a name
// of its own.
const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment([] {
    ASSERT_TRUE(loadDemoEffects());
    MeshObjektTest::listBoxMesh(L"box");
    StaticMesh* red = MeshObjektTest::listBoxMesh(L"redbox");
    red->materials[0].Diffuse = {1, 0, 0, 1};
    StaticMesh* blue = MeshObjektTest::listBoxMesh(L"bluebox");
    blue->materials[0].Diffuse = {0, 0, 1, 1};
    addTexture(L"green", [](UINT, UINT) { return 0xFF00FF00u; });
    addTexture(L"checker", [](UINT x, UINT y) { return ((x / 2 + y / 2) % 2) ? 0xFFFFFFFFu : 0xFF202020u; });
    // Red and green at 0x80 mean a lean of about zero (128 / 255 * 2 - 1 = 0.004) and blue is
    // full, so the normal points straight out of the surface.
    addTexture(L"flat", [](UINT, UINT) { return 0xFF8080FFu; });
    // Ridges across u: the normal leans left and right, the height rises and falls.
    addTexture(L"ridges", [](UINT x, UINT) { return (x % 4 < 2) ? 0x40C080E0u : 0xFF4080E0u; });
    addCube(L"sky", 0xFFFFFF00u);
}));

// The smallest rectangle around the pixels that `match` accepts, as "left top right bottom".
std::string outline(const Picture& picture, const std::function<bool(DWORD)>& match)
{
    // The start values lie outside the picture on the wrong sides, so the first match sets all
    // four. With no match they stay, and an empty 128 x 96 picture gives "128 96 -1 -1". The casts
    // to int keep the -1 from being compared as a huge unsigned number.
    int left = int(picture.width), top = int(picture.height), right = -1, bottom = -1;
    for (UINT y = 0; y < picture.height; ++y)
        for (UINT x = 0; x < picture.width; ++x)
            if (match(picture.at(x, y))) {
                left = std::min(left, int(x));
                right = std::max(right, int(x));
                top = std::min(top, int(y));
                bottom = std::max(bottom, int(y));
            }
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", left, top, right, bottom);
    return text;
}

// A render manager with the pass "Standard" of a render-pass file, a scene graph lit by the
// demo world's sun, and a camera at (0, 0, -4) looking at the origin.
class MeshObjektDrawTest : public SceneTest {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so frame() is not reached
        // without a pass.
        ASSERT_TRUE(loadStandardScene(pass));
        setSunTime(12);
        setUpCamera(0.5, 100.0);
        look(D3DXVECTOR3(0, 0, -4), D3DXVECTOR3(0, 0, 0));
        objects.createBoxBuffers();
    }

    // A mesh object in the pass and the scene graph: "BASE_DATA" attributes and children,
    // "MESH_DATA" attributes and "TEXTURES" attributes as given.
    MeshObjekt* add(const std::wstring& base, const std::wstring& meshData, const std::wstring& textures = L"",
                    const std::wstring& baseChildren = L"")
    {
        // The strings are pasted in as they are, so they must be well-formed attributes or child
        // elements. A caller wanting one object alone calls clearScene() first, since each call
        // adds to the scene.
        XMLNode element;
        EXPECT_TRUE(readXML(element,
                            L"<OBJEKT NAME=\"Thing" + std::to_wstring(made.size()) +
                                L"\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\" " + base + L">" + baseChildren +
                                L"<RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES></BASE_DATA><MESH_DATA " +
                                meshData + L"/><TEXTURES " + textures + L"/></OBJEKT>",
                            1));
        auto* object = new MeshObjekt(element, &objects);
        addToScene(object);
        return object;
    }

    // Draws the pass into the forward target cleared to black and reads it.
    Picture frame()
    {
        return wholePicture(drawForward(kBlack, [this] { pass->render(&camera); }));
    }

    RenderPass* pass = nullptr;
};

TEST_F(MeshObjektDrawTest, TheBoxIsLitAtNoonAndDarkAtNightWithItsBuffersMadeAtTheFirstDraw)
{
    MeshObjekt* box = add(L"", L"NAME=\"box\"");
    StaticMesh* mesh = box->getMesh();
    ASSERT_NE(mesh, nullptr);
    // The mesh is shared and an earlier test may have drawn it already, so its buffers are dropped
    // to bring back the state before a first draw.
    mesh->releaseBuffers();
    EXPECT_EQ(mesh->getVertexBuffer(), nullptr) << "nothing on the device before the first draw";
    const Picture noon = frame();
    EXPECT_NE(mesh->getVertexBuffer(), nullptr);
    EXPECT_NE(mesh->getIndexBuffer(), nullptr);
    setSunTime(0);
    const Picture night = frame();
    EXPECT_EQ(noon.at(2, 2), kBlack) << "only the box is drawn";
    EXPECT_GT(brightness(noon.centre()), 150);
    EXPECT_GT(brightness(noon.centre()), brightness(night.centre()) + 100);
    EXPECT_NE(night.centre(), kBlack) << "the night is dark, not empty";
}

TEST_F(MeshObjektDrawTest, AnObjectsTextureReplacesTheMaterialColour)
{
    add(L"", L"NAME=\"redbox\"");
    const DWORD material = frame().centre();
    EXPECT_GT(channel(material, 16), 60);
    EXPECT_LE(channel(material, 8), 2);
    EXPECT_LE(channel(material, 0), 2);
    clearScene();
    // Green on a red material tells replacing from multiplying: red times green would be black, so
    // a strong green channel means the material colour was not used.
    add(L"", L"NAME=\"redbox\"", L"TEX_DIFFUSE=\"green\"");
    const DWORD textured = frame().centre();
    EXPECT_LE(channel(textured, 16), 2);
    EXPECT_GT(channel(textured, 8), 60);
    clearScene();
    add(L"", L"NAME=\"redbox\" OVERRIDE_DIFFUSE=\"1\"");
    EXPECT_LE(brightness(frame().centre()), 6) << "an overridden diffuse without a texture is black";
}

TEST_F(MeshObjektDrawTest, BumpParallaxAndReflectionEachChangeThePictureAndAFlatNormalMapDoesNot)
{
    const std::wstring diffuse = L"TEX_DIFFUSE=\"checker\"";
    struct Step {
        const wchar_t* meshData;
        std::wstring textures;
    };
    // Each step differs from the one it is compared with in a single feature: 1, 2 and 4 against
    // the plain checker of 0, and 3 against 2, so that the change made by the bump map is not
    // counted as parallax.
    const Step steps[] = {
        {L"NAME=\"box\"", diffuse},
        {L"NAME=\"box\" BUMP_AMOUNT=\"1\"", diffuse + L" TEX_BUMP=\"flat\""},
        {L"NAME=\"box\" BUMP_AMOUNT=\"1\"", diffuse + L" TEX_BUMP=\"ridges\""},
        {L"NAME=\"box\" BUMP_AMOUNT=\"1\" PARALLAX_AMOUNT=\"0.1 0\"", diffuse + L" TEX_BUMP=\"ridges\""},
        {L"NAME=\"box\" REFLECTION_AMOUNT=\"0.5\"", diffuse + L" TEX_SKY=\"sky\""},
    };
    std::vector<Picture> pictures;
    for (const Step& step : steps) {
        clearScene();
        add(L"", step.meshData, step.textures);
        pictures.push_back(frame());
    }
    EXPECT_EQ(differingPixels(pictures[0], pictures[1]), 0) << "a flat normal map";
    EXPECT_GT(differingPixels(pictures[0], pictures[2]), 100) << "bump";
    EXPECT_GT(differingPixels(pictures[2], pictures[3]), 100) << "parallax";
    EXPECT_GT(differingPixels(pictures[0], pictures[4]), 100) << "reflection";
    EXPECT_GT(channel(pictures[4].centre(), 8), channel(pictures[0].centre(), 8)) << "the yellow sky is reflected";
    // The effect's parameters outlive an object, so the plain box is drawn again right after the
    // reflecting one. Its picture must equal the first to the pixel, which fails if the cube or
    // its amount is left set.
    clearScene();
    add(L"", steps[0].meshData, steps[0].textures);
    EXPECT_EQ(differingPixels(pictures[0], frame()), 0) << "the cube of an object before reflects on no other";
}

TEST_F(MeshObjektDrawTest, ATransparentPaneBlendsOverWhatLiesBehind)
{
    // Scaled by 3 x 3 x 1 and moved to z = 3, the blue box spans z = 2 to 4 and lies behind the
    // centre pixel. It is measured alone first, because the blend is judged against that value.
    add(L"", L"NAME=\"bluebox\"", L"", L"<POSITION X=\"0\" Y=\"0\" Z=\"3\"/><SCALE X=\"3\" Y=\"3\" Z=\"1\"/>");
    const DWORD behind = frame().centre();
    // Thinned to 0.1, the pane spans z = -0.1 to 0.1, clear of the blue box. At half alpha the
    // centre gains red and keeps part of the blue, so blue must be above 10 yet below its value
    // without the pane.
    add(L"TRANSPARENT=\"1\" ALPHA=\"0.5\"", L"NAME=\"redbox\"", L"", L"<SCALE X=\"1\" Y=\"1\" Z=\"0.1\"/>");
    const DWORD blended = frame().centre();
    EXPECT_GT(channel(blended, 16), 20) << "red of the pane";
    EXPECT_GT(channel(blended, 0), 10) << "blue behind it";
    EXPECT_LT(channel(blended, 0), channel(behind, 0));
}

TEST_F(MeshObjektDrawTest, TheFarCutOffRemovesTheObject)
{
    add(L"FAR_DIST=\"1 2 3\"", L"NAME=\"box\"");
    EXPECT_EQ(frame().centre(), kBlack) << "the camera is 4 away, beyond the cut-off at 3";
    clearScene();
    add(L"FAR_DIST=\"1 20 30\"", L"NAME=\"box\"");
    EXPECT_NE(frame().centre(), kBlack);
}

TEST_F(MeshObjektDrawTest, TheWorldBoxMeetsTheMeshsOutline)
{
    // With no rotation the world box coincides with the box mesh. Turned, the axis-aligned world
    // box would be larger than the mesh and the outlines would differ.
    MeshObjekt* box = add(L"", L"NAME=\"box\"", L"", L"<ROTATION YAW=\"0\" PITCH=\"0\" ROLL=\"0\"/>");
    box->getBoundingBox();
    const Picture mesh = frame();
    GLRenderTarget* surface = manager.getForwardRenderer().getSurface();
    ASSERT_NE(surface, nullptr);
    device()->SetRenderTarget(surface);
    // The mesh picture has been read already, so the same surface is cleared to hold the lines of
    // the world box alone. The depth is cleared too, or the mesh's depth could hide the lines.
    device()->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kBlack, 1.0f, 0);
    device()->SetTransform(D3DTS_VIEW, &camera.getViewMatrix());
    device()->SetTransform(D3DTS_PROJECTION, &camera.getProjectionMatrix());
    box->drawBoundingBox(0xFFFF0000u, true);
    Picture drawn;
    ASSERT_TRUE(device()->readPixels(drawn.pixels, drawn.width, drawn.height));
    device()->SetRenderTarget(nullptr);
    const std::string meshOutline = outline(mesh, [](DWORD p) { return p != kBlack; });
    // Two empty pictures would have equal outlines, so the mesh's must not be the empty result.
    EXPECT_NE(meshOutline, "128 96 -1 -1");
    EXPECT_EQ(outline(drawn, [](DWORD p) { return p == 0xFFFF0000u; }), meshOutline);
}

TEST_F(MeshObjektDrawTest, SubsetsRemappedAwayOrWithoutAMaterialAreNotDrawn)
{
    StaticMesh* remapped = MeshObjektTest::listBoxMesh(L"remapped");
    remapped->attributeRemap = {-1};
    StaticMesh* strayMaterial = MeshObjektTest::listBoxMesh(L"straymaterial");
    strayMaterial->subsetMaterials = {5};
    for (const wchar_t* name : {L"NAME=\"remapped\"", L"NAME=\"straymaterial\"", L"NAME=\"nothing\""}) {
        clearScene();
        add(L"", name);
        const auto drawsBefore = device()->getDrawCallCount();
        EXPECT_EQ(frame().centre(), kBlack) << toNarrow(name);
        // The unchanged counter tells more than the black pixel, which a box drawn in black would
        // give as well.
        EXPECT_EQ(device()->getDrawCallCount(), drawsBefore) << toNarrow(name);
    }
    clearScene();
    add(L"", L"NAME=\"box\"");
    // The ordinary box is the counter-check: exactly one draw more means that clearing and reading
    // the target add none of their own.
    const auto drawsBefore = device()->getDrawCallCount();
    EXPECT_NE(frame().centre(), kBlack);
    EXPECT_EQ(device()->getDrawCallCount(), drawsBefore + 1) << "one subset, one draw";
}

TEST_F(MeshObjektDrawTest, MaterialParametersAndObjectSettingsReachTheEffect)
{
    // The three emissive channels differ, so the cases can tell which one scales a setting. With
    // TAKE_EMISSIVE_PARAMS a power of 10 arrives as 5 and a reflection of 0.6 as 0.3, the factor
    // of the green 0.5, while a specular amount of 2 arrives as 0.5, the factor of the blue 0.25.
    StaticMesh* shiny = MeshObjektTest::listBoxMesh(L"shiny");
    shiny->materials[0].Specular = {1, 0, 0, 1};
    shiny->materials[0].Emissive = {0.3f, 0.5f, 0.25f, 1};
    shiny->materials[0].Power = 255;
    struct Case {
        const wchar_t* base;
        const wchar_t* meshData;
        const wchar_t* textures;
        const wchar_t* parameter;
        float expected[4];
        int count;
    };
    // SHADOW_RECEIVE arrives as 1 - value, so 0.25 gives 0.75, and a missing one gives 0. Without
    // a sky cube g_Kr is 1, whatever TEX_REFLECTION says. A bump texture that is not found sets
    // g_Bump to 0 despite its amount. In g_materialcolor the fourth value is ALPHA, and the first
    // three drop to 0 when a diffuse texture supplies the colour.
    const Case cases[] = {
        {L"", L"TAKE_SPECULAR_PARAMS=\"1\" SPECULAR_POWER=\"55\"", L"", L"g_SpecExpon", {55}, 1},
        {L"", L"TAKE_SPECULAR_PARAMS=\"1\" SPECULAR_AMOUNT=\"0.5\"", L"", L"g_Ks", {0.5f * 0.39215687f}, 1},
        {L"", L"TAKE_SPECULAR_PARAMS=\"1\" EMISSIVE_AMOUNT=\"0.4\"", L"", L"g_Emissive", {0.2f}, 1},
        {L"", L"TAKE_EMISSIVE_PARAMS=\"1\" SPECULAR_POWER=\"10\"", L"", L"g_SpecExpon", {5}, 1},
        {L"", L"TAKE_EMISSIVE_PARAMS=\"1\" SPECULAR_AMOUNT=\"2\"", L"", L"g_Ks", {0.5f}, 1},
        {L"", L"TAKE_EMISSIVE_PARAMS=\"1\" EMISSIVE_AMOUNT=\"0.4\"", L"", L"g_Emissive", {0.4f}, 1},
        {L"", L"SPECULAR_POWER=\"12\"", L"", L"g_SpecExpon", {12}, 1},
        {L"", L"SHADOW_RECEIVE=\"0.25\"", L"", L"g_Shadow", {0.75f}, 1},
        {L"", L"", L"", L"g_Shadow", {0}, 1},
        {L"", L"REFLECTION_AMOUNT=\"0.6\"", L"", L"g_Kr", {1}, 1},
        {L"", L"REFLECTION_AMOUNT=\"0.6\"", L"TEX_SKY=\"sky\"", L"g_Kr", {0.6f}, 1},
        {L"", L"TAKE_EMISSIVE_PARAMS=\"1\" REFLECTION_AMOUNT=\"0.6\"", L"TEX_SKY=\"sky\"", L"g_Kr", {0.3f}, 1},
        {L"", L"REFLECTION_AMOUNT=\"0.6\"", L"TEX_SKY=\"sky\" TEX_REFLECTION=\"missing\"", L"g_Kr", {0.6f}, 1},
        {L"", L"REFLECTION_AMOUNT=\"0.6\"", L"TEX_REFLECTION=\"missing\"", L"g_Kr", {1}, 1},
        {L"", L"BUMP_AMOUNT=\"1\" PARALLAX_AMOUNT=\"0.1 0.2\"", L"TEX_BUMP=\"missing\"", L"g_Bump", {0}, 1},
        {L"", L"BUMP_AMOUNT=\"0.7\" PARALLAX_AMOUNT=\"0.1 0.2\"", L"TEX_BUMP=\"flat\"", L"g_Parallax", {0.1f, 0.2f}, 2},
        {L"ALPHA=\"0.5\"", L"", L"", L"g_materialcolor", {1, 1, 1, 0.5f}, 4},
        {L"ALPHA=\"0.5\"", L"", L"TEX_DIFFUSE=\"green\"", L"g_materialcolor", {0, 0, 0, 0.5f}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(std::wstring(c.base) + L" | " + c.meshData + L" | " + c.textures));
        clearScene();
        MeshObjekt* object = add(c.base, std::wstring(L"NAME=\"shiny\" ") + c.meshData, c.textures);
        // The picture is not needed: drawing is what sets the parameters, and as the scene holds
        // one object, the effect still carries its values afterwards.
        frame();
        Effect* effect = object->getEffect();
        ASSERT_NE(effect, nullptr);
        float values[4] = {-1, -1, -1, -1};
        ASSERT_TRUE(effect->getFloatArray(effect->getParameter(c.parameter), values, unsigned(c.count)))
            << toNarrow(c.parameter);
        for (int i = 0; i < c.count; ++i)
            EXPECT_NEAR(values[i], c.expected[i], 1e-5f) << toNarrow(c.parameter) << " [" << i << "]";
    }
}

TEST_F(MeshObjektDrawTest, TheSamePictureAfterADeviceReset)
{
    add(L"", L"NAME=\"box\" BUMP_AMOUNT=\"1\"", L"TEX_DIFFUSE=\"checker\" TEX_BUMP=\"ridges\"");
    const Picture before = frame();
    // The reset uses the parameters the device already has, so the size stays the same and the
    // pictures can be compared pixel by pixel.
    D3DInterface::getInstance()->resetDevice(*D3DInterface::getInstance()->getPresentParameters());
    const Picture after = frame();
    EXPECT_EQ(differingPixels(before, after), 0);
    EXPECT_NE(after.centre(), kBlack);
}

// Turns the instancing switch on for its life.
class InstancingOn {
public:
    // The switch is a global that the other tests expect to be off, and the destructor clears it
    // on any way out of the scope.
    InstancingOn() { instancingEnabled = true; }
    ~InstancingOn() { instancingEnabled = false; }
};

TEST_F(MeshObjektDrawTest, AHundredCopiesLookTheSameDrawnWithAndWithoutInstancing)
{
    // Scaled by 0.12 a box is 0.24 wide, less than the 0.4 between neighbours. The copies are
    // cloned from this object and take over its mesh, scale and turn, so the loop sets just their
    // positions.
    MeshObjekt* master = add(L"", L"NAME=\"redbox\"", L"",
                             L"<SCALE X=\"0.12\" Y=\"0.12\" Z=\"0.12\"/><ROTATION YAW=\"30\" PITCH=\"20\"/>");
    // A grid of 10 x 10 boxes 0.4 apart, turned so that three faces of each are lit differently.
    auto place = [](int i) { return D3DXVECTOR3(-1.8f + 0.4f * float(i % 10), -1.8f + 0.4f * float(i / 10), 0); };
    // Cell 0 is the lower left at (-1.8, -1.8), cell 37 lies at (1.0, -0.6) and cell 99 at (1.8,
    // 1.8), which centres the grid on the camera's axis.
    master->setPosition(place(0));
    for (int i = 1; i < 100; ++i) {
        auto* copy = static_cast<MeshObjekt*>(master->clone());
        copy->setPosition(place(i));
        addToScene(copy);
    }
    ASSERT_EQ(master->getInstances().size(), 99u);

    // The counter keeps running, so each frame is judged by the difference, and the start is taken
    // again for the second one.
    auto drawsBefore = device()->getDrawCallCount();
    const Picture plain = frame();
    const auto plainDraws = device()->getDrawCallCount() - drawsBefore;
    EXPECT_TRUE(master->getInstanceList().empty()) << "without the switch every copy draws itself";

    Picture instanced;
    {
        InstancingOn on;
        drawsBefore = device()->getDrawCallCount();
        instanced = frame();
    }
    const auto instancedDraws = device()->getDrawCallCount() - drawsBefore;
    EXPECT_EQ(master->getInstanceList().size(), 100u) << "the master drew every copy";

    EXPECT_EQ(plainDraws, 100u);
    EXPECT_EQ(instancedDraws, 100u) << "one draw per copy, one after another";
    EXPECT_EQ(differingPixels(plain, instanced), 0);
    // The picture holds the whole grid, not one box drawn a hundred times.
    EXPECT_EQ(outline(instanced, [](DWORD p) { return p != kBlack; }), outline(plain, [](DWORD p) { return p != kBlack; }));
    // A pixel counts from a red above 40. The limit of 800 asks for 8 pixels per box on average.
    int red = 0;
    for (DWORD pixel : plain.pixels)
        red += channel(pixel, 16) > 40 ? 1 : 0;
    EXPECT_GT(red, 100 * 8) << "every box shows";
}

TEST_F(MeshObjektDrawTest, ACopyMadeInTheConsoleIsDrawnWhereItIsPlaced)
{
    // Built by hand instead of through add(), since the console finds objects by name in the
    // object manager and this one must be listed there as "Crate". At x = -1 with a scale of 0.4
    // it spans x = -1.4 to -0.6, wholly in the left half.
    XMLNode element;
    ASSERT_TRUE(readXML(element,
                        L"<OBJEKT NAME=\"Crate\" TYPE=\"MESH\"><BASE_DATA EFFECT=\"MeshFX\"><POSITION X=\"-1\"/>"
                        L"<SCALE X=\"0.4\" Y=\"0.4\" Z=\"0.4\"/><RENDERPASSES DEFAULT=\"0\"><Standard/></RENDERPASSES>"
                        L"</BASE_DATA><MESH_DATA NAME=\"redbox\"/></OBJEKT>",
                        1));
    ASSERT_TRUE(objects.add(new MeshObjekt(element, &objects), true));
    // The graph needs the manager to find "Copy" by name for SG_addObject; the test sets it back
    // to null at its end.
    graph.setObjektManager(&objects);
    graph.addObject(objects.find(L"Crate"), true);
    auto run = [](const std::wstring& line) {
        TypedConsoleCommand typed(line);
        ConsoleCommandBus::getInstance()->execute(typed);
        return typed.answer;
    };
    // Red pixels in the left and the right half of the picture.
    auto redIn = [](const Picture& picture, bool right) {
        int count = 0;
        for (UINT y = 0; y < picture.height; ++y)
            for (UINT x = right ? picture.width / 2 : 0; x < (right ? picture.width : picture.width / 2); ++x)
                count += channel(picture.at(x, y), 16) > 40 ? 1 : 0;
        return count;
    };
    const Picture before = frame();
    EXPECT_GT(redIn(before, false), 50);
    EXPECT_EQ(redIn(before, true), 0);

    EXPECT_EQ(run(L"OBJ_Clone Crate Copy"), L"Objekt kopiert!");
    EXPECT_EQ(run(L"OBJ_SetPosition Copy 1 0 0"), L"Objekt auf Position 1 0 0");
    EXPECT_EQ(redIn(frame(), true), 0) << "a copy is not in the scene graph until it is added";
    EXPECT_EQ(run(L"SG_addObject Copy"), L"Objekt hinzugef\u00fcgt!");
    const Picture after = frame();
    EXPECT_EQ(redIn(after, false), redIn(before, false)) << "the original stays where it was";
    // The camera sits at x = 0 and looks along z, so a box at 1 is the mirror image of one at -1
    // and covers as many pixels.
    EXPECT_EQ(redIn(after, true), redIn(before, false)) << "the copy stands mirrored at x = 1";
    graph.setObjektManager(nullptr);
}

} // namespace

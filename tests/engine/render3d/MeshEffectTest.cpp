// The world's mesh effect (data/FX/World/Mesh.fx), loaded through the demo world's effect list
// as the game loads it, drawing a hand-built quad through the device's buffers and vertex
// declaration into a 128 x 96 texture target on a real device (SDL's offscreen driver): the
// sun's light, texture or material colour, bump, parallax, reflection, specular, emissive and
// mask colour each change the picture while a flat normal map leaves it exactly as it was,
// alpha and the far fade blend over what lies behind, the far cut-off and the clip planes
// remove pixels. Also: the demo world's data files name only what they define, and the
// overview camera sees the whole courtyard.

#include "tests/engine/world/WorldDrawTestSupport.h"

#include "engine/core/Text.h"
#include "engine/devices/D3DBuffers.h"
#include "engine/devices/D3DVertexDeclaration.h"
#include "engine/devices/GLTexture.h"
#include "engine/graphics/Effect.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <cfloat>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Lanthorn;
using namespace WorldDrawTest;

namespace {

constexpr DWORD kBlue = 0xFF0000FFu;

const ::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new DeviceEnvironment);

// A vertex as a world mesh has it: position, texture coordinate, normal, tangent, binormal.
struct MeshVertex {
    float position[3];
    float texCoord[2];
    float normal[3];
    float tangent[3];
    float binormal[3];
};

const D3DVERTEXELEMENT9 kMeshElements[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 20, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    {0, 44, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_BINORMAL, 0},
    D3DDECL_END(),
};

// A floor tile of 2 x 2 in the x-z plane facing up (+y), u along +x and v along -z; the world
// matrix stands it up in front of the eye, so normals and tangents go through the transforms.
const MeshVertex kTile[] = {
    {{-1, 0, 1}, {0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{1, 0, 1}, {1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{-1, 0, -1}, {0, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
    {{1, 0, -1}, {1, 1}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
};
const WORD kTileIndices[] = {0, 1, 2, 2, 1, 3};

// A 16 x 16 A8R8G8B8 texture whose texels `texel(x, y)` gives.
std::unique_ptr<GLTexture> makeTexture(const std::function<DWORD(UINT, UINT)>& texel)
{
    std::unique_ptr<GLTexture> texture = GLTexture::create(16, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_TRUE(texture);
    if (!texture)
        return texture;
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    fillTexels(locked, 16, 16, texel);
    texture->UnlockRect(0);
    return texture;
}

// A cube texture of one colour on every face.
std::unique_ptr<GLTexture> makeCube(DWORD colour)
{
    std::unique_ptr<GLTexture> cube = GLTexture::createCube(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED);
    EXPECT_TRUE(cube);
    for (int face = 0; cube && face < 6; ++face) {
        D3DLOCKED_RECT locked;
        EXPECT_EQ(cube->LockRect(D3DCUBEMAP_FACES(face), 0, &locked, nullptr, 0), D3D_OK);
        fillTexels(locked, 4, 4, [colour](UINT, UINT) { return colour; });
        cube->UnlockRect(D3DCUBEMAP_FACES(face), 0);
    }
    return cube;
}

// Whether a pixel is (r, g, b) within `tolerance` on each channel.
::testing::AssertionResult isColour(DWORD pixel, int r, int g, int b, int tolerance = 2)
{
    const int pr = channel(pixel, 16), pg = channel(pixel, 8), pb = channel(pixel, 0);
    if (std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << pr << "," << pg << "," << pb << " is not " << r << "," << g
                                         << "," << b;
}

// The effect from the demo world's list, the tile's buffers and a texture target with depth.
class MeshEffectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        EffectManager::getInstance()->clear();
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
    }

    void SetUp() override
    {
        EffectBundle* bundle = EffectManager::getInstance()->getEffectBundle(L"MeshFX");
        ASSERT_NE(bundle, nullptr);
        ASSERT_TRUE(bundle->selectPermutation(L"Render"));
        effect = bundle->getEffect();
        ASSERT_NE(effect, nullptr);
        dev = device();
        ASSERT_NE(dev, nullptr);
        colourTexture = GLTexture::create(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT);
        ASSERT_TRUE(colourTexture);
        target = GLRenderTarget::create(*colourTexture, true);
        ASSERT_TRUE(target);
        ASSERT_EQ(dev->CreateVertexDeclaration(kMeshElements, declaration), D3D_OK);
        ASSERT_EQ(dev->CreateVertexBuffer(sizeof(kTile), 0, 0, vertices), D3D_OK);
        void* data = nullptr;
        ASSERT_EQ(vertices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, kTile, sizeof(kTile));
        vertices->Unlock();
        ASSERT_EQ(dev->CreateIndexBuffer(sizeof(kTileIndices), 0, D3DFMT_INDEX16, indices), D3D_OK);
        ASSERT_EQ(indices->Lock(0, 0, &data, 0), D3D_OK);
        std::memcpy(data, kTileIndices, sizeof(kTileIndices));
        indices->Unlock();
    }

    void TearDown() override
    {
        if (!dev)
            return;
        dev->SetRenderTarget(nullptr);
        dev->SetStreamSource(0, nullptr, 0, 0);
        dev->SetIndices(nullptr);
        dev->SetVertexDeclaration(nullptr);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    }

    void setVector(const wchar_t* name, float x, float y, float z, float w)
    {
        EXPECT_TRUE(effect->setVector(effect->getParameter(name), D3DXVECTOR4(x, y, z, w))) << toNarrow(name);
    }
    void setFloat(const wchar_t* name, float value)
    {
        EXPECT_TRUE(effect->setFloat(effect->getParameter(name), value)) << toNarrow(name);
    }
    void setTexture(const wchar_t* name, GLTexture* texture)
    {
        EXPECT_TRUE(effect->setTexture(effect->getParameter(name), texture)) << toNarrow(name);
    }

    // Every parameter as a mesh object sets it for a plain grey subset: the tile stood up 2
    // units in front of an eye at the origin looking along +z (60 degree view), lit head-on by
    // a white sun without ambient light, no texture, bump, parallax, reflection or fade.
    void setPlain()
    {
        D3DXMATRIX world, stand, move, view, projection, inverse;
        D3DXMatrixRotationX(&stand, -D3DX_PI / 2.0f);
        D3DXMatrixTranslation(&move, 0.0f, 0.0f, 2.0f);
        world = stand * move;
        D3DXMatrixIdentity(&view);
        D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, float(kWidth) / float(kHeight), 0.1f, 100.0f);
        D3DXMatrixInverse(&inverse, nullptr, &world);
        effect->setMatrix(effect->getParameter(L"g_World"), world);
        effect->setMatrix(effect->getParameter(L"g_WorldView"), world * view);
        effect->setMatrix(effect->getParameter(L"g_View"), view);
        effect->setMatrix(effect->getParameter(L"g_ViewInv"), view);
        effect->setMatrixTranspose(effect->getParameter(L"g_WorldTransposeInv"), inverse);
        effect->setMatrix(effect->getParameter(L"g_WorldViewProjection"), world * view * projection);
        const float eye[3] = {0.0f, 0.0f, 0.0f};
        effect->setValue(effect->getParameter(L"g_CameraPosWorld"), eye, 12);

        const float toSun[3] = {0.0f, 0.0f, -1.0f};
        effect->setValue(effect->getParameter(L"g_LightDir"), toSun, 12);
        setVector(L"g_LightDiffuse", 1, 1, 1, 1);
        setVector(L"g_LightAmbient", 0, 0, 0, 1);

        effect->setBool(effect->getParameter(L"g_useDiffTextur"), false);
        setTexture(L"g_Textur", nullptr);
        setVector(L"g_materialcolor", 0.5f, 0.5f, 0.5f, 1.0f);
        setFloat(L"g_Ks", 0.0f);
        setFloat(L"g_SpecExpon", 55.0f);
        setFloat(L"g_Emissive", 0.0f);
        setFloat(L"g_Shadow", 0.0f);
        setVector(L"g_MaskColor", 1, 1, 1, 1);
        setVector(L"g_fardist", 0.0f, 0.0f, FLT_MAX, FLT_MAX);

        setTexture(L"g_BumpTextur", nullptr);
        setFloat(L"g_Bump", 0.0f);
        const float parallax[2] = {0.0f, 0.0f};
        effect->setValue(effect->getParameter(L"g_Parallax"), parallax, 8);
        effect->setInt(effect->getParameter(L"g_nMinSamples"), 5);
        effect->setInt(effect->getParameter(L"g_nMaxSamples"), 50);
        effect->setInt(effect->getParameter(L"g_nLODThreshold"), 1);

        effect->setBool(effect->getParameter(L"g_useRefTextur"), false);
        setTexture(L"g_RefTextur", nullptr);
        setFloat(L"g_Kr", 0.0f);
        setTexture(L"g_CubeMap", nullptr);
    }

    // Clears the target to `background`, sets the plain parameters, lets `tweak` change them
    // and draws the tile; `blend` switches alpha blending on as a pass does for transparent
    // objects.
    Picture draw(const std::function<void()>& tweak, DWORD background = kBlack, bool blend = false)
    {
        Picture picture;
        dev->SetRenderTarget(target.get());
        dev->clear(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
        dev->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
        dev->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        dev->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        EXPECT_TRUE(effect->setTechnique(effect->getTechnique(0)));
        setPlain();
        if (tweak)
            tweak();
        unsigned passes = 0;
        EXPECT_TRUE(effect->begin(&passes));
        EXPECT_EQ(passes, 1u);
        EXPECT_TRUE(effect->beginPass(0));
        dev->SetVertexDeclaration(declaration.get());
        dev->SetStreamSource(0, vertices.get(), 0, sizeof(MeshVertex));
        dev->SetIndices(indices.get());
        EXPECT_EQ(dev->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, 4, 0, 2), D3D_OK);
        effect->endPass();
        effect->end();
        EXPECT_TRUE(dev->readPixels(picture.pixels, picture.width, picture.height));
        dev->SetRenderTarget(nullptr);
        return picture;
    }

    Effect* effect = nullptr;
    D3DDevice* dev = nullptr;
    std::unique_ptr<GLTexture> colourTexture;
    std::unique_ptr<GLRenderTarget> target;
    std::unique_ptr<D3DVertexDeclaration> declaration;
    std::unique_ptr<D3DVertexBuffer> vertices;
    std::unique_ptr<D3DIndexBuffer> indices;
};

TEST_F(MeshEffectTest, TheBundleHoldsEveryParameterAMeshObjectSetsAndTheShaderReadsTheMaterialOnes)
{
    EXPECT_EQ(effect->getName(), L"Render") << "the permutation's name, as technique selection compares it";
    ASSERT_NE(effect->getTechnique(0), 0u);
    const EffectHandle technique = effect->getTechnique(0);
    // Transform constants: declared (set by every kind); the view matrices are not read here.
    for (const wchar_t* name : {L"g_View", L"g_ViewInv", L"g_WorldView", L"g_Shadow", L"g_nMaxSamples"})
        EXPECT_NE(effect->getParameter(name), 0u) << toNarrow(name);
    // Everything that shapes the picture is read by the program.
    for (const wchar_t* name :
         {L"g_World", L"g_WorldViewProjection", L"g_WorldTransposeInv", L"g_CameraPosWorld",
          L"g_LightDir", L"g_LightDiffuse", L"g_LightAmbient", L"g_useDiffTextur", L"g_Textur", L"g_materialcolor",
          L"g_Ks", L"g_SpecExpon", L"g_Emissive", L"g_MaskColor", L"g_fardist", L"g_BumpTextur", L"g_Bump",
          L"g_Parallax", L"g_nMinSamples", L"g_nLODThreshold", L"g_useRefTextur", L"g_RefTextur", L"g_Kr",
          L"g_CubeMap"}) {
        const EffectHandle parameter = effect->getParameter(name);
        EXPECT_NE(parameter, 0u) << toNarrow(name);
        EXPECT_TRUE(effect->isParameterUsed(parameter, technique)) << toNarrow(name);
    }
}

TEST_F(MeshEffectTest, TheSunLightsTheSurfaceByDayAndHardlyAtNight)
{
    struct Case {
        const char* name;
        float toSun[3];
        D3DXVECTOR4 diffuse, ambient;
        int expected[3];
    };
    const Case cases[] = {
        // 0.5 grey x (ambient 0.2 + diffuse 1 x cos 0)
        {"noon, head-on", {0, 0, -1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {153, 153, 153}},
        // a sun at 60 degrees to the normal gives half the diffuse light (the length is ignored)
        {"low sun", {0, 1.7320508f * 4, -1 * 4}, {1, 1, 1, 1}, {0, 0, 0, 1}, {64, 64, 64}},
        {"night", {0.2f, 1, -0.3f}, {0.05f, 0.05f, 0.1f, 1}, {0.02f, 0.02f, 0.06f, 1}, {4, 4, 11}},
        {"sun behind the surface", {0, 0, 1}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {26, 26, 26}},
        {"no direction: ambient only", {0, 0, 0}, {1, 1, 1, 1}, {0.2f, 0.2f, 0.2f, 1}, {26, 26, 26}},
    };
    for (const Case& c : cases) {
        const Picture picture = draw([&] {
            effect->setValue(effect->getParameter(L"g_LightDir"), c.toSun, 12);
            effect->setVector(effect->getParameter(L"g_LightDiffuse"), c.diffuse);
            effect->setVector(effect->getParameter(L"g_LightAmbient"), c.ambient);
        });
        EXPECT_TRUE(isColour(picture.centre(), c.expected[0], c.expected[1], c.expected[2])) << c.name;
        EXPECT_EQ(picture.at(2, 2), kBlack) << c.name << ": only the tile is drawn";
    }
}

TEST_F(MeshEffectTest, ADiffuseTextureReplacesTheMaterialColourAndKeepsItsAlpha)
{
    // Red on the left half, green on the right.
    std::unique_ptr<GLTexture> halves = makeTexture([](UINT x, UINT) { return x < 8 ? 0xFFFF0000u : 0xFF00FF00u; });
    const Picture textured = draw([&] {
        effect->setBool(effect->getParameter(L"g_useDiffTextur"), true);
        setTexture(L"g_Textur", halves.get());
        setVector(L"g_materialcolor", 0, 0, 0, 1); // as the object sets it with a texture
    });
    EXPECT_TRUE(isColour(textured.at(40, 48), 255, 0, 0));
    EXPECT_TRUE(isColour(textured.at(88, 48), 0, 255, 0));

    const Picture plain = draw([&] {
        setTexture(L"g_Textur", halves.get()); // bound, but the switch is off
        setVector(L"g_materialcolor", 0, 0, 1, 1);
    });
    EXPECT_TRUE(isColour(plain.at(40, 48), 0, 0, 255));
    EXPECT_TRUE(isColour(plain.at(88, 48), 0, 0, 255));
}

TEST_F(MeshEffectTest, EachMaterialTermChangesThePictureWhileAFlatNormalMapLeavesItExactly)
{
    // A striped picture, so that shifted texture coordinates show.
    std::unique_ptr<GLTexture> stripes =
        makeTexture([](UINT x, UINT) { return (x / 2) % 2 ? 0xFFE0E0E0u : 0xFF404040u; });
    // Normal maps: flat, tilted towards +u on the left and -u on the right, and flat with a
    // relief of deep grooves in its alpha.
    std::unique_ptr<GLTexture> flat = makeTexture([](UINT, UINT) { return 0xFF8080FFu; });
    std::unique_ptr<GLTexture> slopes =
        makeTexture([](UINT x, UINT) { return x < 8 ? 0xFFDA80B4u : 0xFF2680B4u; });
    std::unique_ptr<GLTexture> grooves =
        makeTexture([](UINT x, UINT) { return (x / 4) % 2 ? 0xFF8080FFu : 0x008080FFu; });
    std::unique_ptr<GLTexture> environment = makeCube(0xFFFFFF00u);
    std::unique_ptr<GLTexture> black = makeTexture([](UINT, UINT) { return kBlack; });

    // The sun a little to the side, so that every tilt of the normal shows in the light.
    auto base = [&] {
        effect->setBool(effect->getParameter(L"g_useDiffTextur"), true);
        setTexture(L"g_Textur", stripes.get());
        setVector(L"g_materialcolor", 0, 0, 0, 1);
        const float toSun[3] = {0.3f, 0.2f, -1.0f};
        effect->setValue(effect->getParameter(L"g_LightDir"), toSun, 12);
        setVector(L"g_LightAmbient", 0.1f, 0.1f, 0.1f, 1);
    };
    auto parallax = [&](float depth, float shift) {
        const float amount[2] = {depth, shift};
        effect->setValue(effect->getParameter(L"g_Parallax"), amount, 8);
    };
    const Picture plain = draw(base);

    struct Case {
        const char* name;
        std::function<void()> tweak;
        bool changes;
    };
    const Case cases[] = {
        {"flat normal map", [&] { setTexture(L"g_BumpTextur", flat.get()); setFloat(L"g_Bump", 1.0f); }, false},
        {"flat normal map with parallax",
         [&] { setTexture(L"g_BumpTextur", flat.get()); setFloat(L"g_Bump", 1.0f); parallax(0.2f, 0.0f); }, false},
        {"sloped normal map", [&] { setTexture(L"g_BumpTextur", slopes.get()); setFloat(L"g_Bump", 1.0f); }, true},
        {"sloped normal map at bump 0", [&] { setTexture(L"g_BumpTextur", slopes.get()); }, false},
        {"parallax over grooves", [&] { setTexture(L"g_BumpTextur", grooves.get()); parallax(0.2f, 0.0f); }, true},
        {"parallax shift alone", [&] { setTexture(L"g_BumpTextur", flat.get()); parallax(0.0f, 0.1f); }, true},
        {"reflection", [&] { setTexture(L"g_CubeMap", environment.get()); setFloat(L"g_Kr", 0.5f); }, true},
        {"reflection masked out by a black reflection texture",
         [&] {
             setTexture(L"g_CubeMap", environment.get());
             setFloat(L"g_Kr", 0.5f);
             effect->setBool(effect->getParameter(L"g_useRefTextur"), true);
             setTexture(L"g_RefTextur", black.get());
         },
         false},
        {"reflection without an environment cube", [&] { setFloat(L"g_Kr", 1.0f); }, false},
        {"specular", [&] { setFloat(L"g_Ks", 1.0f); setFloat(L"g_SpecExpon", 8.0f); }, true},
        {"emissive", [&] { setFloat(L"g_Emissive", 0.5f); }, true},
        {"mask colour", [&] { setVector(L"g_MaskColor", 1, 0, 0, 1); }, true},
    };
    for (const Case& c : cases) {
        const Picture picture = draw([&] {
            base();
            c.tweak();
        });
        if (c.changes)
            EXPECT_GT(differingPixels(plain, picture), 200) << c.name;
        else
            EXPECT_EQ(plain.pixels, picture.pixels) << c.name;
    }
}

TEST_F(MeshEffectTest, AlphaAndTheFarFadeBlendOverWhatLiesBehindAndTheCutOffRemovesTheSurface)
{
    struct Case {
        const char* name;
        float alpha;
        D3DXVECTOR4 fadeDistances;
        bool blend;
        int expected[3];
    };
    // Red over blue; the tile's middle lies 2 units from the eye.
    const Case cases[] = {
        {"half transparent", 0.5f, {0, 0, FLT_MAX, FLT_MAX}, true, {128, 0, 127}},
        {"halfway from the third to the fourth distance", 1.0f, {0, 0, 1, 3}, true, {128, 0, 127}},
        {"before the third distance", 1.0f, {0, 0, 2.5f, 4}, true, {255, 0, 0}},
        {"beyond the fourth distance", 1.0f, {0, 0, 1, 1.5f}, true, {0, 0, 255}},
        {"beyond the fourth distance, opaque", 1.0f, {0, 0, 1, 1.5f}, false, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        const Picture picture = draw(
            [&] {
                setVector(L"g_materialcolor", 1, 0, 0, c.alpha);
                effect->setVector(effect->getParameter(L"g_fardist"), c.fadeDistances);
            },
            kBlue, c.blend);
        EXPECT_TRUE(isColour(picture.centre(), c.expected[0], c.expected[1], c.expected[2], 3)) << c.name;
    }
}

TEST_F(MeshEffectTest, ClipPlanesCutTheSurfaceAndPlanesSwitchedOffCutNothing)
{
    // The device's user clip planes, in Direct3D clip space, as the passes set them.
    const float right[4] = {1, 0, 0, 0};  // keeps x >= 0: the right half of the target
    const float lower[4] = {0, -1, 0, 0}; // keeps y <= 0: the lower half
    dev->SetClipPlane(0, right);
    dev->SetClipPlane(1, lower);
    const Picture whole = draw(nullptr);
    const Picture clipped = draw([&] { dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 1); });
    const Picture quarter = draw([&] { dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 3); });
    const Picture clippingOff = draw([&] { dev->SetRenderState(D3DRS_CLIPPING, FALSE); });
    dev->SetRenderState(D3DRS_CLIPPING, TRUE);
    const Picture unclipped = draw([&] { dev->SetRenderState(D3DRS_CLIPPLANEENABLE, 0); });

    EXPECT_EQ(whole.pixels, unclipped.pixels) << "planes switched off clip nothing";
    EXPECT_EQ(whole.pixels, clippingOff.pixels) << "nor with D3DRS_CLIPPING off";
    EXPECT_NE(whole.at(40, 30), kBlack);
    EXPECT_NE(whole.at(88, 30), kBlack);
    EXPECT_EQ(clipped.at(40, 30), kBlack);
    EXPECT_EQ(clipped.at(88, 30), whole.at(88, 30));
    EXPECT_EQ(quarter.at(88, 30), kBlack);
    EXPECT_EQ(quarter.at(88, 66), whole.at(88, 66));
    EXPECT_EQ(quarter.at(40, 66), kBlack);
}

// [SECTION] The demo world's data

// Reads a demo data file; fails the test when it cannot be read or needed repairs.
XMLNode readDemoFile(const std::wstring& name)
{
    XMLNode root;
    bool recovered = true;
    EXPECT_TRUE(readXML(root, L"data\\World\\Demo\\" + name, 0, recovered)) << toNarrow(name);
    EXPECT_FALSE(recovered) << toNarrow(name) << " is not clean";
    return root;
}

// The NAME attributes of the root's children of that element name.
std::set<std::wstring> namesOf(const XMLNode& root, const std::wstring& element, const std::wstring& key = L"NAME")
{
    std::set<std::wstring> names;
    for (XMLNode* child : root.children()) {
        XMLAttribute* name = child && child->getName() == element ? child->getAttribute(key) : nullptr;
        if (name)
            names.insert(name->getValue());
    }
    return names;
}

TEST(MeshEffectDemoWorldTest, TheObjectsNameOnlyMeshesTexturesEffectsAndPassesTheWorldDefines)
{
    const std::set<std::wstring> meshes = namesOf(readDemoFile(L"meshes.msh"), L"MESH");
    const std::set<std::wstring> textures = namesOf(readDemoFile(L"textures.tex"), L"TEXTUR2D");
    const std::set<std::wstring> bundles = namesOf(readDemoFile(L"effects.fxf"), L"EFFECT_BUNDLE");
    const std::set<std::wstring> passes = namesOf(readDemoFile(L"renderpass.rp"), L"RENDERPASS");
    // Seven shapes, the coordinate marker's seven parts, the sky's dome and the sun's disc.
    EXPECT_EQ(meshes.size(), 16u);
    EXPECT_EQ(textures, (std::set<std::wstring>{L"bricks", L"planks", L"stone", L"metal", L"normals", L"height",
                                                L"grass", L"rock", L"sand", L"snow", L"ice", L"water_normals"}));
    EXPECT_EQ(namesOf(readDemoFile(L"textures.tex"), L"TEXTURCUBE"), (std::set<std::wstring>{L"sky", L"clouds"}));
    EXPECT_EQ(bundles, (std::set<std::wstring>{L"MeshFX", L"TerrainFX", L"SkyFX", L"WaterFX", L"IceFX"}));
    EXPECT_EQ(passes, (std::set<std::wstring>{L"Standard", L"Shadow", L"Water", L"Mirror", L"Marker"}));

    XMLNode sun = readDemoFile(L"sunlight.sun");
    for (const wchar_t* phase : {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"}) {
        XMLNode* node = sun.getChild(phase);
        ASSERT_NE(node, nullptr) << toNarrow(phase);
        EXPECT_NE(node->getChild(L"COLORS"), nullptr) << toNarrow(phase);
        EXPECT_NE(node->getChild(L"LIGHTDIR"), nullptr) << toNarrow(phase);
    }

    XMLNode world = readDemoFile(L"objects.wld");
    std::set<std::wstring> names;
    std::set<std::wstring> kinds;
    bool transparentPane = false, fadedTower = false, billboard = false, cameraPoint = false, bumpAndReflection = false;
    // The objects, and the parts of the coordinate marker (which draw through it, in no pass
    // of their own).
    std::vector<XMLNode*> elements, parts;
    for (XMLNode* object : world.children()) {
        if (!object || object->getName() != L"OBJEKT")
            continue;
        elements.push_back(object);
        if (XMLNode* coords = object->getChild(L"COORDS_DATA"))
            for (XMLNode* part : coords->children())
                if (part)
                    parts.push_back(part);
    }
    EXPECT_EQ(parts.size(), 10u) << "the marker's ten parts";
    elements.insert(elements.end(), parts.begin(), parts.end());
    for (XMLNode* object : elements) {
        const bool isPart = std::find(parts.begin(), parts.end(), object) != parts.end();
        const bool isMarker = object->getChild(L"COORDS_DATA") != nullptr;
        XMLAttribute* name = object->getAttribute(L"NAME");
        ASSERT_NE(name, nullptr) << "line " << object->getLine();
        const std::string where = toNarrow(name->getValue());
        EXPECT_TRUE(names.insert(name->getValue()).second) << where << ": a name used twice";
        XMLNode* base = object->getChild(L"BASE_DATA");
        XMLNode* mesh = object->getChild(L"MESH_DATA");
        const bool isAnimated = object->getChild(L"ANIMESH_DATA") != nullptr; // its mesh: WorldDataTest
        const bool isTerrain = object->getChild(L"HEIGHTMAP_DATA") != nullptr;
        if (XMLAttribute* type = object->getAttribute(L"TYPE"))
            kinds.insert(type->getValue());
        ASSERT_TRUE(base && (mesh || isMarker || isAnimated || isTerrain)) << where;
        XMLAttribute* effectName = base->getAttribute(L"EFFECT");
        EXPECT_TRUE(effectName && bundles.count(effectName->getValue())) << where;
        XMLNode* scale = base->getChild(L"SCALE");
        EXPECT_TRUE(scale && scale->getAttribute(L"X") && scale->getAttribute(L"Y") && scale->getAttribute(L"Z"))
            << where << ": a missing scale axis would be 0";
        XMLNode* membership = base->getChild(L"RENDERPASSES");
        ASSERT_TRUE(membership || isPart) << where;
        if (membership)
            for (XMLNode* pass : membership->children())
                EXPECT_TRUE(pass && passes.count(pass->getName())) << where;
        if (!mesh)
            continue;
        XMLAttribute* meshName = mesh->getAttribute(L"NAME");
        EXPECT_TRUE(meshName && meshes.count(meshName->getValue())) << where;
        XMLNode* own = object->getChild(L"TEXTURES");
        for (const wchar_t* key : {L"TEX_DIFFUSE", L"TEX_BUMP", L"TEX_REFLECTION"}) {
            XMLAttribute* texture = own ? own->getAttribute(key) : nullptr;
            if (texture) {
                EXPECT_TRUE(textures.count(texture->getValue())) << where << " " << toNarrow(key);
            }
        }
        auto has = [](XMLNode* node, const wchar_t* key) { return node->getAttribute(key) != nullptr; };
        transparentPane |= meshName && meshName->getValue() == L"pane" && has(base, L"TRANSPARENT") && has(base, L"ALPHA");
        fadedTower |= meshName && meshName->getValue() == L"tower" && has(base, L"FAR_DIST");
        billboard |= has(base, L"BILLBOARD");
        cameraPoint |= base->getChild(L"CAMERA_ATTACH") != nullptr;
        bumpAndReflection |= has(mesh, L"BUMP_AMOUNT") && has(mesh, L"REFLECTION_AMOUNT");
    }
    EXPECT_TRUE(transparentPane && fadedTower && billboard && cameraPoint && bumpAndReflection);
    for (const wchar_t* kind : {L"HEIGHTMAP", L"WATER", L"ICE", L"REFLECTION", L"SUN", L"ANI_MESH", L"COORDS"})
        EXPECT_TRUE(kinds.count(kind)) << "the demo world shows a " << toNarrow(kind);
}

// A number attribute of a child element; 0 when missing.
float numberOf(const XMLNode& node, const wchar_t* child, const wchar_t* key)
{
    XMLNode* element = node.getChild(child);
    XMLAttribute* value = element ? element->getAttribute(key) : nullptr;
    return value ? float(std::wcstod(value->getValue().c_str(), nullptr)) : 0.0f;
}

TEST(MeshEffectDemoWorldTest, TheCourtyardFitsTheViewOfTheOverviewCamera)
{
    // The meshes' own boxes, as the build makes them.
    struct Extent {
        const wchar_t* mesh;
        D3DXVECTOR3 low, high;
    };
    const Extent extents[] = {
        {L"box", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}}, {L"plane", {-5, 0, -5}, {5, 0, 5}},
        {L"crate", {-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}},      {L"pillar", {-0.3f, 0, -0.3f}, {0.3f, 3, 0.3f}},
        {L"arch", {-1.5f, 0, -0.3f}, {1.5f, 3.5f, 0.3f}},    {L"pane", {-0.5f, 0, 0}, {0.5f, 1, 0}},
        {L"tower", {-1.2f, 0, -1.2f}, {1.2f, 7.5f, 1.2f}},
    };
    // A look-at camera at (0, 6, -18) looking at (0, 1, 0), 60 degrees high, 4:3.
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 6, -18), at(0, 1, 0), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&projection, D3DX_PI / 3.0f, 4.0f / 3.0f, 0.5f, 200.0f);
    const D3DXMATRIX viewProjection = view * projection;

    XMLNode world = readDemoFile(L"objects.wld");
    int objects = 0;
    for (XMLNode* object : world.children()) {
        if (!object || object->getName() != L"OBJEKT")
            continue;
        if (!object->getChild(L"MESH_DATA"))
            continue; // the coordinate marker joins the scene only while the mouse edits
        const XMLNode& base = *object->getChild(L"BASE_DATA");
        // The sky surrounds the eye; the lake and its pillar lie in the valley before the courtyard.
        const std::wstring name = object->getAttribute(L"NAME")->getValue();
        if (base.getAttribute(L"MOVE_WITH_CAMERA") || name == L"See" || name == L"Saeule_See")
            continue;
        const std::wstring mesh = object->getChild(L"MESH_DATA")->getAttribute(L"NAME")->getValue();
        const Extent* extent = nullptr;
        for (const Extent& e : extents)
            if (mesh == e.mesh)
                extent = &e;
        ASSERT_NE(extent, nullptr) << toNarrow(mesh);
        D3DXMATRIX scale, rotation, move;
        D3DXMatrixScaling(&scale, numberOf(base, L"SCALE", L"X"), numberOf(base, L"SCALE", L"Y"),
                          numberOf(base, L"SCALE", L"Z"));
        D3DXMatrixRotationYawPitchRoll(&rotation, numberOf(base, L"ROTATION", L"YAW") * D3DX_PI / 180.0f,
                                       numberOf(base, L"ROTATION", L"PITCH") * D3DX_PI / 180.0f,
                                       numberOf(base, L"ROTATION", L"ROLL") * D3DX_PI / 180.0f);
        D3DXMatrixTranslation(&move, numberOf(base, L"POSITION", L"X"), numberOf(base, L"POSITION", L"Y"),
                              numberOf(base, L"POSITION", L"Z"));
        const D3DXMATRIX toScreen = scale * rotation * move * viewProjection;
        for (int corner = 0; corner < 8; ++corner) {
            const D3DXVECTOR3 local(corner & 1 ? extent->high.x : extent->low.x, corner & 2 ? extent->high.y : extent->low.y,
                                    corner & 4 ? extent->high.z : extent->low.z);
            D3DXVECTOR3 screen;
            D3DXVec3TransformCoord(&screen, &local, &toScreen);
            EXPECT_TRUE(std::abs(screen.x) < 0.95f && std::abs(screen.y) < 0.95f && screen.z > 0.0f && screen.z < 1.0f)
                << toNarrow(object->getAttribute(L"NAME")->getValue()) << " corner " << corner << " at " << screen.x
                << ", " << screen.y;
        }
        ++objects;
    }
    EXPECT_GT(objects, 10);
}

TEST(MeshEffectDemoWorldTest, TheSunIsDimBlueAtNightWarmInTheMorningWhiteAtNoonAndOrangeInTheEvening)
{
    XMLNode definition = readDemoFile(L"sunlight.sun");
    SunLightSystem sun;
    sun.load(definition, L"data\\World\\Demo\\sunlight.sun");
    const D3DXVECTOR4 loaded = sun.getLightDiffuse(); // the file starts the day at noon

    struct Case {
        const char* phase;
        int hour;
        std::function<bool(const D3DXVECTOR4&)> looks;
    };
    // Each phase's start time shows its own colours.
    const Case cases[] = {
        {"night", 0, [](const D3DXVECTOR4& c) { return c.z > c.x && c.z > c.y && c.z < 0.3f; }},
        {"morning", 6, [](const D3DXVECTOR4& c) { return c.x > 0.9f && c.x > c.y && c.y > c.z && c.z > 0.4f; }},
        {"noon", 12, [](const D3DXVECTOR4& c) { return c.x > 0.95f && c.y > 0.95f && c.z > 0.95f; }},
        {"evening", 18, [](const D3DXVECTOR4& c) { return c.x > 0.9f && c.y > 0.4f && c.y < 0.7f && c.z < 0.35f; }},
    };
    for (const Case& c : cases) {
        sun.setTime(c.hour, 0, 0);
        const D3DXVECTOR4 diffuse = sun.getLightDiffuse();
        EXPECT_TRUE(c.looks(diffuse)) << c.phase << ": " << diffuse.x << ", " << diffuse.y << ", " << diffuse.z;
        EXPECT_GT(sun.getLightDirection().y, 0.0f) << c.phase << ": the light comes from above";
        if (c.hour == 12) {
            EXPECT_EQ(diffuse, loaded);
        }
        if (c.hour == 0) {
            EXPECT_LT(sun.getLightAmbient().x + sun.getLightAmbient().y + sun.getLightAmbient().z, 0.3f);
        }
    }
}

} // namespace

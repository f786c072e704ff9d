// The mesh object without a device: its "MESH_DATA" and "TEXTURES" reading (good, missing and
// refused values), copies and the mesh's references, the world box, ray picking through a box
// mesh (moved and mirrored), the emissive light following the lights, and the object factory's
// choice of kind for every "TYPE" word.

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Lanthorn;

namespace {

// An object file name that log lines must carry.
const wchar_t* const kFile = L"tests/box.obj";

// The element of the text, read as line 1 on.
XMLNode elementFrom(const std::wstring& text)
{
    XMLNode element;
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    return element;
}

// A mesh object of a "MESH" element with the "MESH_DATA" attributes and children given.
MeshObjekt* meshObjekt(const std::wstring& attributes, const std::wstring& children = L"",
                       const std::wstring& textures = L"")
{
    // The mesh is listed before the object is built, because the constructor looks it up by name.
    // Listing "box" again hands back the mesh already there, which the reference test relies on.
    MeshObjektTest::listBoxMesh(L"box");
    const XMLNode element = elementFrom(L"<OBJEKT NAME=\"Box\" TYPE=\"MESH\">\n<MESH_DATA " + attributes + L">" +
                                        children + L"</MESH_DATA>" + textures + L"</OBJEKT>");
    // The scope supplies the file name for the log lines and must be alive while the constructor
    // reads. The caller gets the new object and has to release it.
    ObjektReadScope scope(kFile);
    return new MeshObjekt(element, nullptr);
}

TEST(MeshObjektDataTest, ValuesAreReadAndNonFiniteOnesAreRefusedWithALogLine)
{
    using Field = std::function<float(const MeshObjekt&)>;
    const Field specularPower = [](const MeshObjekt& o) { return o.getSpecularPower(); };
    const Field shadow = [](const MeshObjekt& o) { return o.getShadow(); };
    // Packs two values into one number: 0.5 gives 0.5 * 10 + 0.5 = 5.5, so both the current and
    // the loaded amount must be right.
    const Field emissive = [](const MeshObjekt& o) { return o.getEmissive() * 10 + o.getLoadedEmissive(); };
    const Field parallax0 = [](const MeshObjekt& o) { return o.getParallaxAmount()[0]; };
    const Field parallax1 = [](const MeshObjekt& o) { return o.getParallaxAmount()[1]; };
    const Field minSamples = [](const MeshObjekt& o) { return float(o.getParallaxMinSamples()); };
    const Field maxSamples = [](const MeshObjekt& o) { return float(o.getParallaxMaxSamples()); };
    const Field lod = [](const MeshObjekt& o) { return float(o.getParallaxLod()); };
    // Weights the three parameters by 100, 10 and 1: the defaults 1, 0.5 and 0.5 give 100 + 5 +
    // 0.5 = 105.5, and 2, 0.5 and 3 give 208.
    const Field damage = [](const MeshObjekt& o) {
        return o.getDamageParams()[0] * 100 + o.getDamageParams()[1] * 10 + o.getDamageParams()[2];
    };
    // Each flag has its own bit, so 15 means that all four are set. The last case below shows that
    // "true" is not read as set.
    const Field flags = [](const MeshObjekt& o) {
        return float(o.getTakeEmissiveParams() * 1 + o.getTakeSpecularParams() * 2 + o.getSwitchEmissiveOff() * 4 +
                     o.getOverrideDiffuse() * 8);
    };
    struct Case {
        const wchar_t* attributes;
        const wchar_t* children;
        Field field;
        float expected;
        bool logged;
    };
    // Each number of a pair is judged alone: in "nan 0.02" the first falls back to 0 and the
    // second is kept. A missing second number takes its default without a log line. Sample counts
    // are held to 1 to 256, so 0 and 2000000000 become 1 and 256 and are logged. A refused
    // SHADOW_RECEIVE leaves the shadow at 0 like a missing one, where 0.25 gives 1 - 0.25 = 0.75.
    // The text 1e999 is too big for a float and is refused like inf.
    const Case cases[] = {
        {L"", L"", specularPower, 55.0f, false},
        {L"SPECULAR_POWER=\"8\"", L"", specularPower, 8.0f, false},
        {L"SPECULAR_POWER=\"inf\"", L"", specularPower, 55.0f, true},
        {L"SPECULAR_POWER=\"1e999\"", L"", specularPower, 55.0f, true},
        {L"", L"", shadow, 0.0f, false},
        {L"SHADOW_RECEIVE=\"0.25\"", L"", shadow, 0.75f, false},
        {L"SHADOW_RECEIVE=\"nan\"", L"", shadow, 0.0f, true},
        {L"EMISSIVE_AMOUNT=\"0.5\"", L"", emissive, 5.5f, false},
        {L"EMISSIVE_AMOUNT=\"-nan\"", L"", emissive, 0.0f, true},
        {L"PARALLAX_AMOUNT=\"0.03 0.01\"", L"", parallax1, 0.01f, false},
        {L"PARALLAX_AMOUNT=\"0.04\"", L"", parallax0, 0.04f, false},
        {L"PARALLAX_AMOUNT=\"0.04\"", L"", parallax1, 0.0f, false},
        {L"PARALLAX_AMOUNT=\"nan 0.02\"", L"", parallax0, 0.0f, true},
        {L"PARALLAX_AMOUNT=\"nan 0.02\"", L"", parallax1, 0.02f, true},
        {L"", L"", minSamples, 5.0f, false},
        {L"", L"", maxSamples, 50.0f, false},
        {L"PARALLAX_SAMPLES=\"8 24\"", L"", maxSamples, 24.0f, false},
        {L"PARALLAX_SAMPLES=\"7\"", L"", minSamples, 7.0f, false},
        {L"PARALLAX_SAMPLES=\"7\"", L"", maxSamples, 50.0f, false},
        {L"PARALLAX_SAMPLES=\"0 2000000000\"", L"", minSamples, 1.0f, true},
        {L"PARALLAX_SAMPLES=\"0 2000000000\"", L"", maxSamples, 256.0f, true},
        {L"", L"", lod, 1.0f, false},
        {L"PARALLAX_LOD=\"6\"", L"", lod, 6.0f, false},
        {L"", L"", damage, 105.5f, false},
        {L"", L"<DAMAGE_PARAMS IMPULSE_THRESHOLD=\"2\" MAX_DEFORM_DIST=\"3\"/>", damage, 208.0f, false},
        {L"", L"<DAMAGE_PARAMS PENETRATION_DEPTH=\"inf\"/>", damage, 105.5f, true},
        {L"TAKE_EMISSIVE_PARAMS=\"1\" TAKE_SPECULAR_PARAMS=\"1\" SWITCH_EMISSIVE_OFF=\"1\" OVERRIDE_DIFFUSE=\"1\"", L"",
         flags, 15.0f, false},
        {L"TAKE_EMISSIVE_PARAMS=\"true\" OVERRIDE_DIFFUSE=\"0\"", L"", flags, 0.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(std::wstring(c.attributes) + L" " + c.children));
        // A new capture for each case, opened before the object is built, so the log holds this
        // case's lines alone.
        LogCapture log;
        MeshObjekt* object = meshObjekt(c.attributes, c.children);
        EXPECT_FLOAT_EQ(c.field(*object), c.expected);
        // The file name in the log stands for a refusal. The cases give no NAME, so they also fix
        // that a missing mesh name is not logged, whereas an empty one is, as the next test shows.
        EXPECT_EQ(log.text.find(toNarrow(kFile)) != std::string::npos, c.logged) << log.text;
        if (c.logged)
            EXPECT_NE(log.text.find(":2"), std::string::npos) << "names the line of MESH_DATA: " << log.text;
        object->release();
    }
}

TEST(MeshObjektDataTest, TheMeshIsFoundByNameAndHeldWhileTheObjectLives)
{
    StaticMesh* box = MeshObjektTest::listBoxMesh(L"box");
    const int before = box->getRefCount();
    MeshObjekt* object = meshObjekt(L"NAME=\"box\"");
    EXPECT_EQ(object->getMesh(), box);
    EXPECT_EQ(box->getRefCount(), before + 1);
    BaseObjekt* copy = object->clone();
    EXPECT_EQ(box->getRefCount(), before + 2);
    // The original goes first to show that the copy holds a reference of its own.
    object->release();
    EXPECT_EQ(static_cast<MeshObjekt*>(copy)->getMesh(), box);
    copy->release();
    EXPECT_EQ(box->getRefCount(), before);

    // Names are matched with case, so "Box" does not find "box". An object without a mesh stays
    // usable: its box remains zero and a ray finds nothing.
    for (const wchar_t* name : {L"NAME=\"Box\"", L"NAME=\"\"", L"NAME=\"nothing\""}) {
        LogCapture log;
        MeshObjekt* missing = meshObjekt(name);
        EXPECT_EQ(missing->getMesh(), nullptr) << toNarrow(name);
        EXPECT_NE(log.text.find(toNarrow(kFile)), std::string::npos) << log.text;
        missing->calcBoundingBox();
        EXPECT_EQ(missing->getStoredBoundingBox().maxCorner, D3DXVECTOR3(0, 0, 0)) << "keeps its zero box";
        float distance = -1.0f;
        EXPECT_FALSE(missing->intersectRay(D3DXVECTOR3(0, 0, -5), D3DXVECTOR3(0, 0, 1), nullptr, &distance));
        missing->release();
    }
}

TEST(MeshObjektDataTest, ObjectTexturesReplaceTheMaterialsOnesEvenWhenNotFound)
{
    LogCapture log;
    MeshObjekt* object =
        meshObjekt(L"NAME=\"box\"", L"", L"<TEXTURES TEX_DIFFUSE=\"nowhere\" TEX_BUMP=\"none\" TEX_REFLECTION=\"gone\"/>");
    // The flags follow the attribute's presence, not the loaded texture, so a null texture with
    // its flag set still keeps the material's own out of use.
    EXPECT_TRUE(object->getOverrideDiffuse());
    EXPECT_TRUE(object->getOwnBump());
    EXPECT_TRUE(object->getOwnReflection());
    EXPECT_EQ(object->getDiffuseTexture(), nullptr);
    EXPECT_EQ(object->getBumpTexture(), nullptr);
    EXPECT_EQ(object->getReflectionTexture(), nullptr);
    for (const char* name : {"nowhere", "none", "gone"})
        EXPECT_NE(log.text.find(name), std::string::npos) << log.text;
    BaseObjekt* copy = object->clone();
    EXPECT_TRUE(static_cast<MeshObjekt*>(copy)->getOwnBump());
    copy->release();
    object->release();

    MeshObjekt* plain = meshObjekt(L"NAME=\"box\"");
    EXPECT_FALSE(plain->getOverrideDiffuse());
    EXPECT_FALSE(plain->getOwnBump());
    EXPECT_FALSE(plain->getOwnReflection());
    plain->release();
}

TEST(MeshObjektBoundsTest, TheWorldBoxFollowsThePlacedMesh)
{
    MeshObjekt* object = meshObjekt(L"NAME=\"box\"");
    // The box mesh reaches from -1 to 1 on each axis, so x gives 10 - 2 = 8 to 10 + 2 = 12 and z
    // gives -3 to 3.
    object->setPosition(D3DXVECTOR3(10, 0, 0));
    object->setScale(D3DXVECTOR3(2, 1, 3));
    const AABB& box = object->getBoundingBox();
    EXPECT_EQ(box.minCorner, D3DXVECTOR3(8, -1, -3));
    EXPECT_EQ(box.maxCorner, D3DXVECTOR3(12, 1, 3));
    object->release();
}

TEST(MeshObjektPickTest, ARayHitsTheBoxAtItsDistanceAndMissesBesideIt)
{
    MeshObjekt* object = meshObjekt(L"NAME=\"box\"");
    struct Case {
        D3DXVECTOR3 position, scale, origin, direction;
        bool hit;
        float distance;
    };
    const D3DXVECTOR3 one(1, 1, 1), zero(0, 0, 0);
    // Distances are measured in lengths of the direction: from z = -5 to the face at -1 are 4
    // units, which a direction of length 2 covers in 2. A zero direction and a box behind the
    // origin give no hit. A scale of -2 mirrors the mesh and spans x = -2 to 2, so the ray from
    // -10 meets it after 8; mirroring turns the triangles' winding round, and they must be hit all
    // the same.
    const Case cases[] = {
        {zero, one, {0, 0, -5}, {0, 0, 1}, true, 4.0f},
        {zero, one, {0.5f, 0.5f, -5}, {0, 0, 2}, true, 2.0f},
        {zero, one, {1.5f, 0, -5}, {0, 0, 1}, false, 0.0f},
        {zero, one, {0, 0, -5}, {0, 0, -1}, false, 0.0f},
        {zero, one, {0, 0, -5}, {0, 0, 0}, false, 0.0f},
        {{10, 0, 0}, one, {0, 0, -5}, {0, 0, 1}, false, 0.0f},
        {{10, 0, 0}, one, {10.5f, 0, -5}, {0, 0, 1}, true, 4.0f},
        {zero, {-2, 1, 1}, {-10, 0, 0}, {1, 0, 0}, true, 8.0f},
        {zero, {-2, 1, 1}, {0, 0, -5}, {0, 0, 1}, true, 4.0f},
        {zero, {-2, 1, 1}, {1.5f, 0, -5}, {0, 0, 1}, true, 4.0f},
        {zero, {-2, 1, 1}, {2.5f, 0, -5}, {0, 0, 1}, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position x " << c.position.x << ", scale x " << c.scale.x << ", origin "
                                        << c.origin.x << " " << c.origin.y << " " << c.origin.z);
        // One object serves all cases, so both values are set each time and nothing is left over
        // from the case before.
        object->setPosition(c.position);
        object->setScale(c.scale);
        float distance = -1.0f;
        EXPECT_EQ(object->intersectRay(c.origin, c.direction, nullptr, &distance), c.hit);
        if (c.hit)
            EXPECT_NEAR(distance, c.distance, 1e-4f);
    }
    object->release();
}

TEST(MeshObjektLightsTest, EmissiveFollowsTheLightsOnlyWhenAskedTo)
{
    MeshObjekt* switching = meshObjekt(L"NAME=\"box\" EMISSIVE_AMOUNT=\"0.5\" SWITCH_EMISSIVE_OFF=\"1\"");
    MeshObjekt* steady = meshObjekt(L"NAME=\"box\" EMISSIVE_AMOUNT=\"0.5\"");
    switching->switchLightsOff();
    steady->switchLightsOff();
    // Switching off clears the current amount but keeps the loaded one, from which switching on
    // restores 0.5. Without SWITCH_EMISSIVE_OFF the lights leave the amount alone.
    EXPECT_EQ(switching->getEmissive(), 0.0f);
    EXPECT_EQ(steady->getEmissive(), 0.5f);
    switching->switchLightsOn();
    EXPECT_EQ(switching->getEmissive(), 0.5f);
    EXPECT_EQ(switching->getLoadedEmissive(), 0.5f);
    switching->release();
    steady->release();
}

TEST(ObjektFactoryTest, EveryTypeBuildsAMeshObjectAndKindsNotBuiltAreLogged)
{
    MeshObjektTest::listBoxMesh(L"box");
    struct Case {
        const wchar_t* typeAttribute;
        bool logged;
    };
    // Every word, even an unknown or missing one, must yield a mesh object with its mesh data
    // read; the flag marks the words that are logged on the way. Case counts here as well: "mesh"
    // is not "MESH".
    const Case cases[] = {
        {L"TYPE=\"MESH\"", false},     {L"TYPE=\"IMESH\"", false},    {L"TYPE=\"mesh\"", true},
        {L"TYPE=\"\"", true},          {L"", true},                   {L"TYPE=\"ROCKET\"", true},
        {L"TYPE=\"CLIPMAP\"", true},
        {L"TYPE=\"WATER\"", false},    {L"TYPE=\"ICE\"", false},      {L"TYPE=\"REFLECTION\"", false},
        {L"TYPE=\"SUN\"", false},      {L"TYPE=\"TREE\"", true},      {L"TYPE=\"STREET\"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.typeAttribute));
        const XMLNode element = elementFrom(std::wstring(L"<OBJEKT NAME=\"Thing\" ") + c.typeAttribute +
                                            L"><MESH_DATA NAME=\"box\" SPECULAR_POWER=\"9\"/></OBJEKT>");
        LogCapture log;
        BaseObjekt* object;
        {
            ObjektReadScope scope(kFile);
            object = createObjekt(element, nullptr);
        }
        auto* mesh = dynamic_cast<MeshObjekt*>(object);
        ASSERT_NE(mesh, nullptr);
        // The one reference belongs to the caller, which the release at the end gives up.
        EXPECT_EQ(mesh->getRefCount(), 1);
        EXPECT_EQ(mesh->getName(), L"Thing");
        EXPECT_EQ(mesh->getSpecularPower(), 9.0f) << "the mesh data is read";
        EXPECT_NE(mesh->getMesh(), nullptr);
        EXPECT_EQ(mesh->getSceneGraph(), nullptr);
        EXPECT_EQ(log.text.find(toNarrow(kFile)) != std::string::npos, c.logged) << log.text;
        object->release();
    }
}

TEST(ObjektFactoryTest, HeightMapSourceFollowsTheConversionRequest)
{
    // The request is a global, so its value is kept here and put back at the end for the tests
    // that follow.
    const bool request = clipmapToHeightMap;
    const XMLNode clipmap = elementFrom(L"<OBJEKT TYPE=\"CLIPMAP\"/>");
    const XMLNode heightMap = elementFrom(L"<OBJEKT TYPE=\"HEIGHTMAP\"/>");
    clipmapToHeightMap = true;
    // The objects are released at once, as the flag set by the factory is all that matters. The
    // height map is built again after the clip map because the flag may be false at the start
    // anyway; the second time it must be reset from true.
    createObjekt(heightMap, nullptr)->release();
    EXPECT_FALSE(heightMapFromClipmap);
    createObjekt(clipmap, nullptr)->release();
    EXPECT_TRUE(heightMapFromClipmap);
    createObjekt(heightMap, nullptr)->release();
    EXPECT_FALSE(heightMapFromClipmap);
    clipmapToHeightMap = false;
    createObjekt(clipmap, nullptr)->release();
    EXPECT_FALSE(heightMapFromClipmap) << "a clip map without the request is no height map";
    clipmapToHeightMap = request;
}

} // namespace

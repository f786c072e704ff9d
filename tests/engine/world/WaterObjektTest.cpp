// Water, ice and mirror objects without a device: their "WATER_DATA" and "ICE_DATA" reading
// (colour keys in order, refused values logged with file and line), the two planes through the
// surface (lifted by the wave height along the up axis, following moves, new ones for a moved
// copy), the permutations they pick from the demo world's water effect, the factory's kinds,
// and saving as a plain mesh object.

#include "engine/core/File.h"
#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/graphics/Effect.h"
#include "engine/graphics/EffectCache.h"
#include "engine/graphics/EffectManager.h"
#include "engine/render3d/RenderPass.h"
#include "engine/world/ObjektFactory.h"
#include "engine/world/WaterObjekt.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

// Builds water, ice and mirror objects from XML text put together in memory and checks what they
// hold, with no graphics device. The helpers come first: one writes an OBJEKT element, parses it
// and hands it to the factory, another narrows the result to the water type, and a third compares
// planes. The tests then look at the values read and the log, the kinds built, copied and saved,
// and the planes before and after moves. The last group loads the demo world's effect list into
// the shared EffectManager first, and empties it again after each test. This file name is made up
// for the log: messages about refused values are searched for it followed by a line number.
const wchar_t* const kLakeFile = L"tests/lake.obj";

// Releases a world object at the end of a scope.
struct ReleasedWater {
    // World objects are given back through release(), not delete, so a plain unique_ptr would end
    // them the wrong way.
    void operator()(BaseObjekt* object) const
    {
        if (object)
            object->release();
    }
};
// One deleter serves the base type and the derived kinds alike, since it takes a BaseObjekt
// pointer and the derived pointers convert to it.
template <class T>
using HeldWater = std::unique_ptr<T, ReleasedWater>;

// An object of the kind built by the factory from an "OBJEKT" of that type, with the base data
// and the kind's blocks given (the element's line 1 is the OBJEKT, its children start on line 2).
HeldWater<BaseObjekt> buildWaterKind(const wchar_t* type, const std::wstring& base, const std::wstring& blocks)
{
    // Listed before the object is built, because the MESH_DATA below refers to this mesh by name.
    MeshObjektTest::listBoxMesh(L"box");
    XMLNode element;
    const std::wstring text = L"<OBJEKT NAME=\"Lake\" TYPE=\"" + std::wstring(type) + L"\">\n<BASE_DATA " + base +
                              L"/>\n<MESH_DATA NAME=\"box\"/>\n" + blocks + L"</OBJEKT>";
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    // Must be alive while the factory runs: it supplies the file name that stands before the line
    // number in messages about the element.
    ObjektReadScope scope(kLakeFile);
    return HeldWater<BaseObjekt>(createObjekt(element, nullptr));
}

HeldWater<WaterObjekt> waterFrom(const std::wstring& waterData, const std::wstring& children = L"")
{
    HeldWater<BaseObjekt> object =
        buildWaterKind(L"WATER", L"", L"<WATER_DATA " + waterData + L"/>\n" + children);
    return HeldWater<WaterObjekt>(dynamic_cast<WaterObjekt*>(object.release()));
}

::testing::AssertionResult waterPlaneIs(const D3DXPLANE& plane, float a, float b, float c, float d)
{
    const float got[4] = {plane.a, plane.b, plane.c, plane.d};
    const float want[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
        if (std::abs(got[i] - want[i]) > 1e-4f)
            return ::testing::AssertionFailure()
                   << "plane " << got[0] << " " << got[1] << " " << got[2] << " " << got[3] << ", want " << a << " "
                   << b << " " << c << " " << d;
    return ::testing::AssertionSuccess();
}

TEST(WaterObjektDataTest, KeysAreReadInOrderAndValuesThatAreNoFiniteNumberAreRefusedWithTheirLine)
{
    using Field = std::function<float(const WaterObjekt&)>;
    // Each reader picks out a single component, so that a row of the table can show which part of
    // a key was taken and which kept its default.
    const Field red = [](const WaterObjekt& o) { return o.getWaterColor().x; };
    const Field blue = [](const WaterObjekt& o) { return o.getWaterColor().z; };
    const Field alpha = [](const WaterObjekt& o) { return o.getWaterColor().w; };
    const Field fogGreen = [](const WaterObjekt& o) { return o.getFogColor().y; };
    const Field fogAlpha = [](const WaterObjekt& o) { return o.getFogColor().w; };
    const Field fresnel = [](const WaterObjekt& o) { return o.getFresnelFactor(); };
    const Field depth = [](const WaterObjekt& o) { return o.getMaxRefractDepth(); };
    const Field speedV = [](const WaterObjekt& o) { return o.getWaterSpeed().y; };
    const Field tilingU = [](const WaterObjekt& o) { return o.getWaterTiling().x; };
    const Field waveTilingV = [](const WaterObjekt& o) { return o.getWaveTiling().y; };
    const Field waveHeightU = [](const WaterObjekt& o) { return o.getWaveHeight().x; };
    struct Case {
        const wchar_t* data;
        Field field;
        float expected;
        bool logged;
    };
    // The rows with empty data give the defaults that refused values must fall back to. A float
    // colour of three numbers leaves the alpha of the hexadecimal key alone: 80 hexadecimal is
    // 128, and 128 / 255 is 0.50196. A fifth number is ignored. Refusal goes by component: "0.5
    // nan" keeps 0.5 for the first and is still logged. 1e999 is too large for a float and counts
    // as not finite. A colour of ten digits is refused, while a 0x prefix is accepted.
    const Case cases[] = {
        {L"", red, 0.6f, false},
        {L"", alpha, 1.0f, false},
        {L"", fogAlpha, 0.25f, false},
        {L"", fresnel, 1.33f, false},
        {L"", depth, 200.0f, false},
        {L"", waveTilingV, 10.0f, false},
        {L"", tilingU, 1.0f, false},
        // The hexadecimal colour first, then the float one over it.
        {L"WATER_COLOR=\"80FF0000\" WATER_COLOR_FLOAT=\"0 0 1\"", red, 0.0f, false},
        {L"WATER_COLOR=\"80FF0000\" WATER_COLOR_FLOAT=\"0 0 1\"", blue, 1.0f, false},
        {L"WATER_COLOR=\"80FF0000\" WATER_COLOR_FLOAT=\"0 0 1\"", alpha, 0.50196f, false},
        {L"WATER_COLOR=\"80FF0000\"", red, 1.0f, false},
        {L"FOG_COLOR=\"FF00FF00\"", fogGreen, 1.0f, false},
        {L"FOG_COLOR=\"FF00FF00\" FOG_COLOR_FLOAT=\"0 0.5 0 0.75 9\"", fogAlpha, 0.75f, false},
        {L"FRESNEL_FAKTOR=\"2.5\"", fresnel, 2.5f, false},
        {L"MAX_REFRACT_DEPTH=\"12\"", depth, 12.0f, false},
        {L"WATER_SPEED=\"0.1 0.2\"", speedV, 0.2f, false},
        {L"WATER_SPEED=\"0.1\"", speedV, 0.0f, false},
        {L"WATER_TILING=\"4 5\"", tilingU, 4.0f, false},
        {L"WAVE_HEIGHT=\"0.5 0.2\"", waveHeightU, 0.5f, false},
        {L"FRESNEL_FAKTOR=\"nan\"", fresnel, 1.33f, true},
        {L"MAX_REFRACT_DEPTH=\"inf\"", depth, 200.0f, true},
        {L"WATER_COLOR_FLOAT=\"1e999 0 0\"", red, 0.6f, true},
        {L"FOG_COLOR_FLOAT=\"0 0 0 -inf\"", fogAlpha, 0.25f, true},
        {L"WAVE_HEIGHT=\"0.5 nan\"", waveHeightU, 0.5f, true},
        {L"WAVE_TILING=\"3 inf\"", waveTilingV, 10.0f, true},
        {L"WATER_COLOR=\"zz\"", red, 0.6f, true},
        {L"WATER_COLOR=\"FF00FF00FF\"", red, 0.6f, true},
        {L"FOG_COLOR=\"0xFF00FF00\"", fogGreen, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.data));
        // A fresh capture for each row, started before the object is built, since the messages
        // come during reading; a message from an earlier row cannot satisfy a later one.
        LogCapture log;
        HeldWater<WaterObjekt> object = waterFrom(c.data);
        ASSERT_NE(object, nullptr);
        EXPECT_NEAR(c.field(*object), c.expected, 1e-5f);
        // Checked both ways: a refused value must be logged with its line, and an accepted one
        // must leave no message for that line.
        EXPECT_EQ(log.text.find(toNarrow(kLakeFile) + ":4") != std::string::npos, c.logged) << log.text;
    }
}

TEST(WaterObjektDataTest, IceReadsItsBlockAndLogsAMissingSurfaceTexture)
{
    LogCapture log;
    HeldWater<BaseObjekt> object =
        buildWaterKind(L"ICE", L"", L"<WATER_DATA MAX_REFRACT_DEPTH=\"30\"/>\n<ICE_DATA LERPS=\"0.5 0.25\" "
                           L"MAX_REFRACT_DEPTH=\"7\" SURFACE_TEXTURE=\"nowhere\"/>\n");
    auto* ice = dynamic_cast<IceObjekt*>(object.get());
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(ice->getMaxRefractDepth(), 7.0f) << "the ice block comes after the water block";
    EXPECT_EQ(ice->getLerps(), D3DXVECTOR3(0.5f, 0.25f, 0.25f));
    EXPECT_EQ(ice->getSurfaceTexture(), nullptr);
    EXPECT_NE(log.text.find(toNarrow(kLakeFile) + ":5"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("nowhere"), std::string::npos) << log.text;

    // The copy is made without any XML, so its values can only come from the original object.
    HeldWater<BaseObjekt> copy(ice->clone());
    auto* iceCopy = dynamic_cast<IceObjekt*>(copy.get());
    ASSERT_NE(iceCopy, nullptr);
    EXPECT_EQ(iceCopy->getLerps(), ice->getLerps());
    EXPECT_EQ(iceCopy->getMaxRefractDepth(), 7.0f);
}

TEST(WaterObjektFactoryTest, EachWaterWordBuildsItsKindAndEveryKindSavesAsAMesh)
{
    struct Case {
        const wchar_t* type;
        std::function<bool(BaseObjekt*)> isKind;
    };
    // The ice and mirror kinds also pass a cast to WaterObjekt, so the WATER row has to rule both
    // out to prove that the plain kind was built.
    const Case cases[] = {
        {L"WATER", [](BaseObjekt* o) { return dynamic_cast<WaterObjekt*>(o) && !dynamic_cast<IceObjekt*>(o) &&
                                              !dynamic_cast<ReflektionObjekt*>(o); }},
        {L"ICE", [](BaseObjekt* o) { return dynamic_cast<IceObjekt*>(o) != nullptr; }},
        {L"REFLECTION", [](BaseObjekt* o) { return dynamic_cast<ReflektionObjekt*>(o) != nullptr; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(c.type));
        LogCapture log;
        // The same water block is given to all three kinds; the factor of 2 differs from the
        // default 1.33, so finding it in the copy shows that it was both read and carried over.
        HeldWater<BaseObjekt> object = buildWaterKind(c.type, L"", L"<WATER_DATA FRESNEL_FAKTOR=\"2\"/>\n");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(c.isKind(object.get()));
        EXPECT_EQ(log.text, "") << "a known kind";
        HeldWater<BaseObjekt> copy(object->clone());
        EXPECT_TRUE(c.isKind(copy.get())) << "a copy is of the same kind";
        EXPECT_EQ(dynamic_cast<WaterObjekt*>(copy.get())->getFresnelFactor(), 2.0f);

        XMLNode element(L"OBJEKT");
        // Saving writes TYPE "MESH" and no WATER_DATA, so neither the kind nor its water values
        // can be restored from the saved element.
        object->save(element);
        const XMLAttribute* type = element.getAttribute(L"TYPE");
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->getValue(), L"MESH") << "the kind is not written";
        EXPECT_EQ(element.getChild(L"WATER_DATA"), nullptr);
        EXPECT_NE(element.getChild(L"MESH_DATA"), nullptr);
    }
}

// [SECTION] Planes

TEST(WaterObjektPlaneTest, ThePlanesLieOnTheSurfaceLiftedByTheWaveHeightAlongTheUpAxis)
{
    // The lift is the larger of the two wave heights plus 0.01, here 0.5 + 0.01. At height 5 the
    // surface is at 5.51, and since a plane holds the points where ax + by + cz + d is 0, d is
    // -5.51 for the normal that points up.
    HeldWater<WaterObjekt> lake = waterFrom(L"WAVE_HEIGHT=\"0.5 0.2\"", L"");
    ASSERT_NE(lake, nullptr);
    ASSERT_TRUE(lake->setPosition(D3DXVECTOR3(100, 5, 200)));
    EXPECT_TRUE(waterPlaneIs(lake->getReflectionPlane(), 0, 1, 0, -5.51f));
    // The refraction plane is the same plane facing down, so all four coefficients change sign.
    EXPECT_TRUE(waterPlaneIs(lake->getRefractionPlane(), 0, -1, 0, 5.51f));

    // Default wave height: 0.01 above the local XZ plane, along the object's up axis even when
    // it is turned on its side (roll 90 degrees: up becomes -X) and scaled.
    HeldWater<WaterObjekt> wall = waterFrom(L"");
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(waterPlaneIs(wall->getReflectionPlane(), 0, 1, 0, -0.01f));
    // The scale of 3 must neither stretch the plane's normal nor turn the lift of 0.01 into 0.03;
    // the checks below would fail in both cases.
    wall->setScale(D3DXVECTOR3(3, 3, 3));
    wall->setRotationYawPitchRoll(D3DXVECTOR3(0, 0, 90));
    wall->setPosition(D3DXVECTOR3(2, 0, 0));
    const D3DXPLANE& turned = wall->getReflectionPlane();
    const D3DXVECTOR3 up(turned.a, turned.b, turned.c);
    D3DXVECTOR3 expectedUp;
    const D3DXVECTOR3 localUp(0, 1, 0);
    // The expected axis is taken from the world matrix and not from the plane, then normalized to
    // remove the scale. The check that its x is 1 or -1 makes sure the roll really turned the
    // object on its side.
    D3DXVec3TransformNormal(&expectedUp, &localUp, &wall->getWorldMatrix());
    D3DXVec3Normalize(&expectedUp, &expectedUp);
    EXPECT_NEAR(D3DXVec3Dot(&up, &expectedUp), 1.0f, 1e-5f);
    EXPECT_NEAR(std::abs(expectedUp.x), 1.0f, 1e-5f);
    // The object's origin moved 0.01 along its turned up axis must lie on both planes, so the
    // distance to each is 0.
    const D3DXVECTOR3 onSurface = D3DXVECTOR3(2, 0, 0) + expectedUp * 0.01f;
    EXPECT_NEAR(D3DXPlaneDotCoord(&turned, &onSurface), 0.0f, 1e-5f);
    EXPECT_NEAR(D3DXPlaneDotCoord(&wall->getRefractionPlane(), &onSurface), 0.0f, 1e-5f);
}

TEST(WaterObjektPlaneTest, AMovedCopyGetsPlanesAtItsOwnPlace)
{
    // The larger height is the second one this time, which shows that the order of the two does
    // not matter: 1 + 0.5 + 0.01 gives 1.51.
    HeldWater<WaterObjekt> lake = waterFrom(L"WAVE_HEIGHT=\"0.2 0.5\"");
    ASSERT_NE(lake, nullptr);
    lake->setPosition(D3DXVECTOR3(0, 1, 0));
    HeldWater<BaseObjekt> copy(lake->clone());
    auto* pond = dynamic_cast<WaterObjekt*>(copy.get());
    ASSERT_NE(pond, nullptr);
    EXPECT_TRUE(waterPlaneIs(pond->getReflectionPlane(), 0, 1, 0, -1.51f)) << "the copy's planes at first";
    // Moving the copy to -3 puts its surface at -3 + 0.51 = -2.49, so d becomes 2.49. The original
    // is checked afterwards, because planes shared between the two would have moved with the copy.
    pond->setPosition(D3DXVECTOR3(0, -3, 0));
    EXPECT_TRUE(waterPlaneIs(pond->getReflectionPlane(), 0, 1, 0, 2.49f));
    EXPECT_TRUE(waterPlaneIs(pond->getRefractionPlane(), 0, -1, 0, -2.49f));
    EXPECT_TRUE(waterPlaneIs(lake->getReflectionPlane(), 0, 1, 0, -1.51f)) << "the original stays";
}

// [SECTION] Permutations

// The demo world's effect list, parsed only.
class WaterObjektTechniqueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The effect list is opened by a relative path, so the source folder has to be searchable
        // before the load.
        searchFolders().push_back(fromOsPath(QUINDLE_SOURCE_DIR));
        setEffectCacheEnabled(false);
        ASSERT_TRUE(EffectManager::getInstance()->loadFile(L"data\\World\\Demo\\effects.fxf"));
    }
    void TearDown() override
    {
        // The manager is a singleton and would carry the effects over to later tests. The folder
        // removed next is the last in the list, so a test must not leave one of its own behind.
        EffectManager::getInstance()->clear();
        searchFolders().pop_back();
    }

    // Gives a readable word when no effect is selected, so that a comparison fails with a message
    // instead of reading through a null pointer.
    static std::wstring effectName(BaseObjekt& object)
    {
        return object.getEffect() ? object.getEffect()->getName() : L"<none>";
    }
};

TEST_F(WaterObjektTechniqueTest, TheDiffuseTechniquePicksTheWaterOrMirrorPermutationByQuality)
{
    struct Case {
        const wchar_t* type;
        const wchar_t* bundle;
        int technique;
        int quality;
        const wchar_t* permutation;
    };
    // For water, medium and high quality share one permutation, and a quality outside the known
    // steps, such as 4, falls back to the plain one. The mirror has one permutation from low
    // quality up.
    const Case cases[] = {
        {L"WATER", L"WaterFX", T_DIFFUSE, QUALITY_OFF, L"Render"},
        {L"WATER", L"WaterFX", T_DIFFUSE, QUALITY_LOW, L"RenderWater"},
        {L"WATER", L"WaterFX", T_DIFFUSE, QUALITY_MEDIUM, L"RenderWaterHIGH"},
        {L"WATER", L"WaterFX", T_DIFFUSE, QUALITY_HIGH, L"RenderWaterHIGH"},
        {L"WATER", L"WaterFX", T_DIFFUSE, 4, L"Render"},
        {L"ICE", L"IceFX", T_DIFFUSE, QUALITY_LOW, L"RenderWater"},
        {L"ICE", L"IceFX", T_DIFFUSE, QUALITY_HIGH, L"RenderWaterHIGH"},
        {L"REFLECTION", L"WaterFX", T_DIFFUSE, QUALITY_OFF, L"Render"},
        {L"REFLECTION", L"WaterFX", T_DIFFUSE, QUALITY_LOW, L"RenderReflection"},
        {L"REFLECTION", L"WaterFX", T_DIFFUSE, QUALITY_HIGH, L"RenderReflection"},
        // Other techniques follow the base rule; the bundle keeps its permutation for a name
        // it does not hold.
        {L"WATER", L"WaterFX", T_SHADOW, QUALITY_LOW, L"RenderWater"},
        {L"REFLECTION", L"WaterFX", 12, QUALITY_LOW, L"RenderReflection"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(std::wstring(c.type) + L" " + std::to_wstring(c.technique) + L" " +
                              std::to_wstring(c.quality)));
        HeldWater<BaseObjekt> object = buildWaterKind(c.type, L"EFFECT=\"" + std::wstring(c.bundle) + L"\"", L"");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(effectName(*object), L"Render") << "construction selects the plain permutation";
        // Starts from a known permutation other than the plain one. The rows for off and 4 then
        // have to switch back to "Render", and the rows whose technique has no permutation in the
        // bundle show that this earlier choice stays.
        object->selectTechnique(T_DIFFUSE, QUALITY_LOW);
        object->selectTechnique(c.technique, c.quality);
        EXPECT_EQ(effectName(*object), c.permutation);
        // The requested technique is remembered even when the bundle had no permutation for it and
        // the effect did not change.
        EXPECT_EQ(object->getTechniqueType(), c.technique);
    }
}

} // namespace

// Writing world objects into object files: what the base and the mesh object write, that a
// written object reads back as the same object (and writes the same element again), the light
// type in decimal, pass names that are no element names, and the transform record.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektManager.h"
#include "tests/engine/world/MeshObjektTestSupport.h"
#include "tests/engine/world/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <string>

using namespace Lanthorn;

namespace {

XMLNode writerElement(const std::wstring& text)
{
    XMLNode element;
    // With 1 as the last argument the string is the XML text itself and not a path.
    EXPECT_TRUE(readXML(element, text, 1));
    return element;
}

// The element the object's save writes.
XMLNode saved(BaseObjekt& object)
{
    // The caller chooses the element's name; `save` fills in the attributes and children.
    XMLNode element(L"OBJEKT");
    object.save(element);
    return element;
}

std::wstring writtenAttribute(const XMLNode* node, const wchar_t* key)
{
    const XMLAttribute* a = node ? node->getAttribute(key) : nullptr;
    return a ? a->getValue() : L"<none>";
}

// Some forms are not plain: MASK_COLOR is hexadecimal with alpha first, LIGHT_ON holds a base time
// and its spread, and SHADOW_RECEIVE is the complement of what `getShadow` returns. The element X
// carries a pass name that holds a space and so could not be an element name itself.
const wchar_t* const kFullObject =
    L"<OBJEKT NAME=\"Lamp\" TYPE=\"MESH\">"
    L" <BASE_DATA FAR_DIST=\"1 50 80\" TRANSPARENT=\"1\" ALPHA=\"0.25\" MASK_COLOR=\"80FF0000\" BILLBOARD=\"1\""
    L"  MOVE_WITH_CAMERA=\"2\" PRIORITY=\"-3\" INSERT_IN_SCENEGRAPH=\"0\">"
    L"  <POSITION X=\"1.5\" Y=\"-2\" Z=\"1234.567\"/> <SCALE X=\"2\" Y=\"1\" Z=\"0.1\"/>"
    L"  <ROTATION YAW=\"30\" PITCH=\"10\" ROLL=\"-5\"/>"
    L"  <RENDERPASSES DEFAULT=\"1\"> <Shadow><CAST ENABLED=\"0\"/></Shadow> <X PASS=\"Two words\"/> </RENDERPASSES>"
    L"  <LIGHT_PARAMS LIGHTS_ON=\"1\" AUTO_SWITCH_LIGHTS=\"0\" LIGHT_TYPE=\"12\">"
    L"   <LIGHT_ATTACH NAME=\"Bulb\" LIGHT_NAME=\"Warm\" LIGHT_ON=\"0.75 0.1\" LIGHT_OFF=\"0.25\">"
    L"    <POSITION X=\"0\" Y=\"3\" Z=\"0\"/></LIGHT_ATTACH>"
    L"  </LIGHT_PARAMS>"
    L"  <CAMERA_ATTACH NAME=\"Front\"><POSITION X=\"0\" Y=\"1\" Z=\"-4\"/></CAMERA_ATTACH>"
    L"  <CAMERA_ATTACH NAME=\"Top\"/>"
    L" </BASE_DATA>"
    L" <MESH_DATA NAME=\"box\" REFLECTION_AMOUNT=\"0.5\" BUMP_AMOUNT=\"0.2\" PARALLAX_AMOUNT=\"0.03 0.01\""
    L"  PARALLAX_SAMPLES=\"8 32\" PARALLAX_LOD=\"3\" SPECULAR_AMOUNT=\"0.3\" SPECULAR_POWER=\"32\""
    L"  EMISSIVE_AMOUNT=\"0.8\" SWITCH_EMISSIVE_OFF=\"1\" SHADOW_RECEIVE=\"0.25\" TAKE_SPECULAR_PARAMS=\"1\"/>"
    L" <TEXTURES USE_STANDARD_ENV=\"1\"/>"
    L"</OBJEKT>";

std::unique_ptr<MeshObjekt, void (*)(MeshObjekt*)> meshFrom(const XMLNode& element)
{
    // The mesh must be listed before the object is built, because the constructor looks up the
    // name from MESH_DATA.
    MeshObjektTest::listBoxMesh(L"box");
    // The object is counted by references, so the pointer's deleter gives back the one from `new`
    // and does not delete directly.
    return {new MeshObjekt(element, nullptr), [](MeshObjekt* o) { o->release(); }};
}

TEST(ObjektWriterTest, AWrittenMeshObjectReadsBackAsTheSameObjectAndWritesTheSameElement)
{
    // The first object comes from the text above, the second from what the first one wrote.
    // Comparing the two shows a loss in writing; the checks against fixed numbers also show a
    // value that the reader dropped both times.
    auto first = meshFrom(writerElement(kFullObject));
    const XMLNode written = saved(*first);
    auto second = meshFrom(written);
    const MeshObjekt& a = *first;
    const MeshObjekt& b = *second;

    EXPECT_EQ(b.getName(), L"Lamp");
    EXPECT_EQ(b.getMesh(), a.getMesh());
    EXPECT_TRUE(b.isFarDistEnabled());
    // The text gives a flag and two distances, but the object keeps four values, so all four are
    // compared.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(b.getFadeDistances()[i], a.getFadeDistances()[i]) << i;
    EXPECT_EQ(b.isTransparent(), a.isTransparent());
    EXPECT_EQ(b.getAlpha(), 0.25f);
    EXPECT_EQ(b.getMaskColor(), a.getMaskColor());
    EXPECT_EQ(b.getBillboardMode(), 1);
    EXPECT_EQ(b.getMoveWithCameraMode(), 2);
    EXPECT_EQ(b.getPriority(), -3);
    EXPECT_FALSE(b.getInsertInSceneGraph());
    EXPECT_EQ(b.getBasePosition(), a.getBasePosition()) << "every digit of 1234.567 is kept";
    EXPECT_EQ(b.getScale(), a.getScale());
    // Angles go in and a quaternion is kept, so the written form passes through a conversion and
    // may differ in the last digits.
    EXPECT_NEAR(b.getRotation().x, a.getRotation().x, 1e-7f);
    EXPECT_NEAR(b.getRotation().w, a.getRotation().w, 1e-7f);
    EXPECT_TRUE(b.getRenderPassDefault());
    // The path selects the depth: the object is in the Shadow pass itself, while the CAST entry
    // below it is switched off.
    EXPECT_TRUE(b.isInRenderPass({L"Shadow"}));
    EXPECT_FALSE(b.isInRenderPass({L"Shadow", L"CAST"}));
    ASSERT_EQ(b.getRenderPassNodes().size(), 2u);
    EXPECT_EQ(b.getRenderPassNodes()[1].passName, L"Two words");
    EXPECT_TRUE(b.isLightsOn());
    EXPECT_FALSE(b.isLightsManaged());
    EXPECT_EQ(b.getLightType(), 12u) << "the light type is read and written in decimal";
    ASSERT_EQ(b.getLightAttachPointCount(), 1u);
    const BaseObjekt::LightAttachPoint& light = *b.getLightAttachPoint(0);
    EXPECT_EQ(light.getName(), L"Bulb");
    EXPECT_EQ(light.getLightName(), L"Warm");
    EXPECT_EQ(light.getBaseOnTime(), 0.75f);
    EXPECT_EQ(light.getOnSpread(), 0.1f);
    EXPECT_EQ(light.getBaseOffTime(), 0.25f);
    EXPECT_EQ(light.getPosition(), D3DXVECTOR3(0, 3, 0));
    ASSERT_EQ(b.getCameraAttachPointCount(), 2u);
    EXPECT_EQ(b.getCameraAttachPoint(0)->getName(), L"Front");
    EXPECT_EQ(b.getCameraAttachPoint(0)->getPosition(), D3DXVECTOR3(0, 1, -4));
    EXPECT_TRUE(b.getUseStandardEnvironment());

    EXPECT_EQ(b.getReflectionAmount(), 0.5f);
    EXPECT_EQ(b.getBumpAmount(), 0.2f);
    EXPECT_EQ(b.getParallaxAmount()[1], 0.01f);
    EXPECT_EQ(b.getParallaxMinSamples(), 8);
    EXPECT_EQ(b.getParallaxMaxSamples(), 32);
    EXPECT_EQ(b.getParallaxLod(), 3);
    EXPECT_EQ(b.getSpecularAmount(), 0.3f);
    EXPECT_EQ(b.getSpecularPower(), 32.0f);
    EXPECT_EQ(b.getLoadedEmissive(), 0.8f);
    EXPECT_TRUE(b.getSwitchEmissiveOff());
    EXPECT_TRUE(b.getTakeSpecularParams());
    // The file's 0.25 is turned round on reading: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(b.getShadow(), 0.75f);

    // Compares the elements as a whole, so keys that have no check of their own above are covered
    // too.
    EXPECT_EQ(dumpXML(saved(*second)), dumpXML(written)) << "a second save writes the same element";
}

TEST(ObjektWriterTest, TheBaseWritesItsKeysInTheirFormsAndTheMeshMarksItsType)
{
    // The mesh name is not a listed one, so the object is built without a mesh and later writes no
    // name for it.
    auto plain = meshFrom(writerElement(L"<OBJEKT NAME=\"Plain\"><MESH_DATA NAME=\"nothing known\"/></OBJEKT>"));
    plain->setMaskColor(D3DXCOLOR(1.0f, 0.5f, 0.0f, 1.0f));
    const XMLNode element = saved(*plain);
    const XMLNode* base = element.getChild(L"BASE_DATA");
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(writtenAttribute(&element, L"TYPE"), L"MESH");
    EXPECT_EQ(element.getAttributeCount(), 2u) << "the mesh sets the base's TYPE, it adds none";
    // Each channel is scaled to 255 and rounded, alpha first: 0.5 becomes 127.5, then 128, which
    // is 80 in hexadecimal.
    EXPECT_EQ(writtenAttribute(base, L"MASK_COLOR"), L"ffff8000");
    EXPECT_EQ(writtenAttribute(base, L"TRANSPARENT"), L"0");
    EXPECT_EQ(base->getChildCount(L"CAMERA_ATTACH"), 0u) << "the default camera point is not written";
    EXPECT_EQ(writtenAttribute(base, L"EFFECT"), L"<none>");
    EXPECT_EQ(writtenAttribute(base->getChild(L"LIGHT_PARAMS"), L"LIGHT_TYPE"), L"0");
    EXPECT_EQ(writtenAttribute(element.getChild(L"MESH_DATA"), L"NAME"), L"<none>") << "no mesh, no name";
    EXPECT_EQ(element.getChild(L"MESH_DATA")->getChildCount(L"DAMAGE_PARAMS"), 0u);
    EXPECT_EQ(element.getChildCount(L"TEXTURES"), 1u);

    // The far distances: flag 0, then 0, 0 and the largest float twice, each read back exactly.
    auto again = meshFrom(element);
    EXPECT_FALSE(again->isFarDistEnabled());
    EXPECT_EQ(again->getFadeDistances()[2], FLT_MAX);
    EXPECT_EQ(again->getFadeDistances()[3], FLT_MAX);
    // Eight bits per channel do not hold 0.5 exactly: green comes back as 128 / 255, about 0.502.
    EXPECT_EQ(again->getMaskColor(), D3DXCOLOR(1.0f, 128 * 0.003921569f, 0.0f, 1.0f));
}

TEST(ObjektWriterTest, ACameraPointNamedDefaultThatTheDataPlacedIsWritten)
{
    // The name DEFAULT alone must not keep a point out of the file. The untouched default point is
    // skipped, but this one has a position from the data and would be lost on the next load.
    auto placed = meshFrom(writerElement(L"<OBJEKT NAME=\"P\"><BASE_DATA>"
                                         L"<CAMERA_ATTACH NAME=\"DEFAULT\"><POSITION X=\"0\" Y=\"1\" Z=\"0\"/>"
                                         L"</CAMERA_ATTACH></BASE_DATA></OBJEKT>"));
    auto again = meshFrom(saved(*placed));
    ASSERT_EQ(again->getCameraAttachPointCount(), 1u);
    EXPECT_EQ(again->getCameraAttachPoint(0)->getPosition(), D3DXVECTOR3(0, 1, 0));
}

TEST(ObjektWriterTest, EmissiveIsWrittenAsItIsNowAndTheBaseAloneWritesAnEmptyType)
{
    auto lamp = meshFrom(writerElement(kFullObject));
    // The object loaded 0.8 and is set to switch its emissive off with its lights, so the present
    // value at the save is 0 and the loaded one is not written.
    lamp->switchLightsOff();
    EXPECT_EQ(writtenAttribute(saved(*lamp).getChild(L"MESH_DATA"), L"EMISSIVE_AMOUNT"), L"0");

    WorldTest::TestObjekt thing(L"Thing");
    const XMLNode element = saved(thing);
    // The attribute is there but empty: the base writes the key, and the mesh object puts its own
    // type into it.
    EXPECT_EQ(writtenAttribute(&element, L"TYPE"), L"");
    EXPECT_EQ(element.getChildCount(L"MESH_DATA"), 0u);
}

TEST(ObjektWriterTest, TheTransformRecordHoldsTheEffectivePlace)
{
    WorldTest::TestObjekt rock(L"Rock");
    rock.setPosition(D3DXVECTOR3(1, 2, 3));
    XMLNode record(L"INSTANZ");
    ObjektManager::writeTransform(&record, &rock);
    // A null object is skipped: the dump below still shows one name and one set of children, those
    // of the first call.
    ObjektManager::writeTransform(&record, nullptr);
    // The rotation is written as a quaternion, unlike the yaw, pitch and roll that the object
    // files above hold.
    EXPECT_EQ(dumpXML(record), L"INSTANZ(NAME=\"Rock\", POSITION(X=\"1\", Y=\"2\", Z=\"3\"), "
                               L"ROTATION_QUAT(X=\"0\", Y=\"0\", Z=\"0\", W=\"1\"), SCALE(X=\"1\", Y=\"1\", Z=\"1\"))");
}

} // namespace

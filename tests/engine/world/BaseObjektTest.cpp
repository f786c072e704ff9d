// Tests of the world object base through a small kind with a unit cube as its own box: the
// "BASE_DATA" block (good, missing, refused and bad values), copies, the transform setters with
// their signals, a mirrored matrix, the world box and sphere, and the placement for a camera
// (billboards, riding with the camera, distance, far-distance cut-off).

#include "engine/core/Text.h"
#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/world/BaseObjekt.h"
#include "tests/engine/core/LogCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Lanthorn;

namespace {

// A kind whose own box is the cube from -1 to 1 and whose own sphere is the one around it.
class CubeObjekt : public BaseObjekt {
public:
    // The owner is null unless a test gives one; the copy test passes a made-up address to see it
    // carried over.
    explicit CubeObjekt(const XMLNode& element, ObjektManager* owner = nullptr) : BaseObjekt(element, owner) {}
    BaseObjekt* clone() const override { return new CubeObjekt(*this); }
    // Hands the cube in local space to the base, which places it with the world matrix. With a
    // scale of 2 and a position of 5 on x, the sides at -1 and 1 land at 3 and 7.
    void calcBoundingBox() override { calcBoundingBoxFrom(AABB(D3DXVECTOR3(-1, -1, -1), D3DXVECTOR3(1, 1, 1))); }
    // The centre lies one unit along z rather than at the origin, so that scaling has something to
    // move: with a z scale of 3 and a position of 5 on x it becomes (5, 0, 3).
    void calcBoundingSphere() override { calcBoundingSphereFrom(BoundingSphere(D3DXVECTOR3(0, 0, 1), 2.0f)); }
};

// The object of an "OBJEKT" element given as text.
std::unique_ptr<CubeObjekt> objectFrom(const std::wstring& text)
{
    // The element lives only as long as this call, while the object is returned, so the tests see
    // just what construction read from it.
    XMLNode element;
    EXPECT_TRUE(readXML(element, text, 1)) << toNarrow(text);
    return std::make_unique<CubeObjekt>(element);
}

// An object whose "BASE_DATA" element has the attributes and children given.
std::unique_ptr<CubeObjekt> objectWithBaseData(const std::wstring& attributes, const std::wstring& children)
{
    // The attributes go into the BASE_DATA tag and the children between its tags, so rows can give
    // either or both. Objects made here are named "Box".
    return objectFrom(L"<OBJEKT NAME=\"Box\"><BASE_DATA " + attributes + L">" + children + L"</BASE_DATA></OBJEKT>");
}

void expectVectorNear(const D3DXVECTOR3& actual, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Compares component by component. A quaternion and its negative are the same turn but do not
// match here, so the expected signs count as well.
void expectQuaternionNear(const D3DXQUATERNION& actual, float x, float y, float z, float w, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
    EXPECT_NEAR(actual.w, w, tolerance);
}

void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << row << "," << column;
}

// A camera at the eye looking at the target.
std::unique_ptr<LookAtCamera> cameraAt(const D3DXVECTOR3& eye, const D3DXVECTOR3& target)
{
    auto camera = std::make_unique<LookAtCamera>(L"Eye");
    camera->setEyePosition(eye);
    camera->setLookAt(target);
    // The setters above only give the eye and the target; the tests read the view matrix and its
    // inverse straight away, so both are brought up to date here.
    camera->updateMatrices();
    return camera;
}

// Writes down the object's change signals in order: "position", "scale", "rotation", "transform".
struct SignalLog : has_slots {
    std::vector<std::string> events;
    D3DXVECTOR3 lastPosition{0, 0, 0};
    // The x scale found in the world matrix while the scale signal is being sent, which shows
    // whether listeners run before or after the matrix is rebuilt.
    float worldScaleAtScaleSignal = 0.0f;

    // The lambdas capture this, so a log must stay at its address while it is connected. Events
    // from several objects would mix in one list, so each log listens to one object.
    void listen(BaseObjekt& object)
    {
        object.positionChanged.connect(this, [this](BaseObjekt&, const D3DXVECTOR3& p) {
            events.push_back("position");
            lastPosition = p;
        });
        object.scaleChanged.connect(this, [this](BaseObjekt& o, const D3DXVECTOR3&) {
            events.push_back("scale");
            worldScaleAtScaleSignal = o.getWorldMatrix()._11;
        });
        object.rotationChanged.connect(this, [this](BaseObjekt&, const D3DXQUATERNION&) { events.push_back("rotation"); });
        object.transformChanged.connect(this, [this](BaseObjekt&) { events.push_back("transform"); });
    }
    // Joins the events with single spaces and gives an empty string for none, so that a table row
    // can hold a whole sequence as one literal.
    std::string joined() const
    {
        std::string text;
        for (const std::string& event : events)
            text += (text.empty() ? "" : " ") + event;
        return text;
    }
};

} // namespace

// [SECTION] BASE_DATA

TEST(BaseObjektDataTest, KeysAreReadAsTheBlockDescribesThem)
{
    // Despite its name this is about 1/255, which turns a colour byte into a share of 1: 128 gives
    // about 0.502. The colour is compared exactly, so the expectation uses the factor itself.
    const float third = 0.003921569f;
    struct Case {
        const wchar_t* attributes;
        const wchar_t* children;
        // A std::function rather than a plain function pointer, because a row may capture a local
        // value, as the mask colour row does.
        std::function<void(CubeObjekt&)> check;
    };
    // A missing element and a missing coordinate differ: without SCALE the scale is (1, 1, 1), but
    // a SCALE with only X="2" gives (2, 0, 0), since each coordinate left out counts as 0.
    const Case cases[] = {
        {L"", L"", [](CubeObjekt& o) {
             EXPECT_EQ(o.getName(), L"Box");
             EXPECT_EQ(o.getScale(), D3DXVECTOR3(1, 1, 1));
             EXPECT_EQ(o.getRotation(), D3DXQUATERNION(0, 0, 0, 1));
             EXPECT_FALSE(o.isFarDistEnabled());
             // FLT_MAX in this slot stands for a distance that is never reached.
             EXPECT_EQ(o.getFadeDistances()[2], FLT_MAX);
             EXPECT_EQ(o.getMaskColor(), D3DXCOLOR(1, 1, 1, 1));
             EXPECT_TRUE(o.getInsertInSceneGraph());
             EXPECT_FALSE(o.getRenderPassDefault());
         }},
        {L"", L"<SCALE X=\"2\"/>", [](CubeObjekt& o) { EXPECT_EQ(o.getScale(), D3DXVECTOR3(2, 0, 0)); }},
        {L"", L"<POSITION Y=\"-3.5\"/>", [](CubeObjekt& o) {
             // The base position and the effective one agree as long as there is no camera offset.
             // The world matrix is already built when construction ends; _42 is its y translation.
             EXPECT_EQ(o.getBasePosition(), D3DXVECTOR3(0, -3.5f, 0));
             EXPECT_EQ(o.getPosition(), D3DXVECTOR3(0, -3.5f, 0));
             EXPECT_EQ(o.getWorldMatrix()._42, -3.5f);
         }},
        {L"FAR_DIST=\"1 50 80\"", L"", [](CubeObjekt& o) {
             // The first number is the switch and the two that follow go to the last two slots,
             // giving {0, 0, 50, 80}. Switching the far distance on also makes the object count as
             // transparent, although its alpha is still 1.
             EXPECT_TRUE(o.isFarDistEnabled());
             const float* d = o.getFadeDistances();
             EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{0, 0, 50, 80}));
             EXPECT_TRUE(o.isTransparent());
             EXPECT_TRUE(o.isDrawable());
         }},
        {L"FAR_DIST=\"1 10\"", L"", [](CubeObjekt& o) {
             // A single distance goes to the first slot, not the last, so the object still has no
             // cut-off.
             const float* d = o.getFadeDistances();
             EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{10, 0, FLT_MAX, FLT_MAX}));
         }},
        {L"FAR_DIST=\"0  1 2 3 4 5\"", L"", [](CubeObjekt& o) {
             // The double space is skipped, the four numbers after the switch fill the slots and
             // the fifth is dropped. They are stored even though the switch is 0.
             EXPECT_FALSE(o.isFarDistEnabled());
             EXPECT_FALSE(o.isTransparent());
             const float* d = o.getFadeDistances();
             EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{1, 2, 3, 4}));
         }},
        {L"MASK_COLOR=\"80FF0000\"", L"", [third](CubeObjekt& o) {
             // The digits are alpha, red, green, blue: 80 is the alpha of 128 and FF the full red.
             EXPECT_EQ(o.getMaskColor(), D3DXCOLOR(255 * third, 0, 0, 128 * third));
         }},
        {L"TRANSPARENT=\"1\" ALPHA=\"1.5\" PRIORITY=\"-2\" BILLBOARD=\"2\" MOVE_WITH_CAMERA=\"1\" "
         L"INSERT_IN_SCENEGRAPH=\"0\"",
         L"", [](CubeObjekt& o) {
             // TRANSPARENT="1" counts even with an alpha that is not below 1. The attribute is not
             // limited to the range 0 to 1, unlike a value given to setAlpha.
             EXPECT_TRUE(o.isTransparent());
             EXPECT_EQ(o.getAlpha(), 1.5f) << "taken as written";
             EXPECT_EQ(o.getPriority(), -2);
             EXPECT_EQ(o.getBillboardMode(), 2);
             EXPECT_EQ(o.getMoveWithCameraMode(), 1);
             EXPECT_FALSE(o.getInsertInSceneGraph());
         }},
        {L"ALPHA=\"0.5\"", L"", [](CubeObjekt& o) { EXPECT_TRUE(o.isTransparent()); }},
        {L"", L"<ROTATION YAW=\"90\"/><ROTATION_QUAT X=\"0\" Y=\"0\" Z=\"2\" W=\"2\"/>", [](CubeObjekt& o) {
             // ROTATION_QUAT wins over ROTATION and is brought to length 1: (0, 0, 2, 2) has
             // length sqrt(8), so both parts become sqrt(0.5).
             expectQuaternionNear(o.getRotation(), 0, 0, std::sqrt(0.5f), std::sqrt(0.5f));
         }},
        {L"", L"<ROTATION_EULER HEADING=\"90\"/>", [](CubeObjekt& o) {
             // Heading turns about y, and a turn of 90 degrees has the sine and cosine of 45
             // degrees as its parts.
             expectQuaternionNear(o.getRotation(), 0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
         }},
        {L"", L"<ROTATION_EULER BANK=\"90\"/><ROTATION YAW=\"90\"/>", [](CubeObjekt& o) {
             // ROTATION_EULER wins over ROTATION although it comes first in the text. The bank
             // shows in x; had the yaw won, the number would stand in y.
             expectQuaternionNear(o.getRotation(), std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
         }},
        {L"", L"<CAMERA_ATTACH NAME=\"Front\"><POSITION Z=\"-4\"/></CAMERA_ATTACH><CAMERA_ATTACH NAME=\"Top\"/>",
         [](CubeObjekt& o) {
             // Listed points take the place of the "DEFAULT" one, so the count is two and not
             // three. An index past the end gives null.
             ASSERT_EQ(o.getCameraAttachPointCount(), 2u);
             EXPECT_EQ(o.getCameraAttachPoint(0)->getName(), L"Front");
             EXPECT_EQ(o.getCameraAttachPoint(0)->getPosition(), D3DXVECTOR3(0, 0, -4));
             EXPECT_EQ(o.getCameraAttachPoint(1)->getName(), L"Top");
             EXPECT_EQ(o.getCameraAttachPoint(2), nullptr);
         }},
        {L"",
         L"<LIGHT_PARAMS LIGHTS_ON=\"1\" AUTO_SWITCH_LIGHTS=\"0\" LIGHT_TYPE=\"101\">"
         L"<LIGHT_ATTACH NAME=\"L1\" LIGHT_NAME=\"Lamp\" LIGHT_ON=\"0.75 0.1\" LIGHT_OFF=\"0.25\"/>"
         L"<LIGHT_ATTACH NAME=\"L2\"/></LIGHT_PARAMS>",
         [](CubeObjekt& o) {
             EXPECT_TRUE(o.isLightsOn());
             EXPECT_FALSE(o.isLightsManaged());
             // Read as hexadecimal the same digits would give 257.
             EXPECT_EQ(o.getLightType(), 101u) << "decimal";
             ASSERT_EQ(o.getLightAttachPointCount(), 2u);
             const BaseObjekt::LightAttachPoint* lamp = o.getLightAttachPoint(0);
             EXPECT_EQ(lamp->getName(), L"L1");
             EXPECT_EQ(lamp->getLightName(), L"Lamp");
             // LIGHT_ON and LIGHT_OFF hold a time and then a spread. A spread left out is 0, while
             // an attribute left out altogether keeps the default time, 3.5 for on and 1.5 for
             // off, as the second point shows.
             EXPECT_EQ(lamp->getOnTime(), 0.75f);
             EXPECT_EQ(lamp->getOnSpread(), 0.1f);
             EXPECT_EQ(lamp->getOffTime(), 0.25f);
             EXPECT_EQ(lamp->getOffSpread(), 0.0f);
             EXPECT_FALSE(lamp->isSwitchedOn());
             EXPECT_EQ(o.getLightAttachPoint(1)->getOnTime(), 3.5f);
             EXPECT_EQ(o.getLightAttachPoint(1)->getOffTime(), 1.5f);
             // Without a CAMERA_ATTACH element the object still has one camera point.
             EXPECT_EQ(o.getCameraAttachPointCount(), 1u);
         }},
        {L"", L"<RENDERPASSES DEFAULT=\"1\"><Shadow><CAST ENABLED=\"0\"/></Shadow><B PASS=\"Water\"/></RENDERPASSES>",
         [](CubeObjekt& o) {
             // Nodes keep their order and nesting. The pass name comes from PASS where it is
             // given, so the element B stands for "Water".
             EXPECT_TRUE(o.getRenderPassDefault());
             ASSERT_EQ(o.getRenderPassNodes().size(), 2u);
             EXPECT_EQ(o.getRenderPassNodes()[0].passName, L"Shadow");
             ASSERT_EQ(o.getRenderPassNodes()[0].children.size(), 1u);
             EXPECT_FALSE(o.getRenderPassNodes()[0].children[0].enabled);
             EXPECT_EQ(o.getRenderPassNodes()[1].passName, L"Water");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(toNarrow(std::wstring(c.attributes) + L" " + c.children));
        std::unique_ptr<CubeObjekt> object = objectWithBaseData(c.attributes, c.children);
        // A failed ASSERT inside a check returns from that lambda alone, so the remaining rows
        // still run.
        c.check(*object);
    }
}

TEST(BaseObjektDataTest, ElementWithoutBaseDataGivesTheDefaults)
{
    // TEXTURES stands beside BASE_DATA, not inside it, so it has to be read even when that block
    // is missing.
    std::unique_ptr<CubeObjekt> object = objectFrom(L"<OBJEKT TYPE=\"MESH\"><TEXTURES USE_STANDARD_ENV=\"1\"/></OBJEKT>");
    EXPECT_EQ(object->getName(), std::to_wstring(object->getId())) << "unnamed: named after its id";
    EXPECT_EQ(object->getPosition(), D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(object->getScale(), D3DXVECTOR3(1, 1, 1));
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(object->getWorldMatrix(), identity);
    // The count is asserted first, because the next line uses the point without checking it for
    // null.
    ASSERT_EQ(object->getCameraAttachPointCount(), 1u);
    EXPECT_EQ(object->getCameraAttachPoint(0)->getName(), L"DEFAULT");
    EXPECT_TRUE(object->isDrawable());
    EXPECT_FALSE(object->isTransparent());
    EXPECT_TRUE(object->getUseStandardEnvironment()) << "TEXTURES is read without BASE_DATA";
    EXPECT_EQ(object->getEffect(), nullptr);
    EXPECT_EQ(object->getCollectStamp(), BaseObjekt::kNeverStamped);
    EXPECT_EQ(object->getLightStamp(), BaseObjekt::kNeverStamped);
    EXPECT_FALSE(object->isInRenderPass({L"Standard"}));
}

TEST(BaseObjektDataTest, ValuesThatAreNoFiniteNumbersOrUnknownNamesAreRefusedAndLogged)
{
    DefaultLogThresholds thresholds;
    LogCapture log;
    // Names the file that the log messages begin with. It has to be in place before the object is
    // built, since the values are read, and refused, during construction.
    ObjektReadScope scope(L"scene.obj");
    // The line breaks in the text matter: the expected messages carry the line of their element,
    // such as 2 for BASE_DATA and 9 for TEXTURES, so adding or removing a line shifts them.
    std::unique_ptr<CubeObjekt> object = objectFrom(L"<OBJEKT NAME=\"Odd\">\n"
                                                    L"<BASE_DATA ALPHA=\"nan\" FAR_DIST=\"1 inf 80\" "
                                                    L"PRIORITY=\"high\" EFFECT=\"NoSuchBundle\">\n"
                                                    L"<POSITION X=\"inf\" Y=\"2\" Z=\"-nan\"/>\n"
                                                    L"<SCALE X=\"1e999\" Y=\"1\" Z=\"1\"/>\n"
                                                    L"<ROTATION YAW=\"nan\" PITCH=\"90\"/>\n"
                                                    L"<ROTATION_QUAT X=\"0\" Y=\"0\" Z=\"0\" W=\"0\"/>\n"
                                                    L"<LIGHT_PARAMS><LIGHT_ATTACH LIGHT_ON=\"nan 0.5\"/></LIGHT_PARAMS>\n"
                                                    L"</BASE_DATA>\n"
                                                    L"<TEXTURES TEX_SKY=\"NoSuchCube\" USE_STANDARD_ENV=\"1\"/>\n"
                                                    L"</OBJEKT>");
    EXPECT_EQ(object->getAlpha(), 1.0f);
    const float* d = object->getFadeDistances();
    // A refused number still takes up its place: inf leaves FLT_MAX in the third slot and 80 goes
    // to the fourth. The object keeps a cut-off although one of its distances was bad.
    EXPECT_EQ(std::vector<float>(d, d + 4), (std::vector<float>{0, 0, FLT_MAX, 80}));
    EXPECT_TRUE(object->isFarDistEnabled());
    EXPECT_EQ(object->getPriority(), 0);
    EXPECT_EQ(object->getEffectBundle(), nullptr);
    EXPECT_EQ(object->getPosition(), D3DXVECTOR3(0, 2, 0)) << "a refused coordinate is missing: 0";
    // 1e999 is too large for a float and is refused like inf, so x counts as missing and becomes
    // 0.
    EXPECT_EQ(object->getScale(), D3DXVECTOR3(0, 1, 1));
    // The quaternion of zeros has no direction and is passed over, so ROTATION decides. There the
    // bad yaw counts as 0 and the pitch of 90 degrees about x remains.
    expectQuaternionNear(object->getRotation(), std::sqrt(0.5f), 0, 0, std::sqrt(0.5f));
    // Only the bad number falls back: the time takes its default of 3.5 and the spread of 0.5
    // beside it is kept.
    EXPECT_EQ(object->getLightAttachPoint(0)->getOnTime(), 3.5f);
    EXPECT_EQ(object->getLightAttachPoint(0)->getOnSpread(), 0.5f);
    EXPECT_EQ(object->getSkyTexture(), nullptr);
    EXPECT_FALSE(object->getUseStandardEnvironment()) << "TEX_SKY decides, found or not";
    // With the bad numbers refused as they were read, none of them may have reached the matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(std::isfinite(object->getWorldMatrix().m[row][column]));

    // Searches for parts of the log, so other text around them is allowed. The full log is printed
    // when one is not found.
    for (const char* expected :
         {"scene.obj:2: BASE_DATA ALPHA \"nan\"", "scene.obj:2: BASE_DATA FAR_DIST \"inf\"",
          "scene.obj:2: BASE_DATA EFFECT: no effect bundle named \"NoSuchBundle\"", "scene.obj:3: POSITION X \"inf\"",
          "scene.obj:3: POSITION Z \"-nan\"", "scene.obj:4: SCALE X \"1e999\"", "scene.obj:5: ROTATION YAW \"nan\"",
          "scene.obj:6: ROTATION_QUAT has no direction", "scene.obj:7: LIGHT_ATTACH LIGHT_ON \"nan\"",
          "scene.obj:9: TEXTURES TEX_SKY: no cube texture named \"NoSuchCube\""})
        EXPECT_NE(log.text.find(expected), std::string::npos) << expected << "\n" << log.text;
}

TEST(BaseObjektDataTest, ReadScopesNestAndNameTheDefaultOutsideAny)
{
    // Checked before and after the scopes, because the current file is shared state: each scope
    // has to put back the name it found, not the default.
    EXPECT_EQ(ObjektReadScope::currentFile(), L"object file");
    {
        ObjektReadScope outer(L"a.obj");
        {
            ObjektReadScope inner(L"b.obj");
            EXPECT_EQ(ObjektReadScope::currentFile(), L"b.obj");
        }
        EXPECT_EQ(ObjektReadScope::currentFile(), L"a.obj");
    }
    EXPECT_EQ(ObjektReadScope::currentFile(), L"object file");
}

// [SECTION] Copies and destruction

TEST(BaseObjektCopyTest, CloneKeepsThePlaceAndDataButNoConnectionsOrSceneGraph)
{
    XMLNode element;
    ASSERT_TRUE(readXML(element,
                        L"<OBJEKT NAME=\"Box\"><BASE_DATA PRIORITY=\"3\" FAR_DIST=\"1 5 9\">"
                        L"<POSITION X=\"1\" Y=\"2\" Z=\"3\"/><RENDERPASSES><Main/></RENDERPASSES>"
                        L"<CAMERA_ATTACH NAME=\"Front\"/><LIGHT_PARAMS><LIGHT_ATTACH LIGHT_NAME=\"Lamp\"/></LIGHT_PARAMS>"
                        L"</BASE_DATA></OBJEKT>",
                        1));
    ObjektManager* owner = reinterpret_cast<ObjektManager*>(0x30); // only compared, never called
    auto source = std::make_unique<CubeObjekt>(element, owner);
    // These two addresses are made up and serve only to be non-null. With null here, the checks
    // that the copy has neither would hold even if clone copied the pointers.
    source->setSceneGraph(reinterpret_cast<SceneGraph*>(0x10));
    source->setOctreeNode(reinterpret_cast<OctreeNode*>(0x20));
    SignalLog log;
    // Connected before the clone is made, so that connections wrongly carried over would show up
    // when the copy moves.
    log.listen(*source);

    BaseObjekt* copy = source->clone();
    EXPECT_NE(copy->getId(), source->getId());
    EXPECT_EQ(copy->getName(), L"Box");
    EXPECT_EQ(copy->getPosition(), D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(copy->getWorldMatrix(), source->getWorldMatrix());
    EXPECT_EQ(copy->getOwner(), owner);
    EXPECT_EQ(copy->getPriority(), 3);
    EXPECT_EQ(copy->getFadeDistances()[3], 9.0f);
    EXPECT_TRUE(copy->isInRenderPass({L"Main"}));
    EXPECT_EQ(copy->getSceneGraph(), nullptr);
    EXPECT_EQ(copy->getOctreeNode(), nullptr);
    EXPECT_EQ(copy->getInstanceMaster(), source.get()) << "a copy is drawn through its source";
    // The count is asserted before the points are used. The source and the copy must have
    // different point objects, because each set follows the world matrix of its own object.
    ASSERT_EQ(copy->getCameraAttachPointCount(), 1u);
    EXPECT_NE(copy->getCameraAttachPoint(0), source->getCameraAttachPoint(0)) << "deep copies";
    EXPECT_EQ(copy->getCameraAttachPoint(0)->getName(), L"Front");
    ASSERT_EQ(copy->getLightAttachPointCount(), 1u);
    EXPECT_NE(copy->getLightAttachPoint(0), source->getLightAttachPoint(0));
    EXPECT_EQ(copy->getLightAttachPoint(0)->getLightName(), L"Lamp");

    // The copy's own moves reach its points, not the source's listeners.
    EXPECT_TRUE(copy->setPosition(D3DXVECTOR3(4, 5, 6)));
    EXPECT_TRUE(log.events.empty());
    // The move handed the copy's new world matrix on to its own point.
    EXPECT_EQ(copy->getCameraAttachPoint(0)->getParentMatrix(), copy->getWorldMatrix());
    EXPECT_EQ(source->getPosition(), D3DXVECTOR3(1, 2, 3));
    // clone returned a raw pointer, so the copy is released by hand. The source, its instance
    // master, is still alive then and is destroyed at the end of the test.
    copy->release();
}

TEST(BaseObjektCopyTest, DestructionReleasesThePointsBeforeTheObjectAnnouncesItsEnd)
{
    XMLNode element;
    ASSERT_TRUE(readXML(element, L"<OBJEKT NAME=\"Gone\"/>", 1));
    // Held by a raw pointer because release() has to end it in the middle of the test, while the
    // event list and the listener still exist to record what happens.
    auto* object = new CubeObjekt(element);
    std::vector<std::string> events;
    has_slots listener;
    object->getCameraAttachPoint(0)->onDestroyed.connect(&listener, [&](NamedObject*) { events.push_back("point"); });
    object->onDestroyed.connect(&listener, [&](NamedObject* gone) {
        events.push_back("object");
        // The name must still be readable while the object announces its end.
        EXPECT_EQ(gone->getName(), L"Gone");
    });
    object->transformChanged.connect(&listener, [&](BaseObjekt&) { events.push_back("transform"); });
    object->setPosition(D3DXVECTOR3(1, 0, 0));
    object->release();
    // The single "transform" comes from the move; destruction adds none. A listener that hears of
    // the object's end can count on its points being gone already.
    EXPECT_EQ(events, (std::vector<std::string>{"transform", "point", "object"}));
}

// [SECTION] Transforms

TEST(BaseObjektTransformTest, SettersSignalInOrderOnlyWhenTheValueChanges)
{
    // `change` applies one setter to a fresh object; `changed` is the value it should return and
    // also whether the world matrix should differ afterwards.
    struct Case {
        std::function<bool(BaseObjekt&)> change;
        bool changed;
        const char* events;
    };
    const D3DXQUATERNION quarter(0, std::sqrt(0.5f), 0, std::sqrt(0.5f));
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, float(D3DX_PI / 2));
    // Scales by 2 and moves by 5 along x without turning, so setTransform should announce the
    // position and the scale but no rotation.
    D3DXMATRIX moveAndGrow;
    D3DXMatrixScaling(&moveAndGrow, 2, 2, 2);
    moveAndGrow._41 = 5;
    const float nan = std::nanf("");
    // Each row starts from a new object at the origin with scale 1 and no turn, so setting exactly
    // those values is no change. Numbers that are not finite are refused the same way: false is
    // returned and no signal is sent. setTransform sends "transform" after each part that changed,
    // not once at the end.
    const Case cases[] = {
        {[](BaseObjekt& o) { return o.setPosition(D3DXVECTOR3(1, 2, 3)); }, true, "position transform"},
        {[](BaseObjekt& o) { return o.setPosition(D3DXVECTOR3(0, 0, 0)); }, false, ""},
        {[](BaseObjekt& o) { return o.setScale(D3DXVECTOR3(2, 1, 1)); }, true, "scale transform"},
        {[](BaseObjekt& o) { return o.setScale(D3DXVECTOR3(1, 1, 1)); }, false, ""},
        {[&](BaseObjekt& o) { return o.setRotationQuaternion(quarter); }, true, "rotation transform"},
        {[](BaseObjekt& o) { return o.setRotationQuaternion(D3DXQUATERNION(0, 0, 0, 1)); }, false, ""},
        {[](BaseObjekt& o) { return o.setRotationYawPitchRoll(D3DXVECTOR3(90, 0, 0)); }, true, "rotation transform"},
        {[](BaseObjekt& o) { return o.setRotationEuler(D3DXVECTOR3(0, 0, 0)); }, false, ""},
        {[&](BaseObjekt& o) { return o.setRotationMatrix(turn); }, true, "rotation transform"},
        {[&](BaseObjekt& o) { return o.setTransform(moveAndGrow); }, true, "position transform scale transform"},
        {[](BaseObjekt& o) {
             D3DXMATRIX identity;
             return o.setTransform(*D3DXMatrixIdentity(&identity));
         },
         false, ""},
        {[&](BaseObjekt& o) { return o.setPosition(D3DXVECTOR3(nan, 0, 0)); }, false, ""},
        {[&](BaseObjekt& o) { return o.setScale(D3DXVECTOR3(1, INFINITY, 1)); }, false, ""},
        {[&](BaseObjekt& o) { return o.setRotationQuaternion(D3DXQUATERNION(0, 0, nan, 1)); }, false, ""},
        {[&](BaseObjekt& o) { return o.setRotationYawPitchRoll(D3DXVECTOR3(nan, 0, 0)); }, false, ""},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index++);
        std::unique_ptr<CubeObjekt> object = objectFrom(L"<OBJEKT/>");
        // A copy rather than a reference, because the object's own matrix changes under the
        // setter.
        const D3DXMATRIX before = object->getWorldMatrix();
        SignalLog log;
        log.listen(*object);
        EXPECT_EQ(c.change(*object), c.changed);
        EXPECT_EQ(log.joined(), c.events);
        EXPECT_EQ(object->getWorldMatrix() != before, c.changed);
    }

    // The scale is announced before the world matrix shows it; the position signal carries
    // the effective position.
    std::unique_ptr<CubeObjekt> object = objectFrom(L"<OBJEKT/>");
    SignalLog log;
    log.listen(*object);
    object->setScale(D3DXVECTOR3(3, 3, 3));
    // While the scale signal runs, the matrix still has the old scale of 1; only after setScale
    // returns does the next line find 3. A listener that needs the new matrix has to use
    // transformChanged.
    EXPECT_EQ(log.worldScaleAtScaleSignal, 1.0f);
    EXPECT_EQ(object->getWorldMatrix()._11, 3.0f);
    object->setPosition(D3DXVECTOR3(0, 1, 0));
    EXPECT_EQ(log.lastPosition, D3DXVECTOR3(0, 1, 0));
}

TEST(BaseObjektTransformTest, WorldMatrixIsScaleThenRotationThenTranslation)
{
    std::unique_ptr<CubeObjekt> object =
        objectWithBaseData(L"", L"<POSITION X=\"10\"/><SCALE X=\"2\" Y=\"1\" Z=\"1\"/><ROTATION YAW=\"90\"/>");
    // The local point (1, 0, 0): scaled to (2, 0, 0), turned a quarter about y to (0, 0, -2),
    // moved to (10, 0, -2).
    D3DXVECTOR3 moved;
    const D3DXVECTOR3 local(1, 0, 0);
    D3DXVec3TransformCoord(&moved, &local, &object->getWorldMatrix());
    expectVectorNear(moved, 10, 0, -2);
    EXPECT_EQ(object->getCameraAttachPoint(0)->getParentMatrix(), object->getWorldMatrix());
    // The point has been given the new parent matrix, but its own world matrix is not worked out
    // yet.
    EXPECT_FALSE(object->getCameraAttachPoint(0)->isWorldCurrent());
}

TEST(BaseObjektTransformTest, RotationReadOutsGiveTheAnglesTheSettersTook)
{
    // One object serves for the whole table, because each setter replaces the rotation completely
    // and nothing carries over between rows.
    std::unique_ptr<CubeObjekt> object = objectWithBaseData(L"", L"");
    struct Case {
        D3DXVECTOR3 yawPitchRoll; // set
        D3DXVECTOR3 expected;     // read back, each in [0, 360)
    };
    // One turn at a time reads back as set.
    const Case cases[] = {
        {{90, 0, 0}, {90, 0, 0}},
        {{-10, 0, 0}, {350, 0, 0}},
        {{0, 30, 0}, {0, 30, 0}},
        {{0, 0, -45}, {0, 0, 315}},
    };
    for (const Case& c : cases) {
        object->setRotationYawPitchRoll(c.yawPitchRoll);
        // Angles come back in the range from 0 up to but not including 360, so -10 reads as 350
        // and -45 as 315.
        const D3DXVECTOR3 read = object->getYawPitchRollDegrees();
        SCOPED_TRACE(testing::Message() << c.yawPitchRoll.x << " " << c.yawPitchRoll.y << " " << c.yawPitchRoll.z);
        expectVectorNear(read, c.expected.x, c.expected.y, c.expected.z, 1e-3f);
    }
    // Heading, attitude and bank come back as set, also at the attitude's pole.
    object->setRotationEuler(D3DXVECTOR3(30, 20, 10));
    const D3DXVECTOR3 euler = object->getEulerDegrees();
    expectVectorNear(euler, 30, 20, 10, 1e-3f);
    object->setRotationEuler(D3DXVECTOR3(40, 90, 0));
    // With an attitude of 90 degrees heading and bank turn about the same axis, so they cannot be
    // told apart and only the attitude is checked.
    EXPECT_NEAR(object->getEulerDegrees().y, 90.0f, 1e-3f);
}

TEST(BaseObjektTransformTest, MirroredMatrixSplitsIntoNegativeScaleAndATrueRotation)
{
    // Mirror x, scale, turn 30 degrees about y, move.
    D3DXMATRIX scaling, rotation, translation;
    D3DXMatrixScaling(&scaling, -2, 3, 4);
    D3DXMatrixRotationY(&rotation, float(D3DX_PI / 6));
    D3DXMatrixTranslation(&translation, 1, 2, 3);
    const D3DXMATRIX mirrored = scaling * rotation * translation;
    // Makes sure that the matrix really mirrors: the determinant is -2 * 3 * 4 = -24, which a turn
    // and a move do not change.
    ASSERT_LT(D3DXMatrixDeterminant(&mirrored), 0.0f);

    std::unique_ptr<CubeObjekt> object = objectFrom(L"<OBJEKT/>");
    SignalLog log;
    log.listen(*object);
    EXPECT_TRUE(object->setTransform(mirrored));
    // The three parts are set one after another, each with its own "transform", so listeners also
    // see matrices that are only partly moved over.
    EXPECT_EQ(log.joined(), "position transform scale transform rotation transform");
    expectVectorNear(object->getPosition(), 1, 2, 3);
    // A mirror can be put on another axis if the rotation changes with it. The split is expected
    // to put it on x, the axis mirrored above, so the scale comes back as it was set.
    expectVectorNear(object->getScale(), -2, 3, 4);
    EXPECT_NEAR(D3DXQuaternionLength(&object->getRotation()), 1.0f, 1e-5f);
    D3DXMATRIX turn;
    D3DXMatrixRotationQuaternion(&turn, &object->getRotation());
    EXPECT_NEAR(D3DXMatrixDeterminant(&turn), 1.0f, 1e-5f) << "a rotation, not a reflection";
    // Put together again, the parts have to give the matrix that was split.
    expectMatrixNear(object->getWorldMatrix(), mirrored, 1e-5f);

    // A matrix with a zero scale or a number that is not finite cannot be split: nothing changes.
    D3DXMATRIX flat = mirrored;
    // Clears the second row, the image of the y axis. Its length is the y scale, and with 0 there
    // is no direction left from which to find a rotation.
    flat._21 = flat._22 = flat._23 = 0.0f;
    D3DXMATRIX broken = mirrored;
    broken._43 = std::nanf("");
    for (const D3DXMATRIX& refused : {flat, broken}) {
        // Emptied for each refused matrix, so that the events of the good transform are not
        // counted.
        log.events.clear();
        EXPECT_FALSE(object->setTransform(refused));
        EXPECT_TRUE(log.events.empty());
        expectMatrixNear(object->getWorldMatrix(), mirrored, 1e-5f);
    }
}

// [SECTION] Bounds and picking

TEST(BaseObjektBoundsTest, BoxAndSphereFollowTheWorldMatrixWhenAsked)
{
    std::unique_ptr<CubeObjekt> object = objectWithBaseData(L"", L"<POSITION X=\"5\"/><SCALE X=\"2\" Y=\"1\" Z=\"1\"/>");
    EXPECT_TRUE(object->isBoundingBoxDirty());
    // The stored box does not compute anything, so before the first getBoundingBox its corners are
    // still zero.
    EXPECT_EQ(object->getStoredBoundingBox().maxCorner, D3DXVECTOR3(0, 0, 0)) << "not computed yet";
    const AABB& box = object->getBoundingBox();
    EXPECT_FALSE(object->isBoundingBoxDirty());
    // The cube reaches 1 to each side, doubled to 2 on x by the scale and then moved by 5, which
    // gives 3 to 7.
    expectVectorNear(box.minCorner, 3, -1, -1);
    expectVectorNear(box.maxCorner, 7, 1, 1);

    // A turn of 45 degrees about y widens the box to the turned corners.
    object->setRotationYawPitchRoll(D3DXVECTOR3(45, 0, 0));
    EXPECT_TRUE(object->isBoundingBoxDirty());
    EXPECT_EQ(object->getStoredBoundingBox().maxCorner.x, 7.0f) << "kept until asked";
    LookAtCamera camera(L"Any");
    // Asking for the box for a camera also brings a dirty box up to date. The reach is about 2.12,
    // so x runs from about 2.88 to 7.12.
    const AABB& turned = object->getBoundingBoxForCamera(&camera);
    const float reach = 3.0f * std::sqrt(0.5f); // (2 + 1) / sqrt(2) on x and z
    expectVectorNear(turned.minCorner, 5 - reach, -1, -reach);
    expectVectorNear(turned.maxCorner, 5 + reach, 1, reach);

    // The sphere's centre is scaled but not turned; its radius is not scaled.
    object->setScale(D3DXVECTOR3(1, 1, 3));
    // The turn of 45 degrees is still set. The local centre (0, 0, 1) is scaled to (0, 0, 3) and
    // moved to (5, 0, 3); had it been turned as well, x would differ from 5.
    object->calcBoundingSphere();
    expectVectorNear(object->getBoundingSphere().center, 5, 0, 3);
    EXPECT_EQ(object->getBoundingSphere().radius, 2.0f);
    EXPECT_EQ(object->getBoundingSphere().radiusSquared, 4.0f);
    // Calling calcBoundingSphere directly does not clear the dirty flag.
    EXPECT_TRUE(object->isBoundingSphereDirty());

    // The base is never picked, even by a ray straight through its box.
    float distance = -7.0f;
    EXPECT_FALSE(object->intersectRay(D3DXVECTOR3(5, 0, -10), D3DXVECTOR3(0, 0, 1), nullptr, &distance));
    EXPECT_EQ(distance, -7.0f);

    // Without an owner there is nobody to draw the box: nothing happens.
    object->drawBoundingBox(0xFFFF0000, true);
}

// [SECTION] Camera placement

TEST(BaseObjektCameraTest, MovingWithTheCameraFollowsItsPositionByMode)
{
    struct Case {
        int mode;
        bool followsInUpdate;
        bool followsPerPass;
    };
    // Both steps work by threshold: update follows from mode 1, the per-pass step from mode 2, and
    // 3 acts like 2. Modes of 0 and below stay put.
    const Case cases[] = {{-1, false, false}, {0, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::unique_ptr<CubeObjekt> object = objectWithBaseData(
            L"MOVE_WITH_CAMERA=\"" + std::to_wstring(c.mode) + L"\"", L"<POSITION X=\"0\" Y=\"0\" Z=\"5\"/>");
        SignalLog log;
        log.listen(*object);
        std::unique_ptr<LookAtCamera> camera = cameraAt(D3DXVECTOR3(10, 0, 0), D3DXVECTOR3(0, 0, 0));

        object->calcCameraParams(camera.get(), nullptr);
        // The camera's position is added to the base position, so z stays 5 and only x becomes 10.
        expectVectorNear(object->getPosition(), c.followsPerPass ? 10.0f : 0.0f, 0, 5);
        object->update(camera.get());
        expectVectorNear(object->getPosition(), c.followsInUpdate ? 10.0f : 0.0f, 0, 5);
        // The offset is kept apart from the base position. Were it added into the base, the object
        // would drift further with each call.
        expectVectorNear(object->getBasePosition(), 0, 0, 5);
        // update announces every time; the per-pass step only a change.
        object->update(camera.get());
        object->calcCameraParams(camera.get(), nullptr);
        const size_t updates = c.followsInUpdate ? 2 : 0;
        const size_t perPass = c.followsPerPass ? 1 : 0;
        // Each announcement is a position and a transform event. For mode 2 that makes 2 * (2 + 1)
        // = 6: two updates, plus the first per-pass step, since the second finds the offset
        // unchanged.
        EXPECT_EQ(log.events.size(), 2 * (updates + perPass)) << log.joined();

        // A pass's own viewer position stands in for the camera's (modes 2 and up).
        const D3DXVECTOR3 viewer(0, 7, 0);
        // In mode 1 this call changes nothing, so the object stays at the x of 10 that update gave
        // it.
        object->calcCameraParams(camera.get(), &viewer);
        expectVectorNear(object->getPosition(), c.followsPerPass ? 0.0f : (c.followsInUpdate ? 10.0f : 0.0f),
                         c.followsPerPass ? 7.0f : 0.0f, 5);

        // Setting the base position keeps the offset.
        object->setPosition(D3DXVECTOR3(1, 1, 1));
        EXPECT_EQ(object->getPosition(), object->getBasePosition() + object->getPositionOffset());
    }
}

TEST(BaseObjektCameraTest, BillboardsTurnToTheCameraWithoutSignals)
{
    std::unique_ptr<CubeObjekt> object = objectWithBaseData(L"BILLBOARD=\"1\"", L"<POSITION X=\"3\"/>");
    SignalLog log;
    log.listen(*object);
    std::unique_ptr<LookAtCamera> camera = cameraAt(D3DXVECTOR3(0, 0, -10), D3DXVECTOR3(1, 0, 0));
    // Computes the box so that its dirty flag is clear; the check after update can then show that
    // turning set it again.
    object->getBoundingBox();
    object->calcCameraParams(camera.get(), nullptr);
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(object->getPreTransform(), identity) << "mode 1 turns only in update";
    object->update(camera.get());
    D3DXMATRIX facing = camera->getInverseViewMatrix();
    // The inverse view matrix holds the camera's position in its last row. A billboard takes over
    // only the turn, so the translation is cleared.
    facing._41 = facing._42 = facing._43 = 0.0f;
    expectMatrixNear(object->getPreTransform(), facing);
    D3DXMATRIX expected = facing;
    // The object's own position goes back in after the turn: it turns on the spot at x = 3.
    expected._41 = 3.0f;
    expectMatrixNear(object->getWorldMatrix(), expected);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(object->isBoundingBoxDirty()) << "the turned object needs a new box";

    // Without a camera nothing moves.
    object->update(nullptr);
    object->calcCameraParams(nullptr, nullptr);
    expectMatrixNear(object->getWorldMatrix(), expected);
}

TEST(BaseObjektCameraTest, DistanceAndFarCutOffFollowTheCamera)
{
    // Cut-off 80 from the nearest face of the box from -1 to 1 around the origin.
    std::unique_ptr<CubeObjekt> object = objectWithBaseData(L"FAR_DIST=\"1 40 80\"", L"");
    // The far test reads the stored box, so it has to be computed before the first camera is
    // applied.
    object->getBoundingBox();
    struct Case {
        D3DXVECTOR3 eye;
        bool drawable;
        double distanceSq;
    };
    // The cut-off is measured to the box but distanceSq to the object's position. From x = 80.5
    // the nearest face is 79.5 away, so the object is drawn although its centre is beyond 80; from
    // 81.5 the face is 80.5 away and it is not. The last eye is inside the box.
    const Case cases[] = {
        {D3DXVECTOR3(101, 0, 0), false, 101.0 * 101.0},
        {D3DXVECTOR3(81.5f, 0, 0), false, 81.5 * 81.5},
        {D3DXVECTOR3(80.5f, 0, 0), true, 80.5 * 80.5},
        {D3DXVECTOR3(0, 0, -100), false, 100.0 * 100.0},
        {D3DXVECTOR3(0.5f, 0.5f, 0), true, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye.x);
        // The target differs from each eye in the table, so the camera has a direction to look in
        // for every row.
        std::unique_ptr<LookAtCamera> camera = cameraAt(c.eye, D3DXVECTOR3(0, 0, 0.25f));
        object->calcCameraParams(camera.get(), nullptr);
        EXPECT_EQ(object->isDrawable(), c.drawable);
        EXPECT_NEAR(object->getCameraDistanceSq(), c.distanceSq, 1e-2);
        expectVectorNear(object->getLastCameraPosition(), c.eye.x, c.eye.y, c.eye.z, 1e-4f);
    }

    // With a pass's own viewer position the distance is still the camera's, and the last
    // camera position and the far test stay as they were.
    std::unique_ptr<LookAtCamera> far = cameraAt(D3DXVECTOR3(500, 0, 0), D3DXVECTOR3(0, 0, 0));
    const D3DXVECTOR3 viewer(500, 0, 0);
    object->calcCameraParams(far.get(), &viewer);
    EXPECT_TRUE(object->isDrawable());
    expectVectorNear(object->getLastCameraPosition(), 0.5f, 0.5f, 0);
    // 500 * 500, taken from the camera.
    EXPECT_NEAR(object->getCameraDistanceSq(), 250000.0, 1.0);

    // Without a far distance every place is near enough.
    std::unique_ptr<CubeObjekt> plain = objectFrom(L"<OBJEKT/>");
    // The same distant camera, now without a viewer position, so the step runs in full and only
    // the missing cut-off keeps the object drawable.
    plain->calcCameraParams(far.get(), nullptr);
    EXPECT_TRUE(plain->isDrawable());
}

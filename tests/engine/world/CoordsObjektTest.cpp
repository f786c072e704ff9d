// The coordinate marker without a device: its parts read from "COORDS_DATA", placement, copies,
// bounds, which parts a draw shows for each handle and axis display, what it hands its parts,
// and its save reading back as a marker.

#include "engine/core/XMLFile.h"
#include "engine/core/XMLNode.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/world/CoordsObjekt.h"
#include "engine/world/MeshObjekt.h"
#include "engine/world/ObjektFactory.h"
#include "tests/engine/core/LogCapture.h"
#include "tests/engine/world/MeshObjektTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Lanthorn;

namespace {
namespace CoordsObjektTests {

// A part element: a box mesh at a position, scaled.
std::wstring part(const wchar_t* name, float x, float y, float z, float scale = 1.0f)
{
    // The one scale goes to all three axes, so every part stays a cube. std::to_wstring writes six
    // decimals, so 4 becomes "4.000000".
    const std::wstring s = std::to_wstring(scale);
    return std::wstring(L"<") + name + L" TYPE=\"MESH\" NAME=\"Part_" + name + L"\"><BASE_DATA><POSITION X=\"" +
           std::to_wstring(x) + L"\" Y=\"" + std::to_wstring(y) + L"\" Z=\"" + std::to_wstring(z) +
           L"\"/><SCALE X=\"" + s + L"\" Y=\"" + s + L"\" Z=\"" + s + L"\"/></BASE_DATA><MESH_DATA NAME=\"box\"/></" +
           name + L">";
}

// A "COORDS" element at (1, 2, 3) with the given "COORDS_DATA" content (none: no block).
XMLNode markerElement(const std::wstring& parts, bool withBlock = true)
{
    // The parts made by part() name their mesh "box", so that mesh is listed here, before any
    // caller turns the element into an object.
    MeshObjektTest::listBoxMesh(L"box");
    XMLNode element;
    // An absent block and an empty one are different inputs: withBlock = false leaves the element
    // out altogether, while empty parts still give a "COORDS_DATA" without children.
    const std::wstring block = withBlock ? L"<COORDS_DATA>" + parts + L"</COORDS_DATA>" : L"";
    EXPECT_TRUE(readXML(element,
                        L"<OBJEKT TYPE=\"COORDS\" NAME=\"COORDS\"><BASE_DATA><POSITION X=\"1\" Y=\"2\" Z=\"3\"/>"
                        L"</BASE_DATA>" + block + L"</OBJEKT>",
                        1));
    return element;
}

// All ten parts, each a box of half size `scale` at its own place: the axes along the axes,
// the handles far out.
std::wstring allParts()
{
    // World axes lie on the positive side and local axes on the negative. With half size 1, a box
    // at 4 spans 3 to 5 and one at -4 spans -5 to -3, so the six together reach exactly from -5 to
    // 5. The handles start at 50, so one that slipped into the bounds would show at once.
    return part(L"WORLD_X", 4, 0, 0) + part(L"WORLD_Y", 0, 4, 0) + part(L"WORLD_Z", 0, 0, 4) +
           part(L"LOKAL_X", -4, 0, 0) + part(L"LOKAL_Y", 0, -4, 0) + part(L"LOKAL_Z", 0, 0, -4) +
           part(L"MOVE", 50, 0, 0) + part(L"SCALE", 60, 0, 0) + part(L"ROTATE", 70, 0, 0) +
           part(L"VELOCITY", 80, 0, 0);
}

// The caller owns the returned marker and must release() it. The check is an EXPECT because ASSERT
// macros only work in functions returning void. A failed cast therefore comes back as null, and
// each test asserts on the result before using it.
CoordsObjekt* makeMarker(const std::wstring& parts, bool withBlock = true)
{
    BaseObjekt* object = createObjekt(markerElement(parts, withBlock), nullptr);
    auto* marker = dynamic_cast<CoordsObjekt*>(object);
    EXPECT_NE(marker, nullptr) << "the factory builds a marker for TYPE COORDS";
    return marker;
}

void expectAt(const D3DXVECTOR3& actual, float x, float y, float z)
{
    EXPECT_FLOAT_EQ(actual.x, x);
    EXPECT_FLOAT_EQ(actual.y, y);
    EXPECT_FLOAT_EQ(actual.z, z);
}

TEST(CoordsObjektTest, ReadsItsTenPartsWhichBelongToItAlone)
{
    // The capture has to exist before the marker is built, since it is there to catch what loading
    // logs.
    LogCapture log;
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(log.text, "") << "a marker is a kind of its own, not a mesh stand-in";
    for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p) {
        BaseObjekt* object = marker->getPart(CoordsObjekt::Part(p));
        ASSERT_NE(object, nullptr) << p;
        // Each element was named after its own tag, so this ties every enum value to the tag it
        // was read from. PART_LOCAL_Y, for instance, must hold the part from "LOKAL_Y".
        EXPECT_EQ(object->getName(), std::wstring(L"Part_") + CoordsObjekt::partName(CoordsObjekt::Part(p)));
        EXPECT_NE(dynamic_cast<MeshObjekt*>(object), nullptr);
        // The marker holds the only reference, and getPart() hands out the pointer without adding
        // one, so callers must not release a part.
        EXPECT_EQ(object->getRefCount(), 1);
        EXPECT_EQ(object->getSceneGraph(), nullptr);
    }
    expectAt(marker->getPart(CoordsObjekt::PART_LOCAL_Y)->getPosition(), 0, -4, 0); // parts keep their own place
    EXPECT_EQ(marker->getActiveHandle(), 0);
    EXPECT_EQ(marker->getAxisDisplay(), 0);
    marker->release();
}

TEST(CoordsObjektTest, WithoutPartsItIsAPointAndShowsNothing)
{
    for (bool withBlock : {false, true}) {
        CoordsObjekt* marker = makeMarker(L"", withBlock);
        ASSERT_NE(marker, nullptr);
        for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p)
            EXPECT_EQ(marker->getPart(CoordsObjekt::Part(p)), nullptr);
        const AABB& box = marker->getBoundingBox();
        // With nothing to gather, the box shrinks to the marker's own position, both corners at
        // (1, 2, 3).
        expectAt(box.minCorner, 1, 2, 3);
        expectAt(box.maxCorner, 1, 2, 3);
        // A handle is active here but has no part, so the draw list must skip it instead of taking
        // a null entry.
        marker->setActiveHandle(CoordsObjekt::HANDLE_MOVE);
        std::vector<BaseObjekt*> drawn;
        marker->getDrawnParts(drawn);
        EXPECT_TRUE(drawn.empty());
        // The ray runs along z through (1, 2, 3), exactly where the marker stands, so the miss
        // comes from having no parts and not from poor aim.
        EXPECT_FALSE(marker->intersectRay(D3DXVECTOR3(1, 2, -10), D3DXVECTOR3(0, 0, 1), nullptr, nullptr));
        marker->release();
    }
}

TEST(CoordsObjektTest, APartThatIsItselfAMarkerIsLoggedAndLeftOut)
{
    LogCapture log;
    CoordsObjekt* marker;
    {
        // The scope supplies the file name that the log message is expected to quote. It needs to
        // be open only while the marker is read.
        ObjektReadScope scope(L"tests/nested.wld");
        // "SCALE" follows the rejected "MOVE" to show that reading goes on after a part is left
        // out.
        marker = makeMarker(L"<MOVE TYPE=\"COORDS\"><COORDS_DATA>" + part(L"MOVE", 0, 0, 0) + L"</COORDS_DATA></MOVE>" +
                            part(L"SCALE", 0, 0, 0));
    }
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getPart(CoordsObjekt::PART_MOVE), nullptr);
    EXPECT_NE(marker->getPart(CoordsObjekt::PART_SCALE), nullptr);
    EXPECT_NE(log.text.find("tests/nested.wld"), std::string::npos) << log.text;
    EXPECT_NE(log.text.find("MOVE"), std::string::npos) << log.text;
    marker->release();
}

TEST(CoordsObjektTest, MovingTheMarkerMovesEveryPart)
{
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    EXPECT_TRUE(marker->setPosition(D3DXVECTOR3(7, 8, 9)));
    expectAt(marker->getPosition(), 7, 8, 9);
    // Parts take the marker's new position itself, not the shift. The marker moves by (6, 6, 6),
    // yet the part at (4, 0, 0) ends at (7, 8, 9) and not at (10, 6, 6), so the separate places
    // read from the element are gone afterwards.
    for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p)
        expectAt(marker->getPart(CoordsObjekt::Part(p))->getPosition(), 7, 8, 9);
    marker->release();
}

TEST(CoordsObjektTest, TheBoundsGatherTheAxesButNotTheHandles)
{
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    const AABB& box = marker->getBoundingBox();
    expectAt(box.minCorner, -5, -5, -5);
    expectAt(box.maxCorner, 5, 5, 5);
    marker->calcBoundingSphere();
    // The sphere is centred on the marker's position, not on the middle of the box, which is (0,
    // 0, 0).
    expectAt(marker->getBoundingSphere().center, 1, 2, 3);
    // The farthest axis box's sphere (centre 4 along an axis, radius of the unit cube's corner)
    // from (1, 2, 3): the local z axis at (0, 0, -4) is sqrt(1 + 4 + 49) away.
    EXPECT_NEAR(marker->getBoundingSphere().radius, std::sqrt(54.0f) + MeshObjektTest::listBoxMesh(L"box")->localSphere.radius,
                1e-3f);
    marker->release();
}

TEST(CoordsObjektTest, ACopyHasCopiesOfEveryPartAndNoHandle)
{
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    // Both settings are moved off their defaults first. Otherwise the zeros expected of the copy
    // would not tell a reset from a copied value.
    marker->setActiveHandle(CoordsObjekt::HANDLE_ROTATE);
    marker->setAxisDisplay(CoordsObjekt::AXES_LOCAL_ONLY);
    auto* copy = dynamic_cast<CoordsObjekt*>(marker->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getActiveHandle(), 0);
    EXPECT_EQ(copy->getAxisDisplay(), 0);
    for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p) {
        auto* original = dynamic_cast<MeshObjekt*>(marker->getPart(CoordsObjekt::Part(p)));
        auto* copied = dynamic_cast<MeshObjekt*>(copy->getPart(CoordsObjekt::Part(p)));
        ASSERT_NE(copied, nullptr) << p;
        // The part objects are distinct, but original and copy refer to the same mesh.
        EXPECT_NE(copied, original);
        EXPECT_EQ(copied->getMesh(), original->getMesh());
        expectAt(copied->getPosition(), original->getPosition().x, original->getPosition().y,
                 original->getPosition().z);
    }
    copy->release();
    marker->release();
}

TEST(CoordsObjektTest, ADrawShowsTheLocalAxesTheWorldAxesUnlessHiddenAndTheActiveHandle)
{
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    using P = CoordsObjekt;
    // The order matters, because the lists are compared entry by entry. Local axes come first, so
    // the first three entries alone are the expectation when the world axes are hidden.
    const std::vector<P::Part> axes = {P::PART_LOCAL_X, P::PART_LOCAL_Y, P::PART_LOCAL_Z,
                                       P::PART_WORLD_X, P::PART_WORLD_Y, P::PART_WORLD_Z};
    struct Case {
        int handle, display;
        std::vector<P::Part> extra; // after the axes
        bool worldAxes;
    };
    // Display 2 shows that other values than AXES_LOCAL_ONLY keep the world axes. Handles 5 and -1
    // match no handle and must add no part.
    const Case cases[] = {
        {0, 0, {}, true},
        {P::HANDLE_MOVE, 0, {P::PART_MOVE}, true},
        {P::HANDLE_SCALE, 0, {P::PART_SCALE}, true},
        {P::HANDLE_ROTATE, 2, {P::PART_ROTATE}, true},
        {P::HANDLE_VELOCITY, 0, {P::PART_VELOCITY}, true},
        {P::HANDLE_MOVE, P::AXES_LOCAL_ONLY, {P::PART_MOVE}, false},
        {5, P::AXES_LOCAL_ONLY, {}, false},
        {-1, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.handle) + " " + std::to_string(c.display));
        // One marker serves all cases, so both settings are written each time and nothing carries
        // over from the case before.
        marker->setActiveHandle(c.handle);
        marker->setAxisDisplay(c.display);
        std::vector<BaseObjekt*> expected;
        // With HANDLE_MOVE and AXES_LOCAL_ONLY this takes three axes, and the loop below adds the
        // move part, making four entries.
        for (size_t i = 0; i < (c.worldAxes ? 6u : 3u); ++i)
            expected.push_back(marker->getPart(axes[i]));
        for (P::Part p : c.extra)
            expected.push_back(marker->getPart(p));
        std::vector<BaseObjekt*> drawn;
        marker->getDrawnParts(drawn);
        EXPECT_EQ(drawn, expected);
    }
    marker->release();
}

TEST(CoordsObjektTest, PartsTakeTheAlphaTheCameraAndTheTechnique)
{
    CoordsObjekt* marker = makeMarker(allParts());
    ASSERT_NE(marker, nullptr);
    marker->setAlpha(0.25f);
    EXPECT_EQ(marker->getAlpha(), 1.0f) << "the marker's own alpha stays";
    LookAtCamera* camera = new LookAtCamera(L"Eye");
    camera->setEyePosition(D3DXVECTOR3(0, 0, -10));
    camera->setLookAt(D3DXVECTOR3(0, 0, 0));
    // The camera's matrices are brought up to date after the eye and target are set, before the
    // marker passes the camera to its parts.
    camera->updateMatrices();
    marker->calcCameraParams(camera, nullptr);
    // A computed value would be 1 + 4 + 169 = 174, the squared distance from (1, 2, 3) to the eye
    // at (0, 0, -10), so zero shows that the step was skipped.
    EXPECT_EQ(marker->getCameraDistanceSq(), 0.0) << "the marker's own camera values are not computed";
    marker->selectTechnique(6, 0);
    EXPECT_EQ(marker->getTechniqueType(), 6) << "recorded also without an effect";
    for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p) {
        BaseObjekt* object = marker->getPart(CoordsObjekt::Part(p));
        EXPECT_EQ(object->getAlpha(), 0.25f);
        const D3DXVECTOR3& at = object->getPosition();
        // This is the squared distance to the eye at z = -10. The part at (0, 0, 4) gives 14 * 14
        // = 196, and the one at (80, 0, 0) gives 6400 + 100 = 6500.
        EXPECT_NEAR(object->getCameraDistanceSq(), at.x * at.x + at.y * at.y + (at.z + 10) * (at.z + 10), 1e-3);
    }
    camera->release();
    marker->release();
}

TEST(CoordsObjektTest, ASavedMarkerReadsBackAsAMarkerWithTheSameParts)
{
    // Only three of the ten parts are present, so the save also has to cope with the seven that
    // are missing.
    CoordsObjekt* marker = makeMarker(part(L"WORLD_X", 4, 0, 0) + part(L"MOVE", 0, 1, 0) + part(L"VELOCITY", 0, 0, 2));
    ASSERT_NE(marker, nullptr);
    XMLNode element(L"OBJEKT");
    marker->save(element);
    ASSERT_NE(element.getAttribute(L"TYPE"), nullptr);
    EXPECT_EQ(element.getAttribute(L"TYPE")->getValue(), L"COORDS");
    XMLNode* data = element.getChild(L"COORDS_DATA");
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->getChildCount(), 3u) << "one element per part the marker has";
    // The element filled by save() goes straight back to the factory, without passing through XML
    // text.
    BaseObjekt* again = createObjekt(element, nullptr);
    auto* reread = dynamic_cast<CoordsObjekt*>(again);
    ASSERT_NE(reread, nullptr);
    // Only the presence of each part is compared, for missing ones too; positions and meshes are
    // not checked here.
    for (int p = 0; p < CoordsObjekt::PART_COUNT; ++p)
        EXPECT_EQ(reread->getPart(CoordsObjekt::Part(p)) != nullptr, marker->getPart(CoordsObjekt::Part(p)) != nullptr)
            << CoordsObjekt::partName(CoordsObjekt::Part(p));
    // again and reread point to the same object, so it is released once.
    again->release();
    marker->release();
}

} // namespace CoordsObjektTests
} // namespace

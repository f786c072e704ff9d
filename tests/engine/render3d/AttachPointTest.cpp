// Tests of attach points: reading the transform from a property node (the quaternion winning
// over Euler angles, refused values keeping the identity's), saving it back, and the world
// matrix that reaches the local transform only after the owner's first push.

#include "engine/core/XMLNode.h"
#include "engine/render3d/AttachPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace {
namespace AttachPointTests {

using Lanthorn::AttachPoint;
using Lanthorn::XMLAttribute;
using Lanthorn::XMLNode;

// A child element with the given attributes, appended to the parent.
void addChild(XMLNode& parent, const wchar_t* name, std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values)
{
    // The child and its attributes are handed over to the tree, so no test deletes them. A second
    // call appends another element and replaces none.
    auto* child = new XMLNode(name);
    for (const auto& value : values)
        child->addAttribute(new XMLAttribute(value.first, std::wstring(value.second)));
    parent.addChild(child);
}

// The default tolerance absorbs rounding from sines and cosines; a tolerance of 0 demands exact
// values. A failure names the row and column.
void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << row << "," << column;
}

// D3DXMATRIX does not initialise itself by default, so it is filled here before use.
D3DXMATRIX identity()
{
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// A missing child or attribute gives -999, which no test expects, so it shows up as a failed
// comparison instead of a null access.
float attributeOf(const XMLNode& node, const wchar_t* child, const wchar_t* key)
{
    const XMLNode* element = node.getChild(child);
    const XMLAttribute* attribute = element ? element->getAttribute(key) : nullptr;
    return attribute ? attribute->getFloat() : -999.0f;
}

TEST(AttachPointTest, ReadsPositionScaleAndRotationFromTheNode)
{
    XMLNode node(L"CAMERA_ATTACH");
    node.addAttribute(new XMLAttribute(L"NAME", std::wstring(L"Seat")));
    addChild(node, L"POSITION", {{L"X", L"1"}, {L"Y", L"2"}, {L"Z", L"3"}});
    addChild(node, L"SCALE", {{L"X", L"2"}, {L"Y", L"2"}, {L"Z", L"2"}});
    // Angles are in degrees, and the PITCH and ROLL left out count as 0.
    addChild(node, L"ROTATION", {{L"YAW", L"90"}});
    AttachPoint point(node);
    EXPECT_EQ(point.getName(), L"Seat");

    // Scale, then a quarter turn about y (x goes to -z), then the move.
    D3DXMATRIX expected(0, 0, -2, 0,
                        0, 2, 0, 0,
                        2, 0, 0, 0,
                        1, 2, 3, 1);
    expectMatrixNear(point.getLocalMatrix(), expected);
    // A new point counts as current although its world matrix is the identity and not the local
    // matrix: current means that no pushed parent matrix is waiting.
    EXPECT_TRUE(point.isWorldCurrent());
    expectMatrixNear(point.getWorldMatrix(), identity());
}

// Both forms of rotation are given and disagree: the angles ask for a quarter turn, the quaternion
// for none. An identity matrix therefore proves which one was used.
TEST(AttachPointTest, QuaternionWinsOverEulerAnglesAndIsNormalised)
{
    XMLNode node(L"CAMERA_ATTACH");
    addChild(node, L"ROTATION", {{L"YAW", L"90"}});
    // Length 2 on W alone is scaled to 0, 0, 0, 1, which is no rotation.
    addChild(node, L"ROTATION_QUAT", {{L"X", L"0"}, {L"Y", L"0"}, {L"Z", L"0"}, {L"W", L"2"}});
    AttachPoint point(node);
    EXPECT_EQ(point.getRotation(), D3DXQUATERNION(0, 0, 0, 1));
    expectMatrixNear(point.getLocalMatrix(), identity());
}

// Every case spoils one child element and then checks position, scale and rotation together, so a
// refused value must not disturb its neighbours either.
TEST(AttachPointTest, RefusedValuesKeepWhatStoodBefore)
{
    struct Case {
        const wchar_t* why;
        const wchar_t* child;
        std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values;
    };
    // 1e999 is too large for a float and counts as infinite. A quaternion of length 0 holds no
    // number that is wrong in itself, but it cannot be normalised, since that divides by the
    // length.
    const Case cases[] = {
        {L"a position that is no number", L"POSITION", {{L"X", L"nan"}, {L"Y", L"inf"}, {L"Z", L"1e999"}}},
        {L"a scale that is no number", L"SCALE", {{L"X", L"nan"}, {L"Y", L"-inf"}, {L"Z", L"nan"}}},
        {L"Euler angles that are no number", L"ROTATION", {{L"YAW", L"nan"}, {L"PITCH", L"inf"}}},
        {L"a quaternion of length 0", L"ROTATION_QUAT", {{L"X", L"0"}, {L"Y", L"0"}, {L"Z", L"0"}, {L"W", L"0"}}},
        {L"a quaternion with a NaN", L"ROTATION_QUAT", {{L"X", L"nan"}, {L"W", L"nan"}}},
    };
    for (const Case& c : cases) {
        // The trace needs narrow text; copying character by character is enough because the
        // descriptions are ASCII.
        SCOPED_TRACE(std::string(c.why, c.why + wcslen(c.why)));
        XMLNode node(L"CAMERA_ATTACH");
        addChild(node, c.child, c.values);
        AttachPoint point(node);
        EXPECT_EQ(point.getPosition(), D3DXVECTOR3(0, 0, 0));
        EXPECT_EQ(point.getScale(), D3DXVECTOR3(1, 1, 1));
        EXPECT_EQ(point.getRotation(), D3DXQUATERNION(0, 0, 0, 1));
        // Nothing may have been computed from a refused value, so the identity is expected
        // exactly.
        expectMatrixNear(point.getLocalMatrix(), identity(), 0.0f);
    }
}

TEST(AttachPointTest, SavesTheTransformWithAQuaternion)
{
    // An empty node leaves a point at its defaults, which makes the saved numbers known in
    // advance: 0 for the position, 1 for the scale and 0, 0, 0, 1 for the rotation.
    XMLNode empty(L"CAMERA_ATTACH");
    AttachPoint plain(empty);
    XMLNode saved(L"CAMERA_ATTACH");
    plain.save(saved);
    // The name is written even when none was read.
    ASSERT_NE(saved.getAttribute(L"NAME"), nullptr);
    ASSERT_EQ(saved.getChildCount(), 3u);
    EXPECT_EQ(saved.getChild(L"", 0)->getName(), L"POSITION");
    EXPECT_EQ(saved.getChild(L"", 1)->getName(), L"SCALE");
    EXPECT_EQ(saved.getChild(L"", 2)->getName(), L"ROTATION_QUAT");
    const struct {
        const wchar_t* child;
        const wchar_t* key;
        float value;
    } expected[] = {{L"POSITION", L"X", 0}, {L"POSITION", L"Y", 0}, {L"POSITION", L"Z", 0},
                    {L"SCALE", L"X", 1},    {L"SCALE", L"Y", 1},    {L"SCALE", L"Z", 1},
                    {L"ROTATION_QUAT", L"X", 0}, {L"ROTATION_QUAT", L"Y", 0}, {L"ROTATION_QUAT", L"Z", 0},
                    {L"ROTATION_QUAT", L"W", 1}};
    for (const auto& e : expected)
        EXPECT_EQ(attributeOf(saved, e.child, e.key), e.value);

    // Euler angles come back as the same rotation, written as a quaternion.
    XMLNode turned(L"CAMERA_ATTACH");
    turned.addAttribute(new XMLAttribute(L"NAME", std::wstring(L"Turned")));
    addChild(turned, L"POSITION", {{L"X", L"-4"}, {L"Y", L"0.5"}, {L"Z", L"7"}});
    // Three different angles about three axes make a wrong order of the turns visible; a single
    // angle would not.
    addChild(turned, L"ROTATION", {{L"YAW", L"30"}, {L"PITCH", L"-20"}, {L"ROLL", L"45"}});
    AttachPoint original(turned);
    XMLNode written(L"CAMERA_ATTACH");
    original.save(written);
    // With the angles gone from the saved node, the rotation read back can come only from the
    // quaternion.
    EXPECT_EQ(written.getChild(L"ROTATION"), nullptr);
    AttachPoint reread(written);
    EXPECT_EQ(reread.getName(), L"Turned");
    // The matrices are compared and not the quaternions, because a quaternion and its negative
    // stand for the same rotation.
    expectMatrixNear(reread.getLocalMatrix(), original.getLocalMatrix());
}

// The owner's push only stores the parent matrix and marks the point stale; updateWorldMatrix then
// computes the world matrix and its inverse from it.
TEST(AttachPointTest, WorldMatrixFollowsTheOwnersPushes)
{
    XMLNode node(L"CAMERA_ATTACH");
    addChild(node, L"POSITION", {{L"X", L"1"}, {L"Y", L"2"}, {L"Z", L"3"}});
    AttachPoint point(node);

    // Before the owner's first push the world matrix stays the identity.
    point.updateWorldMatrix();
    expectMatrixNear(point.getWorldMatrix(), identity());
    EXPECT_EQ(point.getWorldPosition(), D3DXVECTOR3(0, 0, 0));

    // Even an identity push makes the point stale. Once updated, the world matrix equals the local
    // one, since local times identity changes nothing.
    point.setParentMatrix(identity());
    EXPECT_FALSE(point.isWorldCurrent());
    point.updateWorldMatrix();
    EXPECT_TRUE(point.isWorldCurrent());
    expectMatrixNear(point.getWorldMatrix(), point.getLocalMatrix());
    EXPECT_EQ(point.getWorldPosition(), D3DXVECTOR3(1, 2, 3));

    // Two pushes before an update: the second parent counts.
    D3DXMATRIX first;
    D3DXMATRIX second;
    D3DXMatrixTranslation(&first, 100, 0, 0);
    D3DXMatrixRotationY(&second, D3DX_PI / 2);
    // With row vectors the fourth row holds the move, so this adds 10 along x after the turn.
    second._41 = 10;
    // This push must leave no trace: used alone it would put the point at 101, 2, 3.
    point.setParentMatrix(first);
    point.setParentMatrix(second);
    point.updateWorldMatrix();
    // (1, 2, 3) turned a quarter about y is (3, 2, -1); then moved by 10 along x.
    EXPECT_NEAR(point.getWorldPosition().x, 13.0f, 1e-5f);
    EXPECT_NEAR(point.getWorldPosition().y, 2.0f, 1e-5f);
    EXPECT_NEAR(point.getWorldPosition().z, -1.0f, 1e-5f);
    // The inverse must belong to the same update as the world matrix; one kept from the earlier
    // identity push would not give the identity here.
    expectMatrixNear(point.getWorldMatrix() * point.getInverseWorldMatrix(), identity());

    // An update without a new push changes nothing.
    const D3DXMATRIX before = point.getWorldMatrix();
    point.updateWorldMatrix();
    EXPECT_EQ(point.getWorldMatrix(), before);
}

// A world matrix flattened along y has determinant 0 and cannot be inverted. The test asks for
// finite numbers in the inverse, not for particular ones.
TEST(AttachPointTest, FlatPointKeepsAFiniteInverse)
{
    // Scale 0 on one axis leaves the world matrix without an inverse.
    XMLNode node(L"CAMERA_ATTACH");
    addChild(node, L"SCALE", {{L"X", L"1"}, {L"Y", L"0"}, {L"Z", L"1"}});
    AttachPoint point(node);
    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 1, 2, 3);
    point.setParentMatrix(parent);
    point.updateWorldMatrix();
    // The position is in the matrix's fourth row, which the scale of 0 does not touch, so it is
    // still the parent's move.
    EXPECT_EQ(point.getWorldPosition(), D3DXVECTOR3(1, 2, 3));
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(std::isfinite(point.getInverseWorldMatrix().m[row][column])) << row << "," << column;
}

TEST(AttachPointTest, CopyKeepsEveryFieldWithAnIdOfItsOwn)
{
    XMLNode node(L"CAMERA_ATTACH");
    node.addAttribute(new XMLAttribute(L"NAME", std::wstring(L"Seat")));
    addChild(node, L"POSITION", {{L"X", L"1"}});
    AttachPoint point(node);
    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 0, 5, 0);
    // Pushed but not updated on purpose, so the point is stale when it is copied.
    point.setParentMatrix(parent);

    AttachPoint copy(point);
    EXPECT_EQ(copy.getName(), L"Seat");
    EXPECT_NE(copy.getId(), point.getId());
    // The reference count belongs to the object and is not copied: a new point starts with one
    // reference, its creator's.
    EXPECT_EQ(copy.getRefCount(), 1);
    EXPECT_FALSE(copy.isWorldCurrent()) << "a stale point stays stale in the copy";
    // The copy gets no push of its own, so the waiting parent matrix must have been copied too: 1,
    // 0, 0 moved by 0, 5, 0 gives 1, 5, 0.
    copy.updateWorldMatrix();
    EXPECT_EQ(copy.getWorldPosition(), D3DXVECTOR3(1, 5, 0));
}

} // namespace AttachPointTests
} // namespace

// Tests of the two camera kinds' own parts: keyboard flight of the look-at camera by
// DirectInput key codes (with the modifiers that move the target), the orthographic
// directional camera, and the shadow-fitting functions.

#include "engine/devices/InputStates.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {
namespace LookAtCameraTests {

using Lanthorn::AABB;
using Lanthorn::Camera;
using Lanthorn::DirectionalCamera;
using Lanthorn::InputStates;
using Lanthorn::LookAtCamera;

// The default tolerance suits positions around ten, where float steps are larger than near one; a
// test with smaller numbers passes its own.
void expectVectorNear(const D3DXVECTOR3& actual, float x, float y, float z, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// DirectInput key codes used for flying.
constexpr unsigned char kW = 0x11;
constexpr unsigned char kS = 0x1F;
constexpr unsigned char kA = 0x1E;
constexpr unsigned char kD = 0x20;
// Codes above 127 need unsigned char: held in a signed one, 0xC9 would be -55 and index in front
// of the key array.
constexpr unsigned char kPageUp = 0xC9;
constexpr unsigned char kPageDown = 0xD1;
constexpr unsigned char kLeftShift = 42;
constexpr unsigned char kLeftControl = 29;

// Flight tests hold keys in the process's keyboard state and let them all go afterwards.
class CameraFlightTest : public ::testing::Test {
protected:
    // Also called by the tests themselves between cases, so it has to reset whatever a flight
    // changes: the keys, the eye and the target. The six speeds all differ, so a mixed-up key
    // shows in the distance moved.
    void SetUp() override
    {
        releaseKeys();
        camera.setEyePosition(D3DXVECTOR3(0, 0, -10));
        camera.setLookAt(D3DXVECTOR3(0, 0, 10));
        camera.setKey(Lanthorn::CK_FORWARD, kW, 10.0f);
        camera.setKey(Lanthorn::CK_BACKWARD, kS, 5.0f);
        camera.setKey(Lanthorn::CK_LEFT, kA, 2.0f);
        camera.setKey(Lanthorn::CK_RIGHT, kD, 4.0f);
        camera.setKey(Lanthorn::CK_UP, kPageUp, 3.0f);
        camera.setKey(Lanthorn::CK_DOWN, kPageDown, 1.0f);
    }
    void TearDown() override { releaseKeys(); }

    // The keyboard state belongs to a singleton shared by the whole process, so a key left down
    // here would fly cameras in other tests. The array has one byte for each of the 256 key codes.
    static void releaseKeys() { std::memset(InputStates::getInstance()->keyboard.keys, 0, 256); }
    static void hold(std::initializer_list<unsigned char> codes)
    {
        // The given keys replace those held before; they do not add to them. An empty list
        // therefore means no key is held.
        releaseKeys();
        // DirectInput marks a key as down with the high bit of its byte, hence 0x80 and not 1.
        for (unsigned char code : codes)
            InputStates::getInstance()->keyboard.keys[code] = 0x80;
    }
    // Returns by value, because the vector the getter fills is local to this method.
    D3DXVECTOR3 eye() const
    {
        D3DXVECTOR3 v;
        return camera.getEyePosition(v);
    }
    D3DXVECTOR3 target() const
    {
        D3DXVECTOR3 v;
        return camera.getLookAt(v);
    }

    LookAtCamera camera{L"Flyer"};
};

TEST_F(CameraFlightTest, MotionKeysMoveTheEyeAlongTheView)
{
    struct Case {
        const char* why;
        std::initializer_list<unsigned char> keys;
        D3DXVECTOR3 eye;
    };
    // Each distance is speed x 0.1 s. Opposite keys add up instead of blocking each other: left 2
    // against right 4 gives -0.2 + 0.4 = 0.2, and up 3 against down 1 gives 0.3 - 0.1 = 0.2.
    const Case cases[] = {
        {"forward at 10 for 0.1 s: one unit along the view", {kW}, {0, 0, -9}},
        {"backward", {kS}, {0, 0, -10.5f}},
        {"left and right together", {kA, kD}, {0.2f, 0, -10}},
        {"up and down together: up speed minus down speed", {kPageUp, kPageDown}, {0, 0.2f, -10}},
        {"no key held", {}, {0, 0, -10}},
    };
    for (const Case& c : cases) {
        // The framework runs SetUp once per test, not per case, so without this call each case
        // would start from the last one's eye. It has to come before hold(), since it releases all
        // keys.
        SetUp();
        hold(c.keys);
        camera.update(0.1);
        SCOPED_TRACE(c.why);
        expectVectorNear(eye(), c.eye.x, c.eye.y, c.eye.z);
        expectVectorNear(target(), 0, 0, 10);
    }
}

TEST_F(CameraFlightTest, ForwardNeverChangesTheHeight)
{
    // Looking down at 45 degrees: forward moves along the ground by the view's x and z parts.
    camera.setEyePosition(D3DXVECTOR3(0, 10, -10));
    camera.setLookAt(D3DXVECTOR3(0, 0, 0));
    hold({kW});
    // The full step is 10 x 0.1 = 1 along a view of (0, -0.707, 0.707). The y part is dropped and
    // the rest is not stretched back to length one, so the eye advances only 0.707.
    camera.update(0.1);
    expectVectorNear(eye(), 0, 10, -10 + std::sqrt(0.5f));
}

TEST_F(CameraFlightTest, ShiftMovesTheTargetAndControlMovesBoth)
{
    struct Case {
        const char* why;
        std::initializer_list<unsigned char> keys;
        float eyeZ, targetZ;
    };
    // The step is one unit. Shift sends it to the target instead of the eye, control sends it to
    // both, and with both held the target receives it twice: 10 + 2 = 12.
    const Case cases[] = {
        {"left shift: only the target", {kW, kLeftShift}, -10, 11},
        {"left control: the whole camera", {kW, kLeftControl}, -9, 11},
        {"both: the target twice as far as the eye", {kW, kLeftShift, kLeftControl}, -9, 12},
    };
    for (const Case& c : cases) {
        SetUp();
        hold(c.keys);
        camera.update(0.1);
        SCOPED_TRACE(c.why);
        expectVectorNear(eye(), 0, 0, c.eyeZ);
        expectVectorNear(target(), 0, 0, c.targetZ);
    }
}

TEST_F(CameraFlightTest, DisabledKeysAndUnsetKeysMoveNothing)
{
    camera.setKeysDisabled(true);
    // Includes both modifiers, so the target would move as well if the disabled flag covered only
    // the eye.
    hold({kW, kS, kA, kPageUp, kLeftShift, kLeftControl});
    camera.update(0.5);
    expectVectorNear(eye(), 0, 0, -10);
    expectVectorNear(target(), 0, 0, 10);

    // A motion without a key (code 0) never counts, even when key 0's byte is set.
    camera.setKeysDisabled(false);
    camera.setKey(Lanthorn::CK_FORWARD, 0, 10.0f);
    // Sets the byte at index 0, which an unchecked lookup of code 0 would take for a held key and
    // move the eye by 10 x 0.5 = 5.
    hold({0});
    camera.update(0.5);
    expectVectorNear(eye(), 0, 0, -10);
}

// [SECTION] Directional camera

TEST(DirectionalCameraTest, LooksAgainstItsDirectionWithAnOrthographicProjection)
{
    DirectionalCamera camera(L"Sun");
    D3DXVECTOR3 v;
    expectVectorNear(camera.getWorldPosition(v), 0, 0, 0);
    expectVectorNear(camera.getLookAt(v), 0, 0, -1);

    // Size zoom 0.1 x far 100 x 2 = 20; depth 2 x distance 50 until setDistance.
    camera.buildProjectionMatrix();
    // A reference to the camera's own matrix, so its values are checked before the rebuild further
    // down. _11 is 2 / 20, _33 is 1 / (100 - 0.1), and _34 = 0 with _44 = 1 keeps w at 1, so size
    // does not shrink with distance.
    const D3DXMATRIX& p = camera.getProjectionMatrix();
    EXPECT_NEAR(p._11, 0.1f, 1e-6f);
    EXPECT_NEAR(p._22, 0.1f, 1e-6f);
    EXPECT_NEAR(p._33, 1.0f / 99.9f, 1e-7f);
    EXPECT_NEAR(p._43, -0.1f / 99.9f, 1e-7f);
    EXPECT_EQ(p._34, 0.0f);
    EXPECT_EQ(p._44, 1.0f);

    camera.setDistance(20.0);
    camera.setZoom(0.5);
    // The setters only store their values; a caller has to call buildProjectionMatrix before they
    // show in the matrix.
    EXPECT_NEAR(camera.getProjectionMatrix()._33, 1.0f / 99.9f, 1e-7f) << "no rebuild until asked";
    camera.buildProjectionMatrix();
    // Once set, the distance is used as the depth itself, without the factor 2 of the default: 1 /
    // (20 - 0.1). The width becomes 0.5 x 100 x 2 = 100, so _11 is 2 / 100.
    EXPECT_NEAR(camera.getProjectionMatrix()._33, 1.0f / 19.9f, 1e-7f) << "depth 20, not 40";
    EXPECT_NEAR(camera.getProjectionMatrix()._11, 0.02f, 1e-7f);

    camera.setEyePosition(D3DXVECTOR3(1, 2, 3));
    expectVectorNear(camera.getWorldPosition(v), 1, 2, 3);
    camera.setDistance(NAN);
    camera.setZoom(INFINITY);
    EXPECT_EQ(camera.getDistance(), 20.0);
    EXPECT_EQ(camera.getZoom(), 0.5);

    // A view without width or depth keeps the last projection.
    const D3DXMATRIX before = camera.getProjectionMatrix();
    // The two bad values are tried one at a time, with the zoom restored in between, so each has
    // to be caught alone. Zero zoom would divide by a width of 0, and a depth of 0.1 by 0.1 - 0.1.
    camera.setZoom(0.0);
    camera.buildProjectionMatrix();
    camera.setZoom(0.5);
    camera.setDistance(0.1); // depth equal to the near distance
    camera.buildProjectionMatrix();
    EXPECT_EQ(camera.getProjectionMatrix(), before);
    // Stored without a rebuild, so the clone below has to copy the existing matrix as well as the
    // distance.
    camera.setDistance(20.0);

    Camera* copy = camera.clone();
    EXPECT_EQ(copy->getProjectionMatrix(), camera.getProjectionMatrix());
    EXPECT_EQ(copy->getViewMatrix(), camera.getViewMatrix());
    EXPECT_EQ(static_cast<DirectionalCamera*>(copy)->getDistance(), 20.0);
    copy->release();
}

// [SECTION] Shadow fitting

TEST(ShadowFittingTest, FrustumCornersAreTheSliceEnlargedAboutItsCentre)
{
    D3DXVECTOR3 exact[8];
    D3DXVECTOR3 grown[8];
    const D3DXVECTOR3 eye(0, 0, 0), target(0, 0, 1), up(0, 1, 0);
    Lanthorn::calcFrustumCorners(exact, eye, target, up, 1.0f, 2.0f, 90.0f, 2.0f, 1.0f);
    Lanthorn::calcFrustumCorners(grown, eye, target, up, 1.0f, 2.0f, 90.0f, 2.0f, 1.1f);

    // Near slice at z 1: half height 1, half width 2; far slice at z 2: twice that.
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const D3DXVECTOR3& c = exact[i];
        // At 90 degrees the half height equals the depth, since tan(45 degrees) = 1, and the
        // aspect of 2 doubles it for the width.
        const float halfHeight = c.z;
        EXPECT_TRUE(c.z == 1.0f || c.z == 2.0f);
        EXPECT_NEAR(std::fabs(c.x), 2.0f * halfHeight, 1e-5f);
        EXPECT_NEAR(std::fabs(c.y), halfHeight, 1e-5f);
        // 10 % further from the centre (0, 0, 1.5).
        const D3DXVECTOR3 centre(0, 0, 1.5f);
        // For example the corner (2, 1, 1) moves to (2.2, 1.1, 0.95): the slice also grows in
        // depth, so its near side comes closer to the eye.
        expectVectorNear(grown[i], centre.x + (c.x - centre.x) * 1.1f, centre.y + (c.y - centre.y) * 1.1f,
                         centre.z + (c.z - centre.z) * 1.1f, 1e-5f);
    }
    // All eight different corners.
    for (int i = 0; i < 8; ++i)
        for (int j = i + 1; j < 8; ++j)
            EXPECT_NE(exact[i], exact[j]);
}

TEST(ShadowFittingTest, LightProjectionJustCoversTheCorners)
{
    // Lopsided on purpose: seen from the origin, x / z runs from -2 / 12 to 3 / 12 and y / z from
    // -1 / 8 to 2 / 12. The lowest y comes from the nearer four corners, so fitting only the far
    // ones would cut it off.
    const D3DXVECTOR3 corners[8] = {{-1, -1, 8}, {1, -1, 8}, {-1, 1, 8}, {1, 1, 8},
                                    {-2, -1, 12}, {3, -1, 12}, {-2, 2, 12}, {3, 2, 12}};
    D3DXMATRIX view;
    D3DXMATRIX projection;
    float farOut = 0;
    Lanthorn::fitLightProjection(view, projection, farOut, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 90.0f, 1.0f,
                                 50.0f, corners);
    float minX = 10, maxX = -10, minY = 10, maxY = -10;
    const D3DXMATRIX viewProjection = view * projection;
    for (const D3DXVECTOR3& corner : corners) {
        D3DXVECTOR4 p;
        D3DXVec3Transform(&p, &corner, &viewProjection);
        minX = std::min(minX, p.x / p.w);
        maxX = std::max(maxX, p.x / p.w);
        minY = std::min(minY, p.y / p.w);
        maxY = std::max(maxY, p.y / p.w);
        EXPECT_GT(p.z, 0.0f);
        EXPECT_LT(p.z / p.w, 1.0f);
    }
    // Reaching exactly -1 and 1 on each side is what makes the fit tight; a projection that merely
    // contained the corners would stay short of these values.
    EXPECT_NEAR(minX, -1.0f, 1e-4f);
    EXPECT_NEAR(maxX, 1.0f, 1e-4f);
    EXPECT_NEAR(minY, -1.0f, 1e-4f);
    EXPECT_NEAR(maxY, 1.0f, 1e-4f);
    EXPECT_GT(farOut, 12.0f + 1.0f);
}

TEST(ShadowFittingTest, CornersOnOneSideGiveAFiniteProjection)
{
    // Every corner far right of the light's view: all x clamp to 1, no width to crop to.
    D3DXVECTOR3 corners[8];
    // The bits of i pick x as 100 or 101, z as 5 or 6 and y as 0 or 1, giving eight different
    // corners. x / z is at least 100 / 6, about 16.7, and scaling the resulting zero width up to
    // the full view would divide by zero.
    for (int i = 0; i < 8; ++i)
        corners[i] = D3DXVECTOR3(100.0f + float(i % 2), float(i / 4), 5.0f + float((i / 2) % 2));
    D3DXMATRIX view;
    D3DXMATRIX projection;
    float farOut = 0;
    Lanthorn::fitLightProjection(view, projection, farOut, D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 0, 1), 45.0f, 1.0f,
                                 50.0f, corners);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(std::isfinite(projection.m[row][column])) << row << "," << column;
}

TEST(ShadowFittingTest, FittedLightCameraSeesTheSceneSlice)
{
    LookAtCamera scene(L"Scene");
    scene.setEyePosition(D3DXVECTOR3(0, 2, -5));
    scene.setLookAt(D3DXVECTOR3(0, 0, 5));
    scene.setNearFar(1.0, 20.0);
    LookAtCamera light(L"Light");
    light.setEyePosition(D3DXVECTOR3(-30, 60, -30));
    light.setLookAt(D3DXVECTOR3(0, 0, 5));
    light.setNearFar(1.0, 200.0);

    light.fitToFrustum(scene);
    D3DXVECTOR3 eye, target, up;
    D3DXVECTOR3 corners[8];
    // The near and far distances repeat the scene's setNearFar call, and 90 and 1 are its default
    // angle and aspect. Change them together, or the corners no longer describe the slice that was
    // fitted.
    Lanthorn::calcFrustumCorners(corners, scene.getEyePosition(eye), scene.getLookAt(target), scene.getUp(up), 1.0f, 20.0f,
                                 90.0f, 1.0f, 1.0f);
    for (const D3DXVECTOR3& corner : corners) {
        D3DXVECTOR4 p;
        D3DXVec3Transform(&p, &corner, &light.getViewProjectionMatrix());
        // Checked before the divisions, because a corner behind the light has a negative w and
        // could still give quotients between -1 and 1.
        EXPECT_GT(p.w, 0.0f);
        EXPECT_LE(std::fabs(p.x / p.w), 1.0f);
        EXPECT_LE(std::fabs(p.y / p.w), 1.0f);
    }
    // The fitted matrices stand until the next rebuild.
    const D3DXMATRIX fitted = light.getProjectionMatrix();
    // Nothing is dirty after the fit, so this update must leave the matrices alone; rebuilding
    // from the light's own angle would discard the fit.
    light.updateMatrices();
    EXPECT_EQ(light.getProjectionMatrix(), fitted);
}

TEST(ShadowFittingTest, BoxFarDistanceIsNearPlusTheFarthestCorner)
{
    LookAtCamera camera(L"Scene"); // eye (0, 0, -1) looking along +z, near 0.1
    struct Case {
        const char* why;
        D3DXVECTOR3 min, max;
        float expected;
    };
    // Depth counts along the view, not as straight distance: the box ahead ends at z = 9, which is
    // 10 from the eye, plus near 0.1 gives 10.1, where the slanted distance to its corner would
    // give about 10.2. A box behind has only negative depths, which count as 0 and leave just the
    // near distance.
    const Case cases[] = {
        {"a box ahead", {-1, -1, 4}, {1, 1, 9}, 10.1f},
        {"a box behind the camera", {-1, -1, -9}, {1, 1, -3}, 0.1f},
        {"a box around the eye", {-1, -1, -2}, {1, 1, 1}, 2.1f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Lanthorn::calcBoxFarDistance(camera, AABB(c.min, c.max)), c.expected, 1e-5f) << c.why;
}

} // namespace LookAtCameraTests
} // namespace

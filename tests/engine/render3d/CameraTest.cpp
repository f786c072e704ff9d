// Tests of the camera base through its two kinds, without a device (so the aspect ratio stays
// 1): matrices and frustum planes against hand-computed values, box classification, the field
// of view rules, which signals an update emits, following attach points and world objects,
// and the focus calculations.

#include "engine/core/XMLNode.h"
#include "engine/render3d/AttachPoint.h"
#include "engine/render3d/DirectionalCamera.h"
#include "engine/render3d/LookAtCamera.h"
#include "engine/world/BaseObjekt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
namespace CameraTests {

using Lanthorn::AABB;
using Lanthorn::AttachPoint;
using Lanthorn::BaseObjekt;
using Lanthorn::Camera;
using Lanthorn::DirectionalCamera;
using Lanthorn::LookAtCamera;

// Compares element by element, so a failure names the row and column that differ. The tolerance is
// absolute: the default suits entries around one, and callers comparing products that carry more
// rounding pass a wider one.
void expectMatrixNear(const D3DXMATRIX& actual, const D3DXMATRIX& expected, float tolerance = 1e-5f)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_NEAR(actual.m[row][column], expected.m[row][column], tolerance) << row << "," << column;
}

void expectVectorNear(const D3DXVECTOR3& actual, float x, float y, float z, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Writes down the change signals a camera emits, in order.
struct SignalLog : Lanthorn::has_slots {
    // Kept in order of arrival, because the tests compare whole sequences such as "view" then
    // "changed", not just counts.
    std::vector<std::string> events;
    // Connects from this call on, so a test does its setup first and then listens. The slots
    // ignore which camera called them, so signals of a camera and its clone land in one list.
    void listen(Camera& camera)
    {
        camera.projectionChanged.connect(this, &SignalLog::onProjection);
        camera.viewChanged.connect(this, &SignalLog::onView);
        camera.changed.connect(this, &SignalLog::onChanged);
    }
    void onProjection(Camera&) { events.push_back("projection"); }
    void onView(Camera&) { events.push_back("view"); }
    void onChanged(Camera&) { events.push_back("changed"); }
};

// An "OBJEKT" element with only a name.
Lanthorn::XMLNode namedElement(const std::wstring& name)
{
    Lanthorn::XMLNode element(L"OBJEKT");
    element.addAttribute(new Lanthorn::XMLAttribute(L"NAME", name));
    return element;
}

// A world object with three camera attach points: "DEFAULT", "Second" and "Third".
class ThreePointObjekt : public BaseObjekt {
public:
    // The base constructor has already put "DEFAULT" at index 0, so only two points are added
    // here. The order of the calls sets the cycling order: Second is 1, Third is 2.
    ThreePointObjekt() : BaseObjekt(namedElement(L"Car"), nullptr)
    {
        m_cameraAttachPoints.push_back(new AttachPoint(L"Second"));
        m_cameraAttachPoints.push_back(new AttachPoint(L"Third"));
    }
    BaseObjekt* clone() const override { return nullptr; } // never copied here
    void calcBoundingBox() override {}
    void calcBoundingSphere() override {}
};

// [SECTION] Matrices and frustum

TEST(CameraMatricesTest, NewLookAtCameraHasTheHandComputedMatrices)
{
    // With no setters called, these are the defaults the other tests rely on: eye at z = -1,
    // target at the origin, y up.
    LookAtCamera camera(L"Scene");
    D3DXVECTOR3 v;
    expectVectorNear(camera.getLookAt(v), 0, 0, 0);
    expectVectorNear(camera.getEyePosition(v), 0, 0, -1);
    expectVectorNear(camera.getWorldPosition(v), 0, 0, -1);
    expectVectorNear(camera.getUp(v), 0, 1, 0);

    // Eye at z = -1 looking along +z: the view only moves z by one.
    const D3DXMATRIX view(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1);
    expectMatrixNear(camera.getViewMatrix(), view);
    // 90 degrees at aspect 1, near 0.1, far 100.
    const float q = 100.0f / 99.9f;
    // Depth runs from 0 to 1 after the division by w, which is the view z: at 0.1 it is 0.1q -
    // 0.1q = 0, and at 100 it is 99.9q / 100 = 1.
    const D3DXMATRIX projection(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, q, 1, 0, 0, -0.1f * q, 0);
    expectMatrixNear(camera.getProjectionMatrix(), projection);
    // Vectors are rows, so the view stands on the left and is applied first; the other order would
    // give a different matrix.
    expectMatrixNear(camera.getViewProjectionMatrix(), view * projection);

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    expectMatrixNear(camera.getViewMatrix() * camera.getInverseViewMatrix(), identity);
    expectMatrixNear(camera.getProjectionMatrix() * camera.getInverseProjectionMatrix(), identity);
    // Wider tolerance: the inverse projection holds entries of about 10 and -9.99 (from 1 / near),
    // which magnify the float rounding of the combined product.
    expectMatrixNear(camera.getViewProjectionMatrix() * camera.getInverseViewProjectionMatrix(), identity, 1e-4f);
    EXPECT_EQ(camera.getWorldMatrix(), identity);
}

TEST(CameraMatricesTest, FrustumPlanesAreNormalisedAndPointInwards)
{
    LookAtCamera camera(L"Scene");
    // At 90 degrees the side planes stand at 45 degrees. The left one is x + z + 1 = 0 scaled by h
    // to unit length; it gives 0 at the eye (0, 0, -1) and a positive h at the origin, which lies
    // inside.
    const float h = std::sqrt(0.5f);
    // World z = view z - 1: near at view 0.1, far at view 100.
    const float expected[6][4] = {
        {h, 0, h, h},   // left
        {-h, 0, h, h},  // right
        {0, -h, h, h},  // top
        {0, h, h, h},   // bottom
        {0, 0, 1, 0.9f}, // near
        {0, 0, -1, 99},  // far
    };
    // The index passed to getFrustumPlane follows the order of the table, so renumbering the
    // planes means reordering the rows as well.
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        D3DXPLANE plane;
        camera.getFrustumPlane(plane, i);
        EXPECT_NEAR(plane.a, expected[i][0], 1e-5f);
        EXPECT_NEAR(plane.b, expected[i][1], 1e-5f);
        EXPECT_NEAR(plane.c, expected[i][2], 1e-5f);
        // The offset gets more room than the normal: floats near 99 are about 7.6e-6 apart, so
        // 1e-5 would allow hardly more than one rounding step on the far plane.
        EXPECT_NEAR(plane.d, expected[i][3], 1e-3f);
    }
}

// The result is 0 for a box outside, 1 for one that crosses the boundary and 2 for one wholly
// inside. A box that encloses the frustum also gives 1, since parts of it lie outside.
TEST(CameraMatricesTest, ClassifiesBoxesAgainstTheFrustum)
{
    LookAtCamera camera(L"Scene");
    struct Case {
        const char* why;
        D3DXVECTOR3 min, max;
        int expected;
    };
    // For the left plane the sign of x + z + 1 decides. The box from -7 to -5 has corners at -7 +
    // 4 + 1 = -2 and -5 + 5 + 1 = 1, so it crosses; for the one from -9 to -7 even the best corner
    // gives -7 + 5 + 1 = -1, so it is outside. The far plane lies at world z = 99 and the near
    // plane at -0.9.
    const Case cases[] = {
        {"a box around the whole frustum", {-1000, -1000, -1000}, {1000, 1000, 1000}, 1},
        {"a box behind the eye", {-1, -1, -5}, {1, 1, -2}, 0},
        {"a small box in the middle of the view", {-0.1f, -0.1f, 4.9f}, {0.1f, 0.1f, 5.1f}, 2},
        {"a box across the left plane", {-7, -0.5f, 4}, {-5, 0.5f, 5}, 1},
        {"a box left of the view", {-9, -0.5f, 4}, {-7, 0.5f, 5}, 0},
        {"a box beyond the far plane", {-1, -1, 100}, {1, 1, 120}, 0},
        {"a box across the far plane", {-1, -1, 90}, {1, 1, 120}, 1},
        {"a box across the near plane", {-0.01f, -0.01f, -1}, {0.01f, 0.01f, 0}, 1},
        {"a point inside", {0, 0, 3}, {0, 0, 3}, 2},
        {"a point outside", {0, 10, 3}, {0, 10, 3}, 0},
    };
    for (const Case& c : cases) {
        // Both overloads have to agree on each case, including the points, whose minimum equals
        // their maximum.
        EXPECT_EQ(camera.classifyBoxMinMax(c.min, c.max), c.expected) << c.why;
        EXPECT_EQ(camera.classifyBox(AABB(c.min, c.max)), c.expected) << c.why;
    }
}

TEST(CameraMatricesTest, FieldOfViewFollowsTheAspectUnlessAbsolute)
{
    LookAtCamera camera(L"Scene");
    EXPECT_TRUE(camera.isAutomaticAspect());
    EXPECT_DOUBLE_EQ(camera.getEffectiveFov(), 90.0);

    // A fixed aspect keeps the absolute angle and turns the automatic aspect off.
    camera.setAspectRatio(2.0f);
    EXPECT_FALSE(camera.isAutomaticAspect());
    EXPECT_DOUBLE_EQ(camera.getEffectiveFov(), 90.0);
    // The angle is vertical: _22 stays at 1 / tan(45 degrees) = 1 while _11 is that value divided
    // by the aspect, 1 / 2.
    EXPECT_NEAR(camera.getProjectionMatrix()._11, 0.5f, 1e-6f);
    EXPECT_NEAR(camera.getProjectionMatrix()._22, 1.0f, 1e-6f);

    // An angle given at aspect 1.5 doubles when the aspect doubles.
    camera.setAspectRatio(1.5f);
    // Without a second argument the angle belongs to the aspect in force, here 1.5, so the aspect
    // has to be set first. At aspect 3 the result is 60 x 3 / 1.5 = 120 degrees.
    camera.setFov(60.0);
    EXPECT_DOUBLE_EQ(camera.getEffectiveFov(), 60.0);
    camera.setAspectRatio(3.0f);
    EXPECT_NEAR(camera.getEffectiveFov(), 120.0, 1e-9);
    // Half of the 120 degrees is 60, or pi / 3, so _22 must follow the scaled angle and not the 60
    // that was passed in.
    EXPECT_NEAR(camera.getProjectionMatrix()._22, 1.0f / std::tan(D3DX_PI / 3.0f), 1e-5f);

    // Reference aspect 0: absolute.
    camera.setFov(60.0, 0.0);
    camera.setAspectRatio(5.0f);
    EXPECT_DOUBLE_EQ(camera.getEffectiveFov(), 60.0);
}

TEST(CameraMatricesTest, RefusesValuesThatWouldBreakTheProjection)
{
    LookAtCamera camera(L"Scene");
    // A copy, not a reference, so that it keeps the starting values whatever the setters below do
    // to the camera's own matrix.
    const D3DXMATRIX before = camera.getProjectionMatrix();
    camera.setAspectRatio(std::nanf(""));
    camera.setAspectRatio(0.0f);
    camera.setAspectRatio(-2.0f);
    camera.setAspectRatio(INFINITY);
    camera.setNearFar(NAN, 10.0);
    camera.setNearFar(1.0, INFINITY);
    // Equal distances would make the depth factor far / (far - near) divide by zero.
    camera.setNearFar(5.0, 5.0);
    camera.setFov(NAN);
    camera.setFov(45.0, INFINITY);
    camera.setFov(0.0, 0.0);   // no angle
    camera.setFov(180.0, 0.0); // a half turn
    // A valid call that equals the starting angle, also absolute, so the projection has to end up
    // exactly as it began.
    camera.setFov(90.0, 0.0);
    camera.setEyePosition(D3DXVECTOR3(NAN, 0, 0));
    camera.setLookAt(D3DXVECTOR3(0, INFINITY, 0));
    camera.setUp(D3DXVECTOR3(0, 0, NAN));
    EXPECT_EQ(camera.getProjectionMatrix(), before);
    EXPECT_TRUE(camera.isAutomaticAspect());
    double nearDistance = 0;
    double farDistance = 0;
    camera.getNearFar(nearDistance, farDistance);
    // Exact comparison works because the distances are kept as doubles; 0.1 passed through a float
    // would differ. It also shows that a refused pair changes neither value: setNearFar(1.0,
    // INFINITY) did not leave the near distance at 1.
    EXPECT_EQ(nearDistance, 0.1);
    EXPECT_EQ(farDistance, 100.0);
    D3DXVECTOR3 v;
    expectVectorNear(camera.getEyePosition(v), 0, 0, -1);
    expectVectorNear(camera.getLookAt(v), 0, 0, 0);
    // The up vector is not read back above, so a NaN accepted by setUp would show here, in the
    // matrix built from it.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            EXPECT_TRUE(std::isfinite(camera.getViewProjectionMatrix().m[row][column]));
}

TEST(CameraMatricesTest, ReflectViewMirrorsTheEyeThroughThePlane)
{
    LookAtCamera camera(L"Scene");
    camera.setEyePosition(D3DXVECTOR3(0, 5, -10));
    camera.setLookAt(D3DXVECTOR3(0, 0, 0));
    // The water surface y = 1.
    camera.reflectView(D3DXPLANE(0, 1, 0, -1));
    D3DXVECTOR3 eye;
    expectVectorNear(camera.getWorldPosition(eye), 0, -3, -10, 1e-4f);
}

// [SECTION] Signals

TEST(CameraSignalsTest, UpdateEmitsOnlyForWhatChanged)
{
    LookAtCamera camera(L"Scene");
    SignalLog log;
    log.listen(camera);

    // An update with nothing to rebuild must stay silent, otherwise receivers would redo their
    // work on each call.
    camera.updateMatrices();
    EXPECT_TRUE(log.events.empty()) << "nothing was dirty";

    camera.buildProjectionMatrix();
    // The specific signal comes first and "changed" once after it, so a receiver of "changed"
    // alone still hears about either kind of change.
    EXPECT_EQ(log.events, (std::vector<std::string>{"projection", "changed"}));

    log.events.clear();
    camera.setLookAt(D3DXVECTOR3(1, 0, 0));
    EXPECT_EQ(log.events, (std::vector<std::string>{"view", "changed"}));

    // A clone's signals reach the same receivers.
    Camera* copy = camera.clone();
    // Cleared after cloning, so only what the copy emits from here on is compared.
    log.events.clear();
    copy->buildProjectionMatrix();
    EXPECT_EQ(log.events, (std::vector<std::string>{"projection", "changed"}));
    copy->release();
}

// [SECTION] Following attach points

TEST(CameraFollowTest, CyclesThroughTheObjectsCameraAttachPoints)
{
    LookAtCamera camera(L"Scene");
    // Created with new because the test ends its life with release() while the camera still refers
    // to it; an object on the stack could not be destroyed at that point.
    auto* car = new ThreePointObjekt();
    camera.setAttachObjekt(car);
    EXPECT_EQ(camera.getAttachIndex(), 0);
    EXPECT_EQ(camera.getAttachPoint(), car->getCameraAttachPoint(0));

    // Both directions wrap around: next goes 0, 1, 2 and back to 0, then previous goes from 0 to
    // 2, the last index.
    EXPECT_EQ(camera.nextAttachPoint()->getName(), L"Second");
    EXPECT_EQ(camera.nextAttachPoint()->getName(), L"Third");
    EXPECT_EQ(camera.nextAttachPoint()->getName(), L"DEFAULT");
    EXPECT_EQ(camera.previousAttachPoint()->getName(), L"Third");
    EXPECT_EQ(camera.getAttachIndex(), 2);

    // Destroying the object lets the camera follow nothing.
    car->release();
    EXPECT_EQ(camera.getAttachObjekt(), nullptr);
    EXPECT_EQ(camera.getAttachPoint(), nullptr);
    EXPECT_EQ(camera.nextAttachPoint(), nullptr);
    EXPECT_EQ(camera.previousAttachPoint(), nullptr);
    // The time step is not zero, so the update runs its usual path with no object and no point.
    camera.update(0.1); // follows nothing: no dangling point is read
}

TEST(CameraFollowTest, ObjectWithoutAttachPointsGivesNothingToFollow)
{
    class BareObjekt : public BaseObjekt {
    public:
        // Releases the point the base constructor made, leaving an empty list. Next and previous
        // then have no index to wrap to and must return null.
        BareObjekt() : BaseObjekt(namedElement(L"Bare"), nullptr) { Lanthorn::releaseAll(m_cameraAttachPoints); }
        BaseObjekt* clone() const override { return nullptr; }
        void calcBoundingBox() override {}
        void calcBoundingSphere() override {}
    };
    LookAtCamera camera(L"Scene");
    auto* bare = new BareObjekt();
    camera.setAttachObjekt(bare);
    EXPECT_EQ(camera.getAttachPoint(), nullptr);
    EXPECT_EQ(camera.nextAttachPoint(), nullptr);
    EXPECT_EQ(camera.previousAttachPoint(), nullptr);
    // Having no point is not the same as having no object: the camera stays attached to the object
    // and must still notice when it is destroyed.
    EXPECT_EQ(camera.getAttachObjekt(), bare);
    bare->release();
    EXPECT_EQ(camera.getAttachObjekt(), nullptr);
}

TEST(CameraFollowTest, DestroyedPointIsDroppedByEveryCameraFollowingIt)
{
    // The copy takes over the attach point and needs its own notice of the destruction; if only
    // the original were told, the copy would keep a dangling pointer and read it in the update
    // below.
    LookAtCamera camera(L"Scene");
    auto* point = new AttachPoint(L"Hook");
    camera.attachTo(point);
    Camera* copy = camera.clone();
    EXPECT_EQ(copy->getAttachPoint(), point);
    point->release();
    EXPECT_EQ(camera.getAttachPoint(), nullptr);
    EXPECT_EQ(copy->getAttachPoint(), nullptr);
    copy->update(0.1);
    copy->release();
}

TEST(CameraFollowTest, LookAtCameraLooksAtThePoint)
{
    LookAtCamera camera(L"Scene");
    AttachPoint point(L"Hook");
    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 5, 0, 0);
    point.setParentMatrix(parent);
    camera.attachTo(&point);
    SignalLog log;
    log.listen(camera);

    // A time step of zero keeps any timed motion out, so the new target comes from the point
    // alone: its parent matrix moves it to (5, 0, 0).
    camera.update(0.0);
    D3DXVECTOR3 v;
    expectVectorNear(camera.getLookAt(v), 5, 0, 0);
    expectVectorNear(camera.getWorldPosition(v), 0, 0, -1); // the eye stays
    // While following, every update recomputes the view.
    log.events.clear();
    // Nothing has moved since the last update, yet signals are expected: the camera does not
    // compare the point's old and new position.
    camera.update(0.0);
    EXPECT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), "changed");
    // The point was declared after the camera and so is destroyed before it; detaching first
    // leaves the camera with no link to it.
    camera.attachTo(nullptr);
}

TEST(CameraFollowTest, DirectionalCameraMovesWithThePointsFrame)
{
    DirectionalCamera camera(L"Light");
    AttachPoint point(L"Hook");
    D3DXMATRIX parent;
    D3DXMatrixTranslation(&parent, 10, 0, 0);
    point.setParentMatrix(parent);
    camera.attachTo(&point);
    SignalLog log;
    log.listen(camera);

    // No setter was called since the log began listening, so the view signal can only come from
    // following the point.
    camera.updateMatrices();
    EXPECT_EQ(log.events, (std::vector<std::string>{"view", "changed"})) << "following counts as a view change";
    D3DXVECTOR3 eye;
    expectVectorNear(camera.getWorldPosition(eye), 10, 0, 0);
    // With row vectors the left factor applies first: world space goes into the point's frame,
    // then through the camera's own view. The camera's own eye is at the origin, so its world
    // position is the point's, (10, 0, 0).
    expectMatrixNear(camera.getViewMatrix(), point.getInverseWorldMatrix() * camera.getOwnViewMatrix());
    camera.attachTo(nullptr);
}

// [SECTION] Focus

TEST(CameraFocusTest, FarFocusEasesAtTheChangeSpeed)
{
    LookAtCamera camera(L"Scene");
    EXPECT_EQ(camera.calcFocalDistance(), 0.0f) << "no calculation type";
    EXPECT_FALSE(camera.isFocalDistanceCalculated());

    camera.getFocusParams().calcType = Lanthorn::FDCT_FAR;
    camera.getFocusParams().calcDistance = true;
    EXPECT_TRUE(camera.isFocalDistanceCalculated());
    EXPECT_FALSE(camera.isFocalLengthCalculated());
    EXPECT_EQ(camera.getFocalDistance(), 0.0f) << "the eased value, not the new target";
    EXPECT_EQ(camera.getTargetFocalDistance(), 100.0f);

    // The step covers 0.4 of the way from the current value to the target: 0 + 0.4 x (100 - 0) =
    // 40.
    camera.update(0.1); // factor 4 x 0.1
    EXPECT_NEAR(camera.getCurrentFocalDistance(), 40.0f, 1e-4f);
    // Without the limit a long frame would overshoot: 40 + 2 x (100 - 40) = 160. Limited to 1, the
    // distance lands exactly on the target, hence the exact comparison.
    camera.update(0.5); // factor 2, limited to 1
    EXPECT_EQ(camera.getCurrentFocalDistance(), 100.0f);

    // Focal length from the current distance: (100 / 99.9 x (2 - 1) + 1) x 100.
    camera.getFocusParams().lengthMin = 1.0f;
    camera.getFocusParams().lengthMax = 2.0f;
    // This comes to about 200.1 and the variant below to 200, so the tolerances are tight enough
    // to tell the two formulas apart.
    EXPECT_NEAR(camera.getFocalLength(), (100.0 / 99.9 + 1.0) * 100.0, 1e-3);
    camera.getFocusParams().lengthFromDistance = true;
    EXPECT_NEAR(camera.getFocalLength(), 200.0f, 1e-4f);
}

TEST(CameraFocusTest, LookAtCameraFocusesOnItsTarget)
{
    LookAtCamera camera(L"Scene");
    camera.setLookAt(D3DXVECTOR3(0, 4, 2));
    camera.getFocusParams().calcType = Lanthorn::FDCT_OTHER;
    camera.calcFocalDistance();
    // From the eye (0, 0, -1) to the target is (0, 4, 3), which has length 5. The target value is
    // set by the calculation itself; no update is needed.
    EXPECT_FLOAT_EQ(camera.getTargetFocalDistance(), 5.0f);
}

TEST(CameraFocusTest, DepthProbeSamplesRingsAroundTheCentre)
{
    struct Probe {
        float u, v;
        int mode;
    };
    std::vector<Probe> probes;
    bool hit = false;
    LookAtCamera camera(L"Scene");
    // Captures by reference, so changing `hit` later alters the answer without installing a new
    // probe. The point is written even when the probe reports a miss, and a miss must not let it
    // count.
    camera.setDepthProbe([&](D3DXVECTOR3& out, Camera&, float u, float v, int mode) {
        probes.push_back({u, v, mode});
        out = D3DXVECTOR3(0, 0, 2); // 3 units ahead of the eye
        return hit;
    });
    camera.getFocusParams().calcType = Lanthorn::FDCT_ZBUFFER;
    camera.getFocusParams().samples = 4;
    camera.getFocusParams().rings = 1;

    camera.calcFocalDistance();
    // ASSERT instead of EXPECT, because the loop below indexes eight probes and would read past
    // the end of a shorter list. A rings value of 1 gives two rings, so the count is samples x
    // (rings + 1).
    ASSERT_EQ(probes.size(), 8u) << "two rings of four";
    // Radii 10 / 90 / 2 and twice that, in viewport units around the centre.
    const float r = 10.0f / 90.0f * 0.5f;
    const float expected[8][2] = {{0.5f + r, 0.5f}, {0.5f, 0.5f + r}, {0.5f - r, 0.5f}, {0.5f, 0.5f - r},
                                  {0.5f + 2 * r, 0.5f}, {0.5f, 0.5f + 2 * r}, {0.5f - 2 * r, 0.5f}, {0.5f, 0.5f - 2 * r}};
    // The mode changes from 0 to -1 at the sixth probe, one after the outer ring begins, so it
    // does not follow the ring boundary.
    const int modes[8] = {0, 0, 0, 0, 0, -1, -1, -1};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(probes[i].u, expected[i][0], 1e-6f);
        EXPECT_NEAR(probes[i].v, expected[i][1], 1e-6f);
        EXPECT_EQ(probes[i].mode, modes[i]);
    }
    EXPECT_EQ(camera.getFocalHitCount(), 0u);
    EXPECT_EQ(camera.getTargetFocalDistance(), 100.0f) << "nothing hit: the far distance";

    hit = true;
    // All eight probes now report the same point 3 units ahead, so the target is 3. The probe list
    // grows to sixteen here, but it is not looked at again.
    camera.calcFocalDistance();
    EXPECT_EQ(camera.getFocalHitCount(), 8u);
    EXPECT_FLOAT_EQ(camera.getTargetFocalDistance(), 3.0f);

    // Without a depth reader nothing hits.
    camera.setDepthProbe(nullptr);
    // A missing probe has to end like eight misses, with the far distance, and not with the 3 left
    // from the last calculation.
    camera.calcFocalDistance();
    EXPECT_EQ(camera.getTargetFocalDistance(), 100.0f);
}

} // namespace CameraTests
} // namespace

/*
 * Combines base position, camera offset, scale, rotation and pre-transform into the world matrix,
 * and derives the bounds from it. The setters check their input, store the changed part, run
 * buildWorldMatrix and raise signals; the build marks the bounds dirty, and getBoundingBox
 * recomputes the box on demand. Camera-driven placement uses the same build but changes the offset
 * and the pre-transform, so the base position from setPosition survives. calcCameraParams stores
 * the far-distance result that isDrawable reads, so it has to run first.
 */
#include "engine/world/BaseObjekt.h"

#include "engine/render3d/Camera.h"
#include "engine/world/ObjektManager.h"

#include <algorithm>
#include <cmath>

// The world object's place: the world matrix and the transform setters with their signals,
// the world box, billboards and objects that ride with the camera, the camera distance and
// the far-distance test, and drawing the box.
//
// [SECTION] World matrix and setters
// [SECTION] Bounds
// [SECTION] Camera placement

namespace Lanthorn {

namespace {

// A NaN let through would spread to the matrix and the bounds, and since NaN never equals itself,
// the setters' no-change tests would report a change on each call.
bool isFiniteVector3(const D3DXVECTOR3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool isFiniteQuaternion(const D3DXQUATERNION& q)
{
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool isFiniteObjektMatrix(const D3DXMATRIX& m)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            if (!std::isfinite(m.m[row][column]))
                return false;
    return true;
}

// The value limited to low .. high; low wins for a box whose corners are swapped.
float limitedToBox(float value, float low, float high)
{
    return std::max(low, std::min(value, high));
}

// The camera's inverse view without its translation: the turn that faces the camera.
D3DXMATRIX cameraFacingMatrix(const Camera& camera)
{
    D3DXMATRIX facing = camera.getInverseViewMatrix();
    facing._41 = 0.0f;
    facing._42 = 0.0f;
    facing._43 = 0.0f;
    return facing;
}

} // namespace

// [SECTION] World matrix and setters

void BaseObjekt::buildWorldMatrix()
{
    D3DXMATRIX placement;
    D3DXMatrixTransformation(&placement, nullptr, nullptr, &m_scale, nullptr, &m_rotation, &m_position);
    // With row vectors the left factor acts first: pre-transform, then scale, rotation and
    // translation. A billboard's facing turn therefore happens about the object's own origin.
    D3DXMatrixMultiply(&m_world, &m_preTransform, &placement);
    m_boxDirty = true;
    m_sphereDirty = true;
    for (AttachPoint* point : m_cameraAttachPoints)
        point->setParentMatrix(m_world);
    for (LightAttachPoint* point : m_lightAttachPoints)
        point->setParentMatrix(m_world);
}

bool BaseObjekt::setPosition(const D3DXVECTOR3& position, bool /*moveChildren*/)
{
    if (!isFiniteVector3(position))
        return false;
    const D3DXVECTOR3 old = m_basePosition;
    m_basePosition = position;
    // Refreshed before the early return, so m_position is base plus offset on both paths. The
    // no-change test looks at the base alone, because the camera code owns the offset.
    m_position = m_basePosition + m_positionOffset;
    if (m_basePosition == old)
        return false;
    buildWorldMatrix();
    positionChanged(*this, m_position);
    transformChanged(*this);
    return true;
}

bool BaseObjekt::setScale(const D3DXVECTOR3& scale)
{
    if (!isFiniteVector3(scale) || scale == m_scale)
        return false;
    m_scale = scale;
    scaleChanged(*this, m_scale);
    buildWorldMatrix();
    transformChanged(*this);
    return true;
}

bool BaseObjekt::setRotationQuaternion(const D3DXQUATERNION& rotation, bool /*moveChildren*/)
{
    // The comparison is exact and by component: q and -q describe the same turn, yet going from
    // one to the other counts as a change and raises signals.
    if (!isFiniteQuaternion(rotation) || rotation == m_rotation)
        return false;
    m_rotation = rotation;
    buildWorldMatrix();
    rotationChanged(*this, m_rotation);
    transformChanged(*this);
    return true;
}

bool BaseObjekt::setRotationYawPitchRoll(const D3DXVECTOR3& degrees, bool moveChildren)
{
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, degrees.x * kDegreesToRadians, degrees.y * kDegreesToRadians,
                                       degrees.z * kDegreesToRadians);
    return setRotationQuaternion(q, moveChildren);
}

bool BaseObjekt::setRotationMatrix(const D3DXMATRIX& rotation, bool /*moveChildren*/)
{
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &rotation);
    if (!isFiniteQuaternion(q) || q == m_rotation)
        return false;
    m_rotation = q;
    buildWorldMatrix();
    rotationChanged(*this, m_rotation);
    transformChanged(*this);
    return true;
}

D3DXQUATERNION BaseObjekt::eulerRotation(const D3DXVECTOR3& degrees)
{
    // A quaternion holds sines and cosines of half the turn. x is the heading about Y, y the
    // attitude about Z, z the bank about X. For (90, 0, 0), c1 and s1 are 0.7071, c2 and c3 are 1,
    // giving (0, 0.7071, 0, 0.7071): a quarter turn about Y.
    const float half = 0.5f * kDegreesToRadians;
    const float c1 = std::cos(degrees.x * half), s1 = std::sin(degrees.x * half);
    const float c2 = std::cos(degrees.y * half), s2 = std::sin(degrees.y * half);
    const float c3 = std::cos(degrees.z * half), s3 = std::sin(degrees.z * half);
    return D3DXQUATERNION(c1 * c2 * s3 + s1 * s2 * c3, s1 * c2 * c3 + c1 * s2 * s3, c1 * s2 * c3 - s1 * c2 * s3,
                          c1 * c2 * c3 - s1 * s2 * s3);
}

bool BaseObjekt::setRotationEuler(const D3DXVECTOR3& degrees, bool moveChildren)
{
    return setRotationQuaternion(eulerRotation(degrees), moveChildren);
}

D3DXVECTOR3 BaseObjekt::getEulerDegrees() const
{
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &m_rotation);
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double unit = x * x + y * y + z * z + w * w;
    // Half the sine of the attitude, so 0.499 is reached at about 86.4 degrees. Beyond that,
    // heading and bank turn about nearly the same axis and cannot be told apart; the bank becomes
    // 0 and the heading takes the whole turn.
    const double test = x * y + z * w;
    double heading, attitude, bank;
    if (test > 0.499 * unit) {
        heading = 2.0 * std::atan2(x, w);
        attitude = 3.14159265358979 / 2.0;
        bank = 0.0;
    } else if (test < -0.499 * unit) {
        heading = -2.0 * std::atan2(x, w);
        attitude = -3.14159265358979 / 2.0;
        bank = 0.0;
    } else {
        heading = std::atan2(2.0 * y * w - 2.0 * x * z, x * x - y * y - z * z + w * w);
        attitude = std::asin(std::clamp(2.0 * test / unit, -1.0, 1.0));
        bank = std::atan2(2.0 * x * w - 2.0 * y * z, -x * x + y * y - z * z + w * w);
    }
    const double toDegrees = 57.295776;
    return D3DXVECTOR3(float(heading * toDegrees), float(attitude * toDegrees), float(bank * toDegrees));
}

D3DXVECTOR3 BaseObjekt::getYawPitchRollDegrees() const
{
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &m_rotation);
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, &q);
    // Read as the transposed matrix: M(row, column) = r(column, row).
    auto m = [&r](int row, int column) { return double(r.m[column - 1][row - 1]); };
    // asin stays within -90 to 90, so a wider yaw comes back through the other angles:
    // setRotationYawPitchRoll with (120, 0, 0) reads as (60, 180, 180), which is the same turn.
    // The clamp keeps rounding past 1 from yielding NaN.
    const double yaw = std::asin(std::clamp(m(1, 3), -1.0, 1.0));
    const double c = std::cos(yaw);
    double pitch, roll;
    // Within about 0.3 degrees of a yaw of plus or minus 90, c is too close to 0 to divide by; the
    // pitch is fixed at 0 and the roll takes the remaining turn.
    if (std::fabs(c) > 0.005) {
        pitch = std::atan2(-m(2, 3) / c, m(3, 3) / c);
        roll = std::atan2(-m(1, 2) / c, m(1, 1) / c);
    } else {
        pitch = 0.0;
        roll = std::atan2(m(2, 1), m(2, 2));
    }
    auto degrees = [](double radians) {
        double d = radians * 57.295776;
        if (d < 0.0)
            d += 360.0;
        return float(d);
    };
    return D3DXVECTOR3(degrees(yaw), degrees(pitch), degrees(roll));
}

bool BaseObjekt::setTransform(const D3DXMATRIX& transform, bool moveChildren)
{
    if (!isFiniteObjektMatrix(transform))
        return false;
    D3DXVECTOR3 scale, translation;
    D3DXQUATERNION rotation;
    // Nothing has been stored yet, so a matrix that cannot be split leaves the object as it was.
    if (FAILED(D3DXMatrixDecompose(&scale, &rotation, &translation, &transform)) || !isFiniteVector3(scale)
        || !isFiniteQuaternion(rotation))
        return false;
    // Each setter runs (no short cut), so each change is built and announced.
    const bool moved = setPosition(translation, moveChildren);
    const bool scaled = setScale(scale);
    const bool turned = setRotationQuaternion(rotation, moveChildren);
    return moved || scaled || turned;
}

// [SECTION] Bounds

const AABB& BaseObjekt::getBoundingBox()
{
    if (m_boxDirty) {
        calcBoundingBox();
        m_boxDirty = false;
    }
    return m_box;
}

void BaseObjekt::calcBoundingBoxFrom(const AABB& localBox)
{
    D3DXVECTOR3 corners[8];
    localBox.getCorners(corners);
    D3DXVECTOR3 moved;
    // Starting from a moved corner keeps the world origin out of the box. All eight corners are
    // needed, since rotation can make any of them an extreme: a cube of plus or minus 1 turned 45
    // degrees about Y reaches 1.414 in x and z.
    D3DXVec3TransformCoord(&moved, &corners[0], &m_world);
    AABB box(moved, moved);
    for (int i = 1; i < 8; ++i) {
        D3DXVec3TransformCoord(&moved, &corners[i], &m_world);
        box.addPoint(moved);
    }
    m_box = box;
}

void BaseObjekt::calcBoundingSphereFrom(const BoundingSphere& localSphere)
{
    m_sphere.center = D3DXVECTOR3(m_position.x + m_scale.x * localSphere.center.x,
                                  m_position.y + m_scale.y * localSphere.center.y,
                                  m_position.z + m_scale.z * localSphere.center.z);
    m_sphere.radius = localSphere.radius;
    m_sphere.radiusSquared = localSphere.radiusSquared;
}

const AABB& BaseObjekt::getBoundingBoxForCamera(Camera* /*camera*/)
{
    return getBoundingBox();
}

bool BaseObjekt::intersectRay(const D3DXVECTOR3& /*origin*/, const D3DXVECTOR3& /*direction*/,
                              const float* /*nearest*/, float* /*distance*/)
{
    return false;
}

void BaseObjekt::drawBoundingBox(D3DCOLOR colour, bool solid)
{
    if (m_owner)
        m_owner->drawBox(m_box, colour, solid);
}

// [SECTION] Camera placement

void BaseObjekt::applyPositionOffset(const D3DXVECTOR3& offset)
{
    m_positionOffset = offset;
    // The world matrix is still the old one here; the caller has to run buildWorldMatrix
    // afterwards, as update and calcCameraParams do.
    m_position = m_basePosition + m_positionOffset;
}

void BaseObjekt::faceCamera(const Camera& camera)
{
    m_preTransform = cameraFacingMatrix(camera);
    buildWorldMatrix();
}

void BaseObjekt::update(Camera* camera)
{
    if (!camera || (m_billboardMode == 0 && m_moveWithCameraMode == 0))
        return;
    if (m_billboardMode > 0)
        faceCamera(*camera);
    if (m_moveWithCameraMode > 0) {
        D3DXVECTOR3 eye;
        camera->getWorldPosition(eye);
        // With the eye as offset, the base position becomes a place relative to the camera: base
        // (0, 10, 0) and eye (5, 0, 5) give (5, 10, 5).
        applyPositionOffset(eye);
        buildWorldMatrix();
        positionChanged(*this, m_position);
        transformChanged(*this);
    }
}

void BaseObjekt::calcCameraParams(Camera* camera, const D3DXVECTOR3* positionOverride)
{
    if (!camera)
        return;
    D3DXVECTOR3 eye;
    camera->getWorldPosition(eye);
    // Modes from 2 up are placed again for the camera passed in; mode 1 keeps the place that
    // update gave it.
    if (m_moveWithCameraMode >= 2) {
        const D3DXVECTOR3 old = m_position;
        applyPositionOffset(positionOverride ? *positionOverride : eye);
        if (m_position != old) {
            buildWorldMatrix();
            positionChanged(*this, m_position);
            transformChanged(*this);
        }
    }
    if (m_billboardMode >= 2)
        faceCamera(*camera);

    const float dx = eye.x - m_position.x;
    const float dy = eye.y - m_position.y;
    const float dz = eye.z - m_position.z;
    m_cameraDistanceSq = double(dx * dx + dy * dy + dz * dz);

    // With an override the call ends here, so the camera position for the shader and the
    // far-distance result stay as the last call without one left them.
    if (positionOverride)
        return;
    m_lastCameraPosition = eye;
    if (!m_farDistEnabled)
        return;
    m_withinFarDistance = true;
    if (m_box.containsPoint(eye))
        return;
    // The nearest point of the stored box to the eye.
    const D3DXVECTOR3 nearest(limitedToBox(eye.x, m_box.minCorner.x, m_box.maxCorner.x),
                              limitedToBox(eye.y, m_box.minCorner.y, m_box.maxCorner.y),
                              limitedToBox(eye.z, m_box.minCorner.z, m_box.maxCorner.z));
    const D3DXVECTOR3 gap = eye - nearest;
    const float cutOff = m_fadeDistances[3];
    // Squared lengths save a square root. An eye 10 units from the box with a cut-off of 8
    // compares 100 with 64 and is out of range.
    if (D3DXVec3LengthSq(&gap) > cutOff * cutOff)
        m_withinFarDistance = false;
}

bool BaseObjekt::isTransparent() const
{
    return m_transparent || m_alpha < 1.0f || m_farDistEnabled;
}

bool BaseObjekt::isDrawable() const
{
    // A master that is itself out of range stays drawable while its instance list has entries,
    // since it draws for those copies and they may be near.
    return m_withinFarDistance || !m_instanceList.empty();
}

} // namespace Lanthorn

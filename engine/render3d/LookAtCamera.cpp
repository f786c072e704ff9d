/*
 * Places a camera by eye, target and up, flies it by keyboard, and fits perspective light views
 * around another camera's frustum. The setters, the keyboard flight and the file reader change the
 * placement and then go through buildViewMatrix, which rebuilds m_ownView, marks the view dirty
 * and calls updateMatrices. fitToFrustum instead writes the view and projection directly, using
 * calcFrustumCorners for the volume to cover and fitLightProjection for the crop. The free
 * functions keep no state, and all matrices follow the row-vector, left-handed D3DX convention.
 */
#include "engine/render3d/LookAtCamera.h"

#include "engine/core/Logger.h"
#include "engine/core/XMLNode.h"
#include "engine/devices/InputStates.h"
#include "engine/render3d/AttachPoint.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Lanthorn {

namespace {

constexpr unsigned char kLeftShift = 42;   // DIK_LSHIFT
constexpr unsigned char kLeftControl = 29; // DIK_LCONTROL

} // namespace

LookAtCamera::LookAtCamera(const std::wstring& name) : Camera(name)
{
    // An attach point supplies the target in update, so the camera does not also take on the
    // point's frame.
    m_followAttachFrame = false;
    D3DXMatrixLookAtLH(&m_ownView, &m_eye, &m_target, &m_up);
    m_viewDirty = true;
    updateMatrices();
}

LookAtCamera::LookAtCamera(const LookAtCamera& other)
    : Camera(other), m_target(other.m_target), m_eye(other.m_eye), m_up(other.m_up)
{
}

Camera* LookAtCamera::clone() const
{
    return new LookAtCamera(*this);
}

void LookAtCamera::update(double elapsedSeconds)
{
    if (m_attachPoint)
        updateMatrices();
    easeFocus(elapsedSeconds);
    if (m_attachPoint) {
        // The world matrix is refreshed first, so that the target comes from the point's current
        // position.
        m_attachPoint->updateWorldMatrix();
        m_target = m_attachPoint->getWorldPosition();
        buildViewMatrix();
    }

    D3DXVECTOR3 move(0.0f, 0.0f, 0.0f);
    float vertical = 0.0f;
    const KeyState& keys = InputStates::getInstance()->keyboard;
    auto isDown = [&](CameraKey motion) {
        // Code 0 marks a motion without a key. A held key marks the view dirty, which carries
        // update past the early return below even when opposite keys cancel out.
        const unsigned char code = m_keyCodes[motion];
        const bool down = code != 0 && keys.isKeyDown(code);
        if (down)
            m_viewDirty = true;
        return down;
    };
    if (!m_keysDisabled) {
        if (isDown(CK_FORWARD))
            move.z += m_keySpeeds[CK_FORWARD];
        if (isDown(CK_BACKWARD))
            move.z -= m_keySpeeds[CK_BACKWARD];
        if (isDown(CK_LEFT))
            move.x -= m_keySpeeds[CK_LEFT];
        if (isDown(CK_RIGHT))
            move.x += m_keySpeeds[CK_RIGHT];
        if (isDown(CK_UP))
            vertical = m_keySpeeds[CK_UP];
        if (isDown(CK_DOWN))
            vertical -= m_keySpeeds[CK_DOWN];
    }
    // When the view is dirty for another reason and no key is held, the move is zero and the code
    // below just rebuilds the view in place.
    if (!m_viewDirty)
        return;

    // The move in world space: turned by the view's rotation, the height by UP and DOWN alone.
    D3DXMATRIX viewRotation;
    D3DXMATRIX toWorld;
    getViewRotationMatrix(viewRotation);
    // The inverse turns the camera-space move into world space; if there is none, the identity
    // leaves the move along the world axes.
    if (!D3DXMatrixInverse(&toWorld, nullptr, &viewRotation))
        D3DXMatrixIdentity(&toWorld);
    D3DXVec3TransformCoord(&move, &move, &toWorld);
    const float elapsed = float(elapsedSeconds);
    move.x *= elapsed;
    move.z *= elapsed;
    // The height gained from the view's tilt is dropped. Looking 60 degrees down with a forward
    // speed of 10, a 0.1 second step moves 0.5 horizontally and 0 vertically, not 1 along the
    // view.
    move.y = vertical * elapsed;

    bool targetMoved = false;
    // Shift alone moves the target and returns before the eye step; control moves target and eye
    // by the same step, keeping the view direction. With both held the target takes two steps and
    // the eye one.
    if (!m_keysDisabled && keys.isKeyDown(kLeftShift)) {
        m_target += move;
        buildViewMatrix();
        targetMoved = true;
    }
    if (!m_keysDisabled && keys.isKeyDown(kLeftControl)) {
        m_target += move;
        buildViewMatrix();
    } else if (targetMoved) {
        return;
    }
    setEyePosition(m_eye + move);
}

void LookAtCamera::buildViewMatrix()
{
    D3DXMatrixLookAtLH(&m_ownView, &m_eye, &m_target, &m_up);
    m_viewDirty = true;
    updateMatrices();
}

void LookAtCamera::setEyePosition(const D3DXVECTOR3& eye)
{
    // A point that acceptPoint turns down leaves the eye and the view as they were.
    if (!acceptPoint(L"eye", eye))
        return;
    m_eye = eye;
    buildViewMatrix();
}

D3DXVECTOR3& LookAtCamera::getLookAt(D3DXVECTOR3& out) const
{
    out = m_target;
    return out;
}

D3DXVECTOR3& LookAtCamera::getEyePosition(D3DXVECTOR3& out) const
{
    out = m_eye;
    return out;
}

D3DXVECTOR3& LookAtCamera::getUp(D3DXVECTOR3& out) const
{
    out = m_up;
    return out;
}

// For the OTHER type this stores the eye-to-target distance as the goal but returns the current
// focal distance, so the result can differ from the distance just computed.
float LookAtCamera::calcFocalDistance()
{
    if (m_focus.calcType != FDCT_OTHER)
        return Camera::calcFocalDistance();
    const double dx = double(m_target.x) - m_eye.x;
    const double dy = double(m_target.y) - m_eye.y;
    const double dz = double(m_target.z) - m_eye.z;
    m_targetFocalDistance = float(std::sqrt(dx * dx + dy * dy + dz * dz));
    return m_currentFocalDistance;
}

void LookAtCamera::setLookAt(const D3DXVECTOR3& target)
{
    if (!acceptPoint(L"target", target))
        return;
    m_target = target;
    buildViewMatrix();
}

void LookAtCamera::setUp(const D3DXVECTOR3& up)
{
    if (!acceptPoint(L"up vector", up))
        return;
    m_up = up;
    buildViewMatrix();
}

// The crop fits the placement of both cameras at the time of the call, so it must be called again
// after either moves. The light view uses +y as up, not m_up, and the tightened far distance is
// not stored in m_far.
void LookAtCamera::fitToFrustum(Camera& sceneCamera)
{
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    D3DXVECTOR3 up;
    sceneCamera.getEyePosition(eye);
    sceneCamera.getLookAt(target);
    sceneCamera.getUp(up);
    double sceneNear = 0.0;
    double sceneFar = 0.0;
    sceneCamera.getNearFar(sceneNear, sceneFar);
    D3DXVECTOR3 corners[8];
    // The scale of 1.1 enlarges the slice by a tenth about its centre, leaving a margin around
    // what the scene camera sees.
    calcFrustumCorners(corners, eye, target, up, float(sceneNear), float(sceneFar), float(sceneCamera.getEffectiveFov()),
                       sceneCamera.getAspectRatio(), 1.1f);
    float farOut = 0.0f;
    fitLightProjection(m_ownView, m_projection, farOut, m_eye, m_target, float(getEffectiveFov()), float(m_near),
                       float(m_far), corners);
    // Both matrices were written directly, without the build methods, so both flags have to be set
    // before updateMatrices.
    m_projectionDirty = true;
    m_viewDirty = true;
    updateMatrices();
}

// [SECTION] Shadow fitting

void calcFrustumCorners(D3DXVECTOR3 out[8], const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up,
                        float nearDistance, float farDistance, float fovDegrees, float aspect, float scale)
{
    D3DXVECTOR3 dir = target - eye;
    D3DXVec3Normalize(&dir, &dir);
    D3DXVECTOR3 right;
    // The given up vector need not be perpendicular to the view, so up2 is derived again from dir
    // and right. It must not run along dir, as the cross product would then be zero and give no
    // right axis.
    D3DXVec3Cross(&right, &up, &dir);
    D3DXVec3Normalize(&right, &right);
    D3DXVECTOR3 up2;
    D3DXVec3Cross(&up2, &dir, &right);

    const float t = std::tan(fovDegrees * (D3DX_PI / 180.0f) * 0.5f);
    const float distances[2] = {nearDistance, farDistance};
    for (int slice = 0; slice < 2; ++slice) {
        // With 90 degrees, aspect 1.5, near 1 and far 10, t is 1: the near slice is 1 high and 1.5
        // wide from its centre, the far slice 10 and 15.
        const float halfHeight = t * distances[slice];
        const float halfWidth = halfHeight * aspect;
        const D3DXVECTOR3 centre = eye + dir * distances[slice];
        out[slice * 4 + 0] = centre - right * halfWidth - up2 * halfHeight;
        out[slice * 4 + 1] = centre + right * halfWidth - up2 * halfHeight;
        out[slice * 4 + 2] = centre - right * halfWidth + up2 * halfHeight;
        out[slice * 4 + 3] = centre + right * halfWidth + up2 * halfHeight;
    }

    D3DXVECTOR3 middle(0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 8; ++i)
        middle += out[i];
    middle /= 8.0f;
    // Corners move away from the middle in depth as well: for near 1 and far 10 the middle lies at
    // 5.5, and a scale of 1.1 moves the slices to 0.55 and 10.45.
    for (int i = 0; i < 8; ++i)
        out[i] = out[i] + (out[i] - middle) * (scale - 1.0f);
}

void fitLightProjection(D3DXMATRIX& viewOut, D3DXMATRIX& projectionOut, float& farOut, const D3DXVECTOR3& eye,
                        const D3DXVECTOR3& target, float fovDegrees, float nearDistance, float farDistance,
                        const D3DXVECTOR3 corners[8])
{
    const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
    const float fov = fovDegrees * (D3DX_PI / 180.0f);
    D3DXMatrixLookAtLH(&viewOut, &eye, &target, &up);
    // This first projection serves to measure the corners; the far distance affects depth but not
    // x and y, so the extents stay valid for the second projection below.
    D3DXMatrixPerspectiveFovLH(&projectionOut, fov, 1.0f, nearDistance, farDistance);

    const D3DXMATRIX viewProjection = viewOut * projectionOut;
    float minX = FLT_MAX;
    float maxX = -FLT_MAX;
    float minY = FLT_MAX;
    float maxY = -FLT_MAX;
    float maxZ = 0.0f;
    for (int i = 0; i < 8; ++i) {
        D3DXVECTOR4 p;
        D3DXVec3Transform(&p, &corners[i], &viewProjection);
        const float x = p.x / p.w;
        const float y = p.y / p.w;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        // Depth is taken before the divide by w, where it still grows linearly with view distance.
        // Starting from 0 keeps corners in front of the near plane from pulling the far distance
        // in.
        maxZ = std::max(maxZ, p.z);
    }
    // Clamping to the light's own field of view keeps the crop from widening beyond it.
    minX = std::clamp(minX, -1.0f, 1.0f);
    maxX = std::clamp(maxX, -1.0f, 1.0f);
    minY = std::clamp(minY, -1.0f, 1.0f);
    maxY = std::clamp(maxY, -1.0f, 1.0f);

    // The near distance is added back because projected depth is 0 there. A corner at view depth
    // 50 with near 1 and far 100 gives about 49.5, so farOut is about 52.
    farOut = maxZ + nearDistance + 1.5f;
    D3DXMatrixLookAtLH(&viewOut, &eye, &target, &up);
    D3DXMatrixPerspectiveFovLH(&projectionOut, fov, 1.0f, nearDistance, farOut);

    // Corners all on one side of the view (or behind the light) leave no width to crop to:
    // the projection then stays uncropped instead of dividing by zero.
    const float width = maxX - minX;
    const float height = maxY - minY;
    // The crop stretches the covered range to -1..1: for x from 0 to 0.5, sx is 4 and ox is -1, so
    // 0 maps to -1 and 0.5 to 1. The offsets sit in the fourth row, get multiplied by w and so
    // survive the perspective divide.
    const float sx = width > 0.0f ? 2.0f / width : 1.0f;
    const float sy = height > 0.0f ? 2.0f / height : 1.0f;
    const float ox = width > 0.0f ? -0.5f * (minX + maxX) * sx : 0.0f;
    const float oy = height > 0.0f ? -0.5f * (minY + maxY) * sy : 0.0f;
    const D3DXMATRIX crop(sx, 0.0f, 0.0f, 0.0f,
                          0.0f, sy, 0.0f, 0.0f,
                          0.0f, 0.0f, 1.0f, 0.0f,
                          ox, oy, 0.0f, 1.0f);
    projectionOut = projectionOut * crop;
    // Projected depth before the divide by w runs from 0 at near to farOut at the far plane, so
    // this scales it to a linear 0..1. With near 1 and farOut 51, view depth 26 gives 0.5.
    if (farOut != 0.0f) {
        projectionOut._33 /= farOut;
        projectionOut._43 /= farOut;
    }
}

float calcBoxFarDistance(Camera& camera, const AABB& box)
{
    D3DXVECTOR3 eye;
    D3DXVECTOR3 target;
    D3DXVECTOR3 up;
    camera.getEyePosition(eye);
    camera.getLookAt(target);
    camera.getUp(up);
    D3DXMATRIX view;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    float farthest = 0.0f;
    for (int i = 0; i < 8; ++i) {
        // The three bits of i choose the corner: 5 is binary 101 and gives (1, 0, 1).
        const D3DXVECTOR3 t(float((i >> 2) & 1), float((i >> 1) & 1), float(i & 1));
        D3DXVECTOR3 corner;
        box.getPointAt(corner, t);
        // This is the z part of the view transform alone; corners behind the camera come out
        // negative and lose to the starting 0.
        const float z = corner.x * view._13 + corner.y * view._23 + corner.z * view._33 + view._43;
        farthest = std::max(farthest, z);
    }
    double nearDistance = 0.0;
    double farDistance = 0.0;
    camera.getNearFar(nearDistance, farDistance);
    return float(nearDistance) + farthest;
}

// [SECTION] Camera file

void LookAtCamera::save(XMLNode& element)
{
    Camera::save(element);
    element.addAttribute(new XMLAttribute(L"TYPE", L"LOOKAT"));
    writePoint(element, L"POSITION_EYE", m_eye);
    writePoint(element, L"POSITION_LOOKAT", m_target);
    writePoint(element, L"UP", m_up);
}

void LookAtCamera::readElement(const XMLNode& element, const std::wstring& file)
{
    Camera::readElement(element, file);
    // Starting from the current placement lets an element that names just some of the three keep
    // the others.
    D3DXVECTOR3 eye = m_eye, target = m_target, up = m_up;
    // Each of the three is read, whichever are there.
    bool placed = readPoint(element, L"POSITION_EYE", eye, file);
    placed = readPoint(element, L"POSITION_LOOKAT", target, file) || placed;
    placed = readPoint(element, L"UP", up, file) || placed;
    if (placed) {
        // The three are judged and taken together, because a new eye may make a view with the new
        // target but not with the old one.
        if (isUsableView(eye, target, up)) {
            m_eye = eye;
            m_target = target;
            m_up = up;
        } else {
            logFileProblem(element, file, L"eye, target and up make no view; keeping the old ones");
        }
    }
    // Both builds run even when the placement was refused or absent, so the matrices also reflect
    // the shared entries read by the base.
    buildViewMatrix();
    buildProjectionMatrix();
}

} // namespace Lanthorn

/*
 * Keeps a camera's projection, view, their product, the inverses and the frustum planes in step,
 * and lets the camera follow an attach point and ease its focus. Setters store a value and mark
 * the projection or view dirty; updateMatrices then recomputes what depends on it and emits the
 * signals. The view comes from m_ownView, placed behind the attach point's inverse world matrix
 * when its frame is followed. The getters for position, directions and planes read the last
 * computed results, so they are as current as the last updateMatrices.
 */
#include "engine/render3d/Camera.h"

#include "engine/core/Logger.h"
#include "engine/devices/D3DInterface.h"
#include "engine/render3d/AttachPoint.h"
#include "engine/world/BaseObjekt.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Lanthorn {

namespace {

// Degrees to radians as the projection takes them: the double of pi / 180 in single precision.
constexpr double kProjectionRadiansPerDegree = 0.01745329238474369;

} // namespace

// [SECTION] Construction and kinds

Camera::Camera(const std::wstring& name) : NamedObject(name), m_device(D3DInterface::getInstance())
{
    m_minFov = m_fov;
    m_maxFov = m_fov;
    m_device->deviceReset.connect(this, &Camera::onDeviceReset);
    D3DXMatrixIdentity(&m_world);
    D3DXMatrixIdentity(&m_ownView);
    float aspect = 1.0f;
    if (readViewportAspect(aspect))
        m_aspectRatio = aspect;
    buildPerspectiveProjection();
    // Forces one pass over the view, so that m_view, its inverse and the planes are computed from
    // m_ownView whatever the projection build above did.
    m_viewDirty = true;
    Camera::updateMatrices();
}

Camera::Camera(const Camera& other)
    : NamedObject(other)
    , projectionChanged(other.projectionChanged)
    , viewChanged(other.viewChanged)
    , changed(other.changed)
    , m_projectionDirty(other.m_projectionDirty)
    , m_viewDirty(other.m_viewDirty)
    , m_device(other.m_device)
    , m_near(other.m_near)
    , m_far(other.m_far)
    , m_fov(other.m_fov)
    , m_minFov(other.m_minFov)
    , m_maxFov(other.m_maxFov)
    , m_projection(other.m_projection)
    , m_inverseProjection(other.m_inverseProjection)
    , m_view(other.m_view)
    , m_ownView(other.m_ownView)
    , m_inverseView(other.m_inverseView)
    , m_viewProjection(other.m_viewProjection)
    , m_inverseViewProjection(other.m_inverseViewProjection)
    , m_world(other.m_world)
    , m_aspectRatio(other.m_aspectRatio)
    , m_automaticAspect(other.m_automaticAspect)
    , m_followAttachFrame(other.m_followAttachFrame)
    , m_keysDisabled(other.m_keysDisabled)
    , m_attachIndex(other.m_attachIndex)
    , m_currentFocalDistance(other.m_currentFocalDistance)
    , m_targetFocalDistance(other.m_targetFocalDistance)
    , m_focalHitCount(other.m_focalHitCount)
    , m_focus(other.m_focus)
    , m_userId(other.m_userId)
    , m_userString(other.m_userString)
    , m_depthProbe(other.m_depthProbe)
{
    // Built-in arrays cannot be copied in the initialiser list from another array, so they follow
    // here.
    std::copy(other.m_frustum, other.m_frustum + 6, m_frustum);
    std::copy(other.m_keyCodes, other.m_keyCodes + CK_COUNT, m_keyCodes);
    std::copy(other.m_keySpeeds, other.m_keySpeeds + CK_COUNT, m_keySpeeds);
    // The copy watches what it follows as the source does.
    m_attachPoint = other.m_attachPoint;
    m_attachObjekt = other.m_attachObjekt;
    m_attachObjektNamed = other.m_attachObjektNamed;
    watch(m_attachPoint);
    watch(m_attachObjektNamed);
}

Camera::~Camera() = default;

void Camera::update(double elapsedSeconds)
{
    // A followed point can move without telling the camera, so the view is refreshed on each
    // update. A free camera changes through its setters, which rebuild at once.
    if (m_attachPoint)
        updateMatrices();
    easeFocus(elapsedSeconds);
}

void Camera::buildProjectionMatrix()
{
    buildPerspectiveProjection();
}

void Camera::buildPerspectiveProjection()
{
    // The ratio is refreshed before the angle is asked for, because getEffectiveFov scales by
    // m_aspectRatio.
    float aspect = m_aspectRatio;
    if (m_automaticAspect && readViewportAspect(aspect))
        m_aspectRatio = aspect;
    // An angle of 0 or of a half turn and more has no perspective: keep the last projection.
    const double degrees = getEffectiveFov();
    // Written as a negated range so that NaN is refused too. The scaled angle counts: 120 degrees
    // at reference aspect 1 becomes 192 on a 1.6 viewport and is refused, without a matrix update
    // or signal.
    if (!(degrees > 0.0 && degrees < 180.0)) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Camera \"" + getName() + L"\": field of view " + std::to_wstring(degrees)
                       + L" degrees has no perspective; keeping the last projection");
        return;
    }
    const float angle = float(degrees * kProjectionRadiansPerDegree);
    D3DXMatrixPerspectiveFovLH(&m_projection, angle, m_aspectRatio, float(m_near), float(m_far));
    m_projectionDirty = true;
    updateMatrices();
}

bool Camera::readViewportAspect(float& aspect) const
{
    // The output is written only on success, which lets callers pass in a fallback. A 1920 by 1080
    // viewport gives about 1.778.
    if (!m_device)
        return false;
    RECT viewport;
    m_device->getScreenRect(viewport);
    const long width = viewport.right - viewport.left;
    const long height = viewport.bottom - viewport.top;
    // Before the device exists there is no viewport: the ratio stays as it was.
    if (width <= 0 || height <= 0)
        return false;
    aspect = float(width) / float(height);
    return true;
}

void Camera::buildViewMatrix()
{
    m_viewDirty = true;
    updateMatrices();
}

void Camera::applyToDevice()
{
    // Sends the matrices as last computed; nothing is rebuilt here, so pending changes need
    // updateMatrices first.
    D3DDevice* device = m_device ? m_device->getDevice() : nullptr;
    if (!device)
        return;
    device->SetTransform(D3DTS_PROJECTION, &m_projection);
    device->SetTransform(D3DTS_VIEW, &m_view);
    device->SetTransform(D3DTS_WORLD, &m_world);
}

D3DXVECTOR3& Camera::getWorldPosition(D3DXVECTOR3& out) const
{
    // The inverse view maps camera space to world space, and its fourth row is where the camera's
    // origin lands.
    out = D3DXVECTOR3(m_inverseView._41, m_inverseView._42, m_inverseView._43);
    return out;
}

D3DXMATRIX& Camera::getViewRotationMatrix(D3DXMATRIX& out) const
{
    // Clearing the translation of the inverse view and inverting again leaves the view's turning
    // part without its offset. A singular matrix yields the identity.
    D3DXMATRIX rotation = m_inverseView;
    rotation._41 = 0.0f;
    rotation._42 = 0.0f;
    rotation._43 = 0.0f;
    if (!D3DXMatrixInverse(&out, nullptr, &rotation))
        D3DXMatrixIdentity(&out);
    return out;
}

D3DXVECTOR3& Camera::getLookAt(D3DXVECTOR3& out) const
{
    // The result is a world point one unit ahead, not a direction: an unrotated camera at (10, 0,
    // 0) gives (10, 0, 1). Subtract the eye position to get the direction.
    const D3DXVECTOR3 ahead(0.0f, 0.0f, 1.0f);
    D3DXVec3TransformCoord(&out, &ahead, &m_inverseView);
    return out;
}

D3DXVECTOR3& Camera::getEyePosition(D3DXVECTOR3& out) const
{
    return getWorldPosition(out);
}

D3DXVECTOR3& Camera::getUp(D3DXVECTOR3& out) const
{
    // Like getLookAt this gives a point: an unrotated camera at (0, 5, 0) returns (0, 6, 0).
    const D3DXVECTOR3 above(0.0f, 1.0f, 0.0f);
    D3DXVec3TransformCoord(&out, &above, &m_inverseView);
    return out;
}

// [SECTION] Matrices and frustum

void Camera::updateMatrices()
{
    // The inversion runs only for a dirty projection; a singular one gets the identity, so readers
    // never see a half-written inverse.
    if (m_projectionDirty && !D3DXMatrixInverse(&m_inverseProjection, nullptr, &m_projection))
        D3DXMatrixIdentity(&m_inverseProjection);
    const bool following = m_attachPoint != nullptr;
    if (m_viewDirty || following) {
        if (following && m_followAttachFrame) {
            // The point computes its world matrix lazily, so it must be brought up to date before
            // its inverse is read.
            m_attachPoint->updateWorldMatrix();
            // World space goes first into the point's space, then through the camera's own view.
            // Swapping the factors would apply the camera's offset in world space.
            D3DXMatrixMultiply(&m_view, &m_attachPoint->getInverseWorldMatrix(), &m_ownView);
        } else {
            m_view = m_ownView;
        }
        if (!D3DXMatrixInverse(&m_inverseView, nullptr, &m_view))
            D3DXMatrixIdentity(&m_inverseView);
    }
    // With nothing dirty and no point followed, the call ends without signals. A following camera
    // passes here each time and reports a view change even if its point stood still.
    if (!m_projectionDirty && !m_viewDirty && !following)
        return;
    D3DXMatrixMultiply(&m_viewProjection, &m_view, &m_projection);
    if (!D3DXMatrixInverse(&m_inverseViewProjection, nullptr, &m_viewProjection))
        D3DXMatrixIdentity(&m_inverseViewProjection);
    extractFrustumPlanes();
    // The flags are kept in locals because they are cleared before the signals that depend on
    // them.
    const bool projectionWasDirty = m_projectionDirty;
    const bool viewWasDirty = m_viewDirty || following;
    // Cleared before the signals, so that a receiver that asks for a rebuild gets one.
    m_projectionDirty = false;
    m_viewDirty = false;
    if (projectionWasDirty)
        projectionChanged.emit(*this);
    if (viewWasDirty)
        viewChanged.emit(*this);
    // Sent after the two specific signals, once per pass, for receivers that do not care which
    // part changed.
    changed.emit(*this);
}

void Camera::extractFrustumPlanes()
{
    const D3DXMATRIX& m = m_viewProjection;
    // With row vectors each clip coordinate is the dot product of the point with a matrix column.
    // Inside means -w <= x <= w, -w <= y <= w and 0 <= z <= w, so each plane is a sum or
    // difference of columns, and the near plane is the third column alone. Points inside get
    // values of 0 or more.
    m_frustum[0] = D3DXPLANE(m._11 + m._14, m._21 + m._24, m._31 + m._34, m._41 + m._44); // left
    m_frustum[1] = D3DXPLANE(m._14 - m._11, m._24 - m._21, m._34 - m._31, m._44 - m._41); // right
    m_frustum[2] = D3DXPLANE(m._14 - m._12, m._24 - m._22, m._34 - m._32, m._44 - m._42); // top
    m_frustum[3] = D3DXPLANE(m._12 + m._14, m._22 + m._24, m._32 + m._34, m._42 + m._44); // bottom
    m_frustum[4] = D3DXPLANE(m._13, m._23, m._33, m._43);                                 // near
    m_frustum[5] = D3DXPLANE(m._14 - m._13, m._24 - m._23, m._34 - m._33, m._44 - m._43); // far
    for (D3DXPLANE& plane : m_frustum) {
        const double length = std::sqrt(double(plane.a) * plane.a + double(plane.b) * plane.b + double(plane.c) * plane.c);
        // A plane without a normal (a degenerate projection) is kept as it is.
        if (length > 0.0) {
            // Dividing d along with the normal turns plane values into distances: (0, 0, 2, -4)
            // becomes (0, 0, 1, -2), and a point at z = 5 gets 3.
            const float scale = float(length);
            plane.a /= scale;
            plane.b /= scale;
            plane.c /= scale;
            plane.d /= scale;
        }
    }
}

D3DXPLANE& Camera::getFrustumPlane(D3DXPLANE& out, int index) const
{
    // An index outside 0 to 5 returns the near plane instead of reading past the array.
    out = m_frustum[(index >= 0 && index < 6) ? index : 4];
    return out;
}

void Camera::getNearFar(double& nearDistance, double& farDistance) const
{
    nearDistance = m_near;
    farDistance = m_far;
}

void Camera::setNearFar(double nearDistance, double farDistance)
{
    // Equal distances are refused because the projection divides by their difference.
    if (!std::isfinite(nearDistance) || !std::isfinite(farDistance) || nearDistance == farDistance) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Camera \"" + getName() + L"\": near and far distances " + std::to_wstring(nearDistance) + L" "
                       + std::to_wstring(farDistance) + L" refused; keeping " + std::to_wstring(m_near) + L" "
                       + std::to_wstring(m_far));
        return;
    }
    m_near = nearDistance;
    m_far = farDistance;
    buildProjectionMatrix();
}

void Camera::setAspectRatio(float aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0.0f) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Camera \"" + getName() + L"\": aspect ratio " + std::to_wstring(aspect) + L" refused; keeping "
                       + std::to_wstring(m_aspectRatio));
        return;
    }
    // A ratio set by hand turns the automatic one off; otherwise the rebuild below would overwrite
    // it from the viewport.
    m_automaticAspect = false;
    m_aspectRatio = aspect;
    buildProjectionMatrix();
}

void Camera::setFov(double degrees)
{
    // Taking the current ratio as reference makes the effective angle equal to the given one now,
    // and lets it scale when the ratio changes later.
    setFov(degrees, m_aspectRatio);
}

void Camera::setFov(double degrees, double referenceAspect)
{
    if (!std::isfinite(degrees) || !std::isfinite(referenceAspect)) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Camera \"" + getName() + L"\": field of view " + std::to_wstring(degrees) + L" at aspect "
                       + std::to_wstring(referenceAspect) + L" refused");
        return;
    }
    m_fov.degrees = degrees;
    m_fov.referenceAspect = referenceAspect;
    // A reference of 0 or less marks the angle as absolute, which also keeps getEffectiveFov from
    // dividing by 0.
    m_fov.absolute = referenceAspect <= 0.0;
    buildProjectionMatrix();
}

double Camera::getEffectiveFov() const
{
    if (m_fov.absolute)
        return m_fov.degrees;
    // 60 degrees given for a ratio of 1.5 become 72 at a ratio of 1.8.
    return m_fov.degrees * m_aspectRatio / m_fov.referenceAspect;
}

void Camera::reflectView(const D3DXPLANE& plane)
{
    D3DXMATRIX reflection;
    D3DXMatrixReflect(&reflection, &plane);
    D3DXMATRIX reflected;
    // The reflection stands on the left, so points are mirrored before the own view applies. The
    // change stays in m_ownView; reflecting at the same plane again undoes it, apart from
    // rounding. A mirrored view also reverses the winding of triangles.
    D3DXMatrixMultiply(&reflected, &reflection, &m_ownView);
    m_ownView = reflected;
    m_viewDirty = true;
    updateMatrices();
}

int Camera::classifyBoxMinMax(const D3DXVECTOR3& minCorner, const D3DXVECTOR3& maxCorner) const
{
    // Returns 0 for outside, 1 for crossing and 2 for fully inside. A box near a frustum edge can
    // give 1 although it lies outside, as long as no single plane excludes it.
    int result = 2;
    for (const D3DXPLANE& plane : m_frustum) {
        D3DXVECTOR3 positive;
        D3DXVECTOR3 negative;
        // Picks the corner farthest along the plane's normal and the one opposite. For x >= 2,
        // plane (1, 0, 0, -2), a box from 1 to 3 gives 1 and -1, so it crosses; one from 0 to 1
        // gives -1 at its farthest corner and is outside.
        positive.x = plane.a >= 0.0f ? maxCorner.x : minCorner.x;
        negative.x = plane.a >= 0.0f ? minCorner.x : maxCorner.x;
        positive.y = plane.b >= 0.0f ? maxCorner.y : minCorner.y;
        negative.y = plane.b >= 0.0f ? minCorner.y : maxCorner.y;
        positive.z = plane.c >= 0.0f ? maxCorner.z : minCorner.z;
        negative.z = plane.c >= 0.0f ? minCorner.z : maxCorner.z;
        if (D3DXPlaneDotCoord(&plane, &positive) < 0.0f)
            return 0;
        // The loop goes on after a crossing, since a later plane can still exclude the box.
        if (D3DXPlaneDotCoord(&plane, &negative) < 0.0f)
            result = 1;
    }
    return result;
}

void Camera::onDeviceReset()
{
    // A reset can change the viewport size, so an automatic ratio is read again.
    buildProjectionMatrix();
}

// [SECTION] Following attach points

void Camera::watch(NamedObject* object)
{
    if (object)
        object->onDestroyed.connect(this, &Camera::onFollowedDestroyed);
}

void Camera::unwatch(NamedObject* object)
{
    if (object)
        object->onDestroyed.disconnect(this);
}

void Camera::attachTo(AttachPoint* point)
{
    // The old point is unwatched before the pointer is replaced. The matrices are not touched
    // here; a new point reaches the view at the next updateMatrices.
    unwatch(m_attachPoint);
    m_attachPoint = point;
    watch(m_attachPoint);
}

void Camera::setAttachObjekt(BaseObjekt* object)
{
    unwatch(m_attachObjektNamed);
    m_attachObjekt = object;
    m_attachObjektNamed = object;
    // Starting from -1 makes the step below choose point 0. With a null object the step finds no
    // points and detaches the camera.
    m_attachIndex = -1;
    nextAttachPoint();
    watch(m_attachObjektNamed);
}

AttachPoint* Camera::nextAttachPoint()
{
    return stepAttachPoint(1);
}

AttachPoint* Camera::previousAttachPoint()
{
    return stepAttachPoint(-1);
}

AttachPoint* Camera::stepAttachPoint(int step)
{
    const unsigned count = m_attachObjekt ? m_attachObjekt->getCameraAttachPointCount() : 0;
    // An object without camera attach points has nothing to follow (and no index to wrap).
    if (count == 0) {
        m_attachIndex = -1;
        attachTo(nullptr);
        return nullptr;
    }
    // Index -1 becomes the largest unsigned value, so adding 1 wraps to 0 and a forward step
    // starts at the first point.
    unsigned index = unsigned(m_attachIndex);
    if (step > 0)
        index = (index + 1u) % count;
    else
        index = (m_attachIndex < 0 ? count - 1u : (index + count - 1u) % count);
    m_attachIndex = int(index);
    attachTo(m_attachObjekt->getCameraAttachPoint(index));
    return m_attachPoint;
}

void Camera::onFollowedDestroyed(NamedObject* object)
{
    // Dropping the object also drops its attach point, so the test below then compares with null.
    // If only the point is destroyed, the object and index stay, and the next step goes on from
    // there.
    if (object && object == m_attachObjektNamed)
        setAttachObjekt(nullptr);
    if (object && object == static_cast<NamedObject*>(m_attachPoint))
        attachTo(nullptr);
}

// [SECTION] Keys

void Camera::setKey(CameraKey motion, unsigned char keyCode, float speed)
{
    // The motion indexes both key arrays, so values outside them are ignored. The speed is checked
    // before either array is written, so code and speed change together or not at all.
    if (motion < 0 || motion >= CK_COUNT)
        return;
    if (!acceptNumber(L"key speed", speed))
        return;
    m_keyCodes[motion] = keyCode;
    m_keySpeeds[motion] = speed;
}

// [SECTION] Refused values

bool Camera::acceptNumber(const wchar_t* what, double value) const
{
    if (std::isfinite(value))
        return true;
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
               L"Camera \"" + getName() + L"\": " + what + L" " + std::to_wstring(value) + L" refused");
    return false;
}

bool Camera::acceptPoint(const wchar_t* what, const D3DXVECTOR3& point) const
{
    // One bad coordinate refuses the whole point, so a caller never takes over a mixture of old
    // and new values.
    if (std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z))
        return true;
    logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
               L"Camera \"" + getName() + L"\": " + what + L" is no finite point; keeping the old one");
    return false;
}

// [SECTION] Focus

namespace {

// The depth reader of cameras without their own.
Camera::DepthProbe& defaultDepthProbe()
{
    // Created on first use, so setting it does not depend on the initialisation order of other
    // static objects. It starts empty, and probing then finds no hits.
    static Camera::DepthProbe probe;
    return probe;
}

} // namespace

void Camera::setDefaultDepthProbe(DepthProbe probe)
{
    defaultDepthProbe() = std::move(probe);
}

bool Camera::isFocalDistanceCalculated() const
{
    return m_focus.calcDistance && m_focus.calcType != FDCT_NULL;
}

bool Camera::isFocalLengthCalculated() const
{
    return m_focus.calcLength && m_focus.calcType != FDCT_NULL;
}

float Camera::getFocalDistance()
{
    // More than a plain getter: in FDCT_ZBUFFER mode each call runs the whole probe. The returned
    // value is the eased distance, not the new target.
    return calcFocalDistance();
}

float Camera::getFocalLength()
{
    if (m_focus.lengthFromDistance)
        return calcFocalDistance() * m_focus.lengthMax;
    const double range = m_far - m_near;
    // Equal near and far distances count as fraction 0. For near 1, far 101 and a current distance
    // of 50 the fraction is 0.5; with lengths from 0.2 to 0.6 that gives 0.4 * 101 = 40.4.
    const double fraction = range != 0.0 ? double(m_currentFocalDistance) / range : 0.0;
    return float((fraction * (double(m_focus.lengthMax) - m_focus.lengthMin) + m_focus.lengthMin) * m_far);
}

float Camera::calcFocalDistance()
{
    switch (m_focus.calcType) {
    case FDCT_FAR:
        // Sets the goal alone; the distance moves towards it in easeFocus.
        m_targetFocalDistance = float(m_far);
        m_focalHitCount = 0;
        return m_currentFocalDistance;
    case FDCT_ZBUFFER:
        probeFocalDistance();
        return m_currentFocalDistance;
    default:
        return 0.0f;
    }
}

void Camera::probeFocalDistance()
{
    double target = 0.0;
    m_focalHitCount = 0;
    const unsigned rings = m_focus.rings;
    const unsigned samples = m_focus.samples;
    const double fov = getEffectiveFov();
    D3DXVECTOR3 eye;
    getWorldPosition(eye);
    for (unsigned ring = 0; ring <= rings; ++ring) {
        float radius = 0.0f;
        // Without rings there is a single pass at radius 0, where all samples hit the centre (0.5,
        // 0.5). With angle 9, an effective field of view of 45 and 2 rings, the radius grows by
        // 0.05 per ring.
        if (rings > 0 && fov != 0.0)
            radius = m_focus.angle / float(fov) * 0.5f * float(ring + 1) / float(rings);
        for (unsigned sample = 0; sample < samples; ++sample) {
            const float angle = float(sample) / float(samples) * 360.0f * (D3DX_PI / 180.0f);
            const float u = std::cos(angle) * radius + 0.5f;
            const float v = std::sin(angle) * radius + 0.5f;
            const int mode = (ring == 0 || sample == 0) ? 0 : -1;
            D3DXVECTOR3 point;
            // The camera's own probe takes precedence over the shared one. A sample without a
            // probe or a hit is left out of the average.
            const DepthProbe& probe = m_depthProbe ? m_depthProbe : defaultDepthProbe();
            if (!probe || !probe(point, *this, u, v, mode))
                continue;
            const D3DXVECTOR3 offset = point - eye;
            target += D3DXVec3Length(&offset);
            ++m_focalHitCount;
        }
    }
    // Hits at 4 and 6 give 5. No hits, which includes a sample count of 0, fall back to the far
    // distance and avoid dividing by 0.
    m_targetFocalDistance = m_focalHitCount > 0 ? float(target / m_focalHitCount) : float(m_far);
}

void Camera::easeFocus(double elapsedSeconds)
{
    if (m_focus.calcType == FDCT_NULL)
        return;
    // The cap at 1 prevents overshooting after a long frame. From 10 towards 20 at speed 2, 0.1
    // seconds give factor 0.2 and distance 12, while a full second lands exactly on 20.
    const double factor = std::min(double(m_focus.changeSpeed) * elapsedSeconds, 1.0);
    // A NaN passes through std::min here and would stay in the distance for good once added.
    if (!std::isfinite(factor))
        return;
    m_currentFocalDistance += float((double(m_targetFocalDistance) - m_currentFocalDistance) * factor);
}

} // namespace Lanthorn

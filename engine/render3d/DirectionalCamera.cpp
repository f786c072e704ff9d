/*
 * Implements a camera with parallel projection, described by a position, a look direction, an up
 * vector, a distance and a zoom. The first three give the view matrix; zoom and distance give the
 * width and depth of the projection. Setters test their input before storing it, and the position
 * and distance setters rebuild the view. The projection follows a new zoom or distance only when
 * buildProjectionMatrix is called, as readElement does at its end.
 */
#include "engine/render3d/DirectionalCamera.h"

#include "engine/core/Logger.h"
#include "engine/core/Numbers.h"
#include "engine/core/XMLNode.h"

#include <cmath>

namespace Lanthorn {

DirectionalCamera::DirectionalCamera(const std::wstring& name) : Camera(name)
{
    m_fov.degrees = 90.0;
    m_fov.referenceAspect = 1.0;
    m_fov.absolute = false;
    // The look direction points from the target back to the eye, hence the minus: position (0, 0,
    // 0), direction (0, 0, 1) and distance 10 put the target at (0, 0, -10).
    const D3DXVECTOR3 target = m_position - m_lookDirection * float(m_distance);
    D3DXMatrixLookAtLH(&m_ownView, &m_position, &target, &m_up);
    m_viewDirty = true;
    updateMatrices();
}

// A field added to this class must be added to this list as well, or clones start with its default
// value.
DirectionalCamera::DirectionalCamera(const DirectionalCamera& other)
    : Camera(other)
    , m_lookDirection(other.m_lookDirection)
    , m_position(other.m_position)
    , m_up(other.m_up)
    , m_distance(other.m_distance)
    , m_zoom(other.m_zoom)
    , m_doubledDepth(other.m_doubledDepth)
{
}

Camera* DirectionalCamera::clone() const
{
    return new DirectionalCamera(*this);
}

// Nothing depends on elapsed time; the matrices change when a setter or a build method runs.
void DirectionalCamera::update(double)
{
}

void DirectionalCamera::buildProjectionMatrix()
{
    // Width and height are the same: zoom 0.5 with a far distance of 1000 gives a view 1000 by
    // 1000.
    const float size = float(m_zoom * m_far * 2.0);
    const float depth = m_doubledDepth ? float(2.0 * m_distance) : float(m_distance);
    // A view of no width or no depth cannot be projected: keep the last projection.
    if (!std::isfinite(size) || size == 0.0f || depth == float(m_near)) {
        logMessage(LOG_KIND_WARNING, LOG_IMPORTANCE_PROBLEM,
                   L"Camera \"" + getName() + L"\": orthographic view " + std::to_wstring(size) + L" wide and "
                       + std::to_wstring(depth) + L" deep from " + std::to_wstring(m_near)
                       + L" has no extent; keeping the last projection");
        return;
    }
    D3DXMatrixOrthoLH(&m_projection, size, size, float(m_near), depth);
    m_projectionDirty = true;
    updateMatrices();
}

void DirectionalCamera::buildViewMatrix()
{
    // Only the direction to the target shapes the view, but the distance must not be 0, or target
    // and eye coincide and there is no direction.
    const D3DXVECTOR3 target = m_position - m_lookDirection * float(m_distance);
    D3DXMatrixLookAtLH(&m_ownView, &m_position, &target, &m_up);
    m_viewDirty = true;
    updateMatrices();
}

void DirectionalCamera::setEyePosition(const D3DXVECTOR3& eye)
{
    if (!acceptPoint(L"position", eye))
        return;
    m_position = eye;
    buildViewMatrix();
}

void DirectionalCamera::setDistance(double distance)
{
    if (!acceptNumber(L"distance", distance))
        return;
    // A distance set explicitly is used as the depth as it stands: 100 then means 100, not 200.
    m_doubledDepth = false;
    m_distance = distance;
    buildViewMatrix();
}

void DirectionalCamera::setZoom(double zoom)
{
    if (!acceptNumber(L"zoom", zoom))
        return;
    m_zoom = zoom;
}

// [SECTION] Camera file

void DirectionalCamera::save(XMLNode& element)
{
    Camera::save(element);
    // buildCamera selects this class by exactly this text, and readElement looks for the attribute
    // and point names below, so both sides must change together.
    element.addAttribute(new XMLAttribute(L"TYPE", L"DIRECT"));
    element.addAttribute(new XMLAttribute(L"DIST", m_distance));
    element.addAttribute(new XMLAttribute(L"ZOOM", m_zoom));
    D3DXVECTOR3 eye;
    writePoint(element, L"POSITION_EYE", getEyePosition(eye));
    writePoint(element, L"LOOKDIR", m_lookDirection);
    writePoint(element, L"UP", m_up);
}

void DirectionalCamera::readElement(const XMLNode& element, const std::wstring& file)
{
    Camera::readElement(element, file);
    // Read into copies so that the pair can be judged before either is stored. A value not above 0
    // is replaced by the current one, which lets the other still be accepted: DIST -5 with ZOOM 2
    // can still change the zoom.
    double distance = m_distance, zoom = m_zoom;
    if (readFiniteNumber(element, L"DIST", distance, file) && !(distance > 0.0)) {
        logFileProblem(element, file, L"DIST " + formatG(distance) + L" is not above 0; keeping " + formatG(m_distance));
        distance = m_distance;
    }
    if (readFiniteNumber(element, L"ZOOM", zoom, file) && !(zoom > 0.0)) {
        logFileProblem(element, file, L"ZOOM " + formatG(zoom) + L" is not above 0; keeping " + formatG(m_zoom));
        zoom = m_zoom;
    }
    // The same formulas as in buildProjectionMatrix, applied to the candidates; keep the two in
    // step.
    const float size = float(zoom * m_far * 2.0), depth = m_doubledDepth ? float(2.0 * distance) : float(distance);
    // A view narrower than a millionth of a unit cannot be inverted.
    if (std::isfinite(size) && size >= 1e-6f && distance <= MAX_FILE_COORDINATE && depth > float(m_near)) {
        m_zoom = zoom;
        m_distance = distance;
    } else {
        logFileProblem(element, file, L"DIST " + formatG(distance) + L" and ZOOM " + formatG(zoom)
                                          + L" give no view between the near and far distances; keeping "
                                          + formatG(m_distance) + L" and " + formatG(m_zoom));
    }

    D3DXVECTOR3 position = m_position, direction = m_lookDirection, up = m_up;
    // Each of the three is read, whichever are there.
    bool placed = readPoint(element, L"POSITION_EYE", position, file);
    // The call stands left of the ||, because on the right it would be skipped once an earlier
    // point had been found.
    placed = readPoint(element, L"LOOKDIR", direction, file) || placed;
    placed = readPoint(element, L"UP", up, file) || placed;
    if (placed) {
        // Uses the distance settled above, so this has to follow that block. The three values are
        // judged together, with old ones filling in for absent points, and are taken all or none.
        const D3DXVECTOR3 target = position - direction * float(m_distance);
        if (isUsableView(position, target, up)) {
            m_position = position;
            m_lookDirection = direction;
            m_up = up;
        } else {
            logFileProblem(element, file, L"position, look direction and up make no view; keeping the old ones");
        }
    }
    // Both are rebuilt even when values were refused, since the base class has read its own part
    // of the element too.
    buildViewMatrix();
    buildProjectionMatrix();
}

} // namespace Lanthorn

#include "engine/render3d/DirectionalCamera.h"

#include "engine/core/Logger.h"

#include <cmath>

namespace Lanthorn {

DirectionalCamera::DirectionalCamera(const std::wstring& name) : Camera(name)
{
    m_fov.degrees = 90.0;
    m_fov.referenceAspect = 1.0;
    m_fov.absolute = false;
    const D3DXVECTOR3 target = m_position - m_lookDirection * float(m_distance);
    D3DXMatrixLookAtLH(&m_ownView, &m_position, &target, &m_up);
    m_viewDirty = true;
    updateMatrices();
}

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

void DirectionalCamera::update(double)
{
}

void DirectionalCamera::buildProjectionMatrix()
{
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

} // namespace Lanthorn
